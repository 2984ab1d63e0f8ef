#include "support/whole_program_fixture.h"

#include "imageset/image_set_table.h"
#include "platform/utf8_path.h"
#include "support/image_set_resources.h"
#include "support/small_image_set.h"
#include "ui/form_description.h"

namespace varnholt {

WholeProgramFixture::WholeProgramFixture(const std::filesystem::path& imageSet) {
    std::filesystem::path images = imageSet;
    if (images.empty()) {
        images = temp_.Path() / "images";
        WriteSmallImageSet(images);
    }
    AddImageSetResources(resources_, images);
    resources_.Add(kCompanionLibraryResourceId, std::vector<uint8_t>(16, 0x5A));
    std::filesystem::create_directories(work_);
}

void WholeProgramFixture::Open(sim::ModemConfig config) {
    config.imageSet = install_;
    config.renumberOnRestart = true;
    config.serviceCode = kServiceCode;  // sent on the way to download mode
    modem_.emplace(bus_.AddModem(config));
    clock_.Join();
    clock_.Attach();
    application_ = std::make_unique<Application>(
        clock_, bus_.RegistryView(), ports_, *ServiceCode::Parse(kServiceCode),
        ViewServices{form_, boxes_, exit_, instances_, files_, resources_, libraries_, localTime_,
                     InstallLayout{{Utf8FromPath(install_)}, "ResetUSB.so"},
                     Utf8FromPath(work_ / "Logs"), "USB\\Vid_05c6&Pid_2000"});
    if (runWatcher_ != nullptr) {
        application_->Doc().Bench().AttachRunWatcher(*runWatcher_);
    }
    const std::string folder = Utf8FromPath(temp_.Path()) + "/";
    ASSERT_EQ(application_->NewDocument(folder, folder), "");
    ASSERT_TRUE(application_->View().InitialUpdate());
}

void WholeProgramFixture::RunJob(uint32_t stepMs) {
    const int start = ControlsOfLine(0).startButton;
    // Deadlines are in virtual milliseconds: a minute for the search, an hour for the job.
    const uint64_t searchDeadline = clock_.Now() + 60'000;
    while (!form_.Enabled(start)) {
        ASSERT_LT(clock_.Now(), searchDeadline) << "the search never found the modem";
        clock_.Sleep(stepMs);
    }
    // Counted before the start so that only a new exit ends the wait; codes left by an earlier job
    // would otherwise end it at once.
    const size_t exits = exit_.Codes().size();
    application_->View().StartLine(0);
    const uint64_t jobDeadline = clock_.Now() + 3'600'000;
    while (exit_.Codes().size() == exits && Line().IsBusy()) {
        ASSERT_LT(clock_.Now(), jobDeadline) << "the job did not end within an hour";
        clock_.Sleep(stepMs);
    }
}

void WholeProgramFixture::Close() {
    clock_.Leave();
    application_.reset();
}

void WholeProgramFixture::RecordedExit::Exit(int exitCode, const std::string&) {
    // Only records the code, so the test goes on after the program's exit. The lock lets another
    // thread call this while the test reads its copy.
    std::lock_guard lock(mutex_);
    codes_.push_back(exitCode);
}

std::vector<int> WholeProgramFixture::RecordedExit::Codes() {
    std::lock_guard lock(mutex_);
    return codes_;
}

}  // namespace varnholt
