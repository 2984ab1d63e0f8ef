// The whole program in this process on the virtual clock, around a simulated modem: what it
// leaves behind after its jobs (descriptors, threads, port handles), and that the service code it
// is given shows in nothing it writes, shows or prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "imageset/image_set_table.h"
#include "platform/memory_registry.h"
#include "platform/memory_resource_source.h"
#include "platform/system_shared_file_access.h"
#include "platform/utf8_path.h"
#include "platform/virtual_clock.h"
#include "sim/in_process_serial.h"
#include "sim/modem_bus.h"
#include "support/fixed_local_time.h"
#include "support/program_doubles.h"
#include "support/recording_form.h"
#include "support/recording_message_boxes.h"
#include "support/small_image_set.h"
#include "support/temp_folder.h"
#include "ui/application.h"
#include "ui/form_description.h"

namespace varnholt {
namespace {

namespace fs = std::filesystem;

constexpr const char* kServiceCode = "918273";

std::string ReadWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t CountEntries(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), {}));
}

// What the process holds: open descriptors and threads.
struct Census {
    size_t descriptors;
    size_t threads;
    bool operator==(const Census&) const = default;
};

void PrintTo(const Census& census, std::ostream* out) {
    *out << census.descriptors << " descriptors, " << census.threads << " threads";
}

Census TakeCensus() {
    return {CountEntries("/proc/self/fd"), CountEntries("/proc/self/task")};
}

class RecordedExit : public ProcessExit {
  public:
    void Exit(int exitCode, const std::string&) override {
        std::lock_guard lock(mutex_);
        codes_.push_back(exitCode);
    }
    std::vector<int> Codes() {
        std::lock_guard lock(mutex_);
        return codes_;
    }

  private:
    std::mutex mutex_;
    std::vector<int> codes_;
};

// The program as its faces build it, with the form and the boxes recorded, its folders in a
// temporary one, and the small image set as its resources. The test's thread is its UI thread
// and takes part in virtual time while the program lives.
class WholeProgramTest : public testing::Test {
  protected:
    WholeProgramTest() {
        WriteSmallImageSet(images_);
        for (const ImageSetEntry& entry : kFirmwareFiles) {
            const std::string bytes = ReadWhole(images_ / entry.fileName);
            resources_.Add(entry.resourceId, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        }
        resources_.Add(kCompanionLibraryResourceId, std::vector<uint8_t>(16, 0x5A));
        fs::create_directories(work_);
    }

    void Open(sim::ModemConfig config = {}) {
        config.imageSet = install_;
        config.renumberOnRestart = true;
        config.serviceCode = kServiceCode;  // sent on the way to download mode
        modem_.emplace(bus_.AddModem(config));
        clock_.Join();
        clock_.Attach();
        application_ = std::make_unique<Application>(
            clock_, bus_.RegistryView(), ports_, *ServiceCode::Parse(kServiceCode),
            ViewServices{form_, boxes_, exit_, instances_, files_, resources_, libraries_,
                         localTime_, InstallLayout{{Utf8FromPath(install_)}, "ResetUSB.so"},
                         Utf8FromPath(work_), "USB\\Vid_05c6&Pid_2000"});
        const std::string folder = Utf8FromPath(temp_.Path()) + "/";
        ASSERT_EQ(application_->NewDocument(folder, folder), "");
        ASSERT_TRUE(application_->View().InitialUpdate());
    }

    // START once the search has found the modem, then the job to its end: the program's end
    // after a success, or line 0 free again after a failure.
    void RunJob() {
        const int start = ControlsOfLine(0).startButton;
        for (int waited = 0; !form_.Enabled(start); ++waited) {
            ASSERT_LT(waited, 600) << "the search never found the modem";
            clock_.Sleep(100);
        }
        const size_t exits = exit_.Codes().size();
        application_->View().StartLine(0);
        for (int waited = 0; exit_.Codes().size() == exits && Line().IsBusy(); ++waited) {
            ASSERT_LT(waited, 3600) << "the job did not end within an hour";
            clock_.Sleep(1000);
        }
    }

    LineContext& Line() { return application_->Doc().Bench().Line(0); }

    // The program gone, with its threads.
    void Close() {
        clock_.Leave();
        application_.reset();
    }

    // How many of the modem's present ports someone holds open: those the bus refuses.
    size_t HeldPorts() {
        size_t held = 0;
        for (const sim::ModemBus::PresentPort& port : bus_.PresentPorts()) {
            if (std::optional<sim::ModemBus::PortRef> opened = bus_.Open(port.number)) {
                bus_.Close(*opened);
            } else {
                ++held;
            }
        }
        return held;
    }

    TempFolder temp_;
    const fs::path images_ = temp_.Path() / "images";
    const fs::path install_ = temp_.Path() / "HOLLINnewversion";
    const fs::path work_ = temp_.Path() / "work";
    VirtualClock clock_;
    MemoryRegistry registry_;
    sim::ModemBus bus_{clock_, registry_};
    std::optional<sim::ModemBus::Modem> modem_;
    sim::InProcessSerialFactory ports_{bus_};
    RecordingForm form_;
    RecordingMessageBoxes boxes_;
    RecordedExit exit_;
    GrantingInstances instances_;
    SystemSharedFileAccess files_;
    MemoryResourceSource resources_;
    NoLibraries libraries_;
    FixedLocalTime localTime_;
    std::unique_ptr<Application> application_;
};

TEST_F(WholeProgramTest, ASuccessfulUpgradeLeavesNoDescriptorThreadOrPortBehind) {
    // ThreadSanitizer starts a thread of its own with the process's first one.
    std::thread([] {}).join();
    const Census beforeProgram = TakeCensus();
    Open();
    const size_t heldBefore = HeldPorts();
    const size_t descriptorsBefore = TakeCensus().descriptors;

    RunJob();
    ASSERT_EQ(exit_.Codes(), std::vector<int>{0})
        << application_->View().Log().Transcript(0).Text();
    EXPECT_EQ(TakeCensus().descriptors, descriptorsBefore) << "a file of the job is still open";
    EXPECT_EQ(HeldPorts(), heldBefore) << "the modem's new ports, as the old ones were";

    Close();
    EXPECT_EQ(TakeCensus(), beforeProgram);
    EXPECT_EQ(HeldPorts(), 0u);
}

TEST_F(WholeProgramTest, TheServiceCodeShowsNowhere) {
    // Every write of item 90 refused through the first upgrade's three restores: that run fails
    // and writes its ActionLog; the second, with the modem on the new firmware, succeeds.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Open({.faults = {{.kind = sim::RequestKind::NvWrite,
                      .item = 90,
                      .times = 12,
                      .action = sim::FaultAction::NvStatus,
                      .value = 4}}});
    RunJob();
    const std::string transcript = application_->View().Log().Transcript(0).Text();
    RunJob();
    const std::string secondTranscript = application_->View().Log().Transcript(0).Text();
    Close();
    const std::string printed =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();

    EXPECT_EQ(exit_.Codes(), std::vector<int>{0});
    const auto requests = modem_->Report().requests;
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const sim::SeenRequest& request) {
        return request.kind == sim::RequestKind::DiagSpc;
    })) << "the code went to the modem";
    ASSERT_NE(transcript.find("Restore NV fail!"), std::string::npos) << transcript;
    EXPECT_NE(secondTranscript.find("Uppdatering klar!"), std::string::npos) << secondTranscript;
    EXPECT_GT(CountEntries(work_ / "Logs"), 0u);
    EXPECT_GT(CountEntries(temp_.Path()), 0u);
    for (const auto& entry : fs::recursive_directory_iterator(temp_.Path())) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(ReadWhole(entry.path()).find(kServiceCode), std::string::npos)
                << entry.path();
        }
    }
    for (const std::string& call : form_.Calls()) {
        EXPECT_EQ(call.find(kServiceCode), std::string::npos) << call;
    }
    for (const RecordingMessageBoxes::Shown& box : boxes_.ShownBoxes()) {
        EXPECT_EQ((box.caption + box.text).find(kServiceCode), std::string::npos) << box.text;
    }
    EXPECT_EQ((transcript + secondTranscript).find(kServiceCode), std::string::npos);
    EXPECT_EQ(printed.find(kServiceCode), std::string::npos) << printed;
}

}  // namespace
}  // namespace varnholt
