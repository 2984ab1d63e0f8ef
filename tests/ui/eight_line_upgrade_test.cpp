// The whole program with eight simulated modems upgraded at once, on the virtual clock.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <set>
#include <vector>

#include "platform/memory_resource_source.h"
#include "platform/system_shared_file_access.h"
#include "platform/utf8_path.h"
#include "platform/virtual_clock.h"
#include "sim/in_process_serial.h"
#include "sim/modem_bus.h"
#include "sim/port_plan.h"
#include "support/fixed_local_time.h"
#include "support/image_set_resources.h"
#include "support/program_doubles.h"
#include "support/recording_form.h"
#include "support/recording_message_boxes.h"
#include "support/small_image_set.h"
#include "support/temp_folder.h"
#include "support/upgrade_verdict.h"
#include "ui/application.h"
#include "ui/form_description.h"

namespace varnholt {
namespace {

using sim::FaultAction;
using sim::RequestKind;

class CountedExit : public ProcessExit {
  public:
    void Exit(int exitCode, const std::string&) override {
        code = exitCode;
        ++calls;
    }
    std::atomic<int> code{-1};
    std::atomic<int> calls{0};
};

constexpr int kLines = 8;
constexpr int kFailingLine = 5;

class EightLineUpgradeTest : public testing::Test {
  protected:
    EightLineUpgradeTest() {
        clock_.Join();
        clock_.Attach();
        const std::filesystem::path images = temp_.Path() / "images";
        WriteSmallImageSet(images);
        AddImageSetResources(resources_, images);
    }
    ~EightLineUpgradeTest() override {
        application_.reset();
        clock_.Leave();
    }

    // Eight modems on one bus, each coming back under new numbers after every restart; against
    // what the program extracted, so each modem's verdict covers its line's images.
    void PlugModems(const std::function<void(int modem, sim::ModemConfig&)>& adjust) {
        sim::ModemConfig first;
        first.imageSet = install_;
        first.renumberOnRestart = true;
        const sim::PortPlan plan{first.diagPort, first.atPort, kLines};
        for (int modem = 0; modem < kLines; ++modem) {
            sim::ModemConfig config = plan.Modem(first, modem);
            adjust(modem, config);
            modems_.push_back(bus_.AddModem(config));
        }
    }

    void Open() {
        const std::string folder = Utf8FromPath(temp_.Path()) + "/";
        ASSERT_EQ(application_->NewDocument(folder, folder), "");
        application_->Doc().ConfigureLines(kLines);
        ASSERT_TRUE(application_->View().InitialUpdate());
    }

    // Presses each line's START once the line's search has found its modem.
    void StartEveryLine() {
        std::vector<bool> started(kLines, false);
        for (int waited = 0;
             waited < 60 && std::count(started.begin(), started.end(), true) < kLines; ++waited) {
            clock_.Sleep(1000);
            for (int line = 0; line < kLines; ++line) {
                LineContext& context = application_->Doc().Line(line);
                if (!started[line] && context.GetPhoneState() == PhoneState::Answered) {
                    application_->View().StartLine(line);
                    started[line] = context.IsBusy();
                    startedOn_[line] = ModemOfLine(line);
                }
            }
        }
        ASSERT_EQ(std::count(started.begin(), started.end(), true), kLines);
    }

    void AwaitTheEnd() {
        for (int waited = 0; waited < 3600 && exit_.calls == 0; waited += 10) {
            clock_.Sleep(10000);
        }
    }

    // The modem a line holds, by its USB location (the simulated bus numbers its modems' places
    // in hexadecimal); -1 for none. A job's line keeps its modem to the end of the job, but an
    // idle line lets go of a modem that has gone, as a failed line's modem may be at the end.
    int ModemOfLine(int line) {
        const std::string location = application_->Doc().Bench().Claims().ClaimOf(line);
        int modem = -1;
        std::sscanf(location.c_str(), "6&1D2A%04X&0", &modem);
        return modem;
    }

    // The modem each line held when its START was pressed: the one its job drove.
    std::vector<int> startedOn_ = std::vector<int>(kLines, -1);
    TempFolder temp_;
    const std::string install_ = Utf8FromPath(temp_.Path() / "HOLLINnewversion");
    VirtualClock clock_;
    MemoryRegistry registry_;
    sim::ModemBus bus_{clock_, registry_};
    std::vector<sim::ModemBus::Modem> modems_;
    sim::InProcessSerialFactory ports_{bus_};
    RecordingForm form_;
    RecordingMessageBoxes boxes_;
    CountedExit exit_;
    GrantingInstances instances_;
    SystemSharedFileAccess files_;
    MemoryResourceSource resources_;
    NoLibraries libraries_;
    FixedLocalTime localTime_;
    std::unique_ptr<Application> application_ = std::make_unique<Application>(
        clock_, bus_.RegistryView(), ports_, ServiceCode{},
        ViewServices{form_, boxes_, exit_, instances_, files_, resources_, libraries_, localTime_,
                     InstallLayout{{install_}, "ResetUSB.so"}, Utf8FromPath(temp_.Path() / "Logs"),
                     "USB\\Vid_05c6&Pid_2000"});
};

TEST_F(EightLineUpgradeTest, EveryLineUpgradesItsOwnModemAndOneFailureStopsNoOther) {
    // One modem refuses the partition table: its line fails, the other seven go on.
    int failingModem = -1;
    PlugModems([&](int modem, sim::ModemConfig& config) {
        if (modem == kLines - 1 - kFailingLine) {  // the free modems go most recent first
            failingModem = modem;
            config.faults.push_back({.kind = RequestKind::StreamPartition,
                                     .times = 0,
                                     .action = FaultAction::StreamError,
                                     .value = 7});
        }
    });
    Open();
    StartEveryLine();
    AwaitTheEnd();

    EXPECT_EQ(exit_.calls, 1);
    EXPECT_EQ(exit_.code, kExitJobFailed)
        << "the upgraded lines end the process once every run has ended, as a failure";
    std::set<int> driven;
    for (int line = 0; line < kLines; ++line) {
        SCOPED_TRACE("line " + std::to_string(line + 1));
        EXPECT_FALSE(application_->Doc().Line(line).IsBusy());
        const int modem = startedOn_[line];
        ASSERT_GE(modem, 0);
        driven.insert(modem);
        if (ModemOfLine(line) != -1) {
            EXPECT_EQ(ModemOfLine(line), modem) << "a line took another modem after its job";
        }
        const int percent = std::stoi(form_.Text(ControlsOfLine(line).percentText));
        if (line == kFailingLine) {
            EXPECT_EQ(modem, failingModem);
            EXPECT_EQ(form_.Bitmap(ControlsOfLine(line).statePicture),
                      StateBitmap(LineState::Failed));
            EXPECT_EQ(percent, 0);
            continue;
        }
        EXPECT_EQ(percent, 100);
        EXPECT_TRUE(UpgradedKeepingItsNvItems(modems_[modem].Report()));
    }
    EXPECT_EQ(driven.size(), static_cast<size_t>(kLines)) << "no modem was driven by two lines";
    // Each line backed up its own modem into its own file, and only the failed line logged.
    for (int line = 0; line < kLines; ++line) {
        EXPECT_TRUE(std::filesystem::exists(temp_.Path() /
                                            ("Channel" + std::to_string(line + 1) + ".nvm")));
    }
    std::vector<std::string> logs;
    for (const auto& entry : std::filesystem::directory_iterator(temp_.Path() / "Logs")) {
        logs.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].rfind("ActionLog" + std::to_string(kFailingLine + 1) + "_", 0), 0u)
        << logs[0];

    // Each line's box names its line.
    std::vector<std::string> captions;
    for (const auto& box : boxes_.ShownBoxes()) {
        captions.push_back(box.caption);
    }
    for (int line = 0; line < kLines; ++line) {
        const std::string caption = "Linje " + std::to_string(line + 1) + " – " +
                                    (line == kFailingLine ? "Fel" : "Gratulerar");
        EXPECT_EQ(std::count(captions.begin(), captions.end(), caption), 1) << caption;
    }

    // Every job has shown how it ended once its thread is gone: a row reads PASS, not RUNNING.
    application_.reset();
    for (int line = 0; line < kLines; ++line) {
        EXPECT_EQ(form_.Bitmap(ControlsOfLine(line).statePicture),
                  StateBitmap(line == kFailingLine ? LineState::Failed : LineState::Passed))
            << "line " << line + 1;
    }
}

}  // namespace
}  // namespace varnholt
