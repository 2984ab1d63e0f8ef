/*
 * Drives the real operator window with window messages against the simulated modem, from the press
 * of START to the box that ends the run, and then asks the modem's own report whether the upgrade
 * took. Other tests cover the repair of a modem stuck in download mode, a second instance, closing
 * while idle and the uninstall request. Since the window works on its own time, the tests poll for
 * a state or a box before they check anything, and a box must be answered before the window can go
 * on.
 */
#include <fstream>
#include <regex>

#include "frontend/win32/operator_window.h"
#include "imageset/image_set_table.h"
#include "nv/file_bytes.h"
#include "nv/nv_backup_file.h"
#include "nv/sim_backup_records.h"
#include "support/upgrade_verdict.h"
#include "ui/varnholt_view.h"
#include "window_fixture.h"
#include "worker/modem_stage.h"

#include <commctrl.h>

namespace varnholt {
namespace {

constexpr int kStart = 1008;
constexpr int kProgress = 1024;
constexpr int kPercent = 1101;
constexpr int kStatePicture = 1123;
constexpr int kPhoneText = 1167;

int Progress(HWND bar) {
    return static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0));
}

class OperatorWindowTest : public WindowFixture {};

// START by a click message runs the whole upgrade; a close request on the way is asked about,
// and while the question is open the job's display calls still reach the window.
TEST_F(OperatorWindowTest, StartRunsTheUpgradeToTheSuccessBox) {
    ASSERT_TRUE(OpenWindow());
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(Control(kStart)); }));
    Screenshot("ready");

    // Posted, not sent, so that the test goes on at once and can watch the run from outside.
    PostMessageW(Control(kStart), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return Progress(Control(kProgress)) > 0; }));
    EXPECT_FALSE(IsWindowEnabled(Control(kStart)));
    EXPECT_NE(SendMessageW(Control(kStatePicture), STM_GETIMAGE, IMAGE_BITMAP, 0), 0);

    // The close request opens a question; a send would come back only once the request had been
    // handled, while the answer has to come from this test further down.
    PostMessageW(Frame(), WM_CLOSE, 0, 0);
    std::optional<OpenBox> question = AwaitBox();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->caption, "Varning");
    EXPECT_EQ(question->text,
              "Uppgradering av modemet pågår. Avbryt ej pågående uppdateringsprocess då detta "
              "kan skada ert usb-modem. Är du säker på att du vill avbryta?");
    // A bar that rises from this value while the box is still open shows that the question does
    // not hold up the job.
    const int before = Progress(Control(kProgress));
    EXPECT_TRUE(WaitUntil([&] { return Progress(Control(kProgress)) > before; }))
        << "no progress while the question was open";
    Answer(*question, IDNO);
    ASSERT_TRUE(IsWindow(Frame()));
    ASSERT_TRUE(WaitUntil([&] { return Progress(Control(kProgress)) >= 50; }));
    Screenshot("upgrading");

    // The highest position seen while polling is kept, because the later check asks only that the
    // bar reached 80 at some moment, not what it shows once the box is up.
    int highest = 0;
    std::optional<OpenBox> success;
    ASSERT_TRUE(WaitUntil(
        [&] {
            highest = std::max(highest, Progress(Control(kProgress)));
            success = FindBox();
            return success.has_value();
        },
        std::chrono::minutes(3)));
    EXPECT_EQ(success->caption, "Gratulerar");
    EXPECT_TRUE(std::regex_match(
        success->text,
        std::regex("Uppdatering klar! Uppdateringen tog \\d+ minuter och \\d+ sekunder\\.")))
        << success->text;
    // Laid out left to right, its button in the user's language.
    EXPECT_EQ(GetWindowLongPtrW(success->window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
    EXPECT_EQ(TextOf(GetDlgItem(success->window, IDOK)), "OK");
    EXPECT_GE(highest, 80);
    EXPECT_EQ(TextOf(Control(kPercent)).back(), '%');
    Screenshot("success");
    Answer(*success, IDOK);
    // The exit follows the answer with some delay, hence the wait; the comparison then also
    // demands that there was exactly one.
    ASSERT_TRUE(WaitUntil([&] { return !Exits().empty(); }));
    EXPECT_EQ(Exits(), std::vector<int>{0});

    // The box only shows what the window claims; this checks the modem itself, including its NV
    // items.
    EXPECT_TRUE(UpgradedKeepingItsNvItems(modem_->Report()));
}

class StuckModemWindowTest : public WindowFixture {
  protected:
    StuckModemWindowTest() : WindowFixture(sim::StartIn::Download) {}
};

// A modem left in download mode by an upgrade cut off half-way: the window says that it needs
// repair, and START repairs it with the line's backup from before.
TEST_F(StuckModemWindowTest, StartRepairsTheModemToTheSuccessBox) {
    // Taken before the repair and written as the line's backup file before the window opens, so
    // the repair has the modem's earlier items to restore.
    const sim::NvStore nvBefore = modem_->Report().nvNow;
    WriteBytes(Utf8FromPath(programFolder_ / "Channel1.nvm"),
               EncodeNvBackupRecords(BackupRecordsOf(nvBefore)));
    ASSERT_TRUE(OpenWindow());
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(Control(kStart)); }));
    EXPECT_EQ(TextOf(Control(kPhoneText)), kNeedsRepairText);
    Screenshot("needs-repair");

    PostMessageW(Control(kStart), BM_CLICK, 0, 0);
    std::optional<OpenBox> success = AwaitBox(std::chrono::minutes(3));
    ASSERT_TRUE(success);
    EXPECT_EQ(success->caption, "Gratulerar");
    EXPECT_TRUE(std::regex_match(
        success->text,
        std::regex("Reparation klar! Reparationen tog \\d+ minuter och \\d+ sekunder\\.")))
        << success->text;
    Answer(*success, IDOK);
    // Unlike an upgrade, a repair ends with START enabled again and no exit recorded.
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(Control(kStart)); }))
        << "the line is free again";
    EXPECT_TRUE(Exits().empty()) << "a repair leaves the program running";

    EXPECT_TRUE(UpgradedKeepingItsNvItems(modem_->Report()));
}

TEST_F(OperatorWindowTest, ASecondInstanceSaysSoAndEndsBeforeTouchingAFile) {
    std::string failure;
    // The test itself plays the first instance: the token stays alive to the end of the scope, so
    // the name is taken while the window starts.
    const std::unique_ptr<InstanceToken> first =
        instances_.Claim(CVarnholtView::kInstanceName, failure);
    ASSERT_TRUE(first);

    // Starting and waiting for the outcome are separate calls here, as the box has to be answered
    // in between.
    StartWindow();
    const std::optional<OpenBox> box = AwaitBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->caption, "Fel");
    EXPECT_EQ(box->text, "Programmet körs redan. Var god stäng detta och starta på nytt!");
    EXPECT_FALSE(IsWindowVisible(Frame()));
    Answer(*box, IDOK);

    EXPECT_FALSE(AwaitOpened());
    EXPECT_EQ(Exits(), std::vector<int>{kExitNotAlone});
    // The install folder must not even have been created, which shows that the check for another
    // instance comes before the files are unpacked.
    EXPECT_FALSE(std::filesystem::exists(installFolder_));
}

TEST_F(OperatorWindowTest, ClosingAnIdleWindowAsksNothingAndRemovesTheImageSet) {
    ASSERT_TRUE(OpenWindow());
    // Proves that the image set was there, so that its absence at the end means it was removed.
    ASSERT_TRUE(std::filesystem::exists(installFolder_ / "amss.mbn"));
    PostMessageW(Frame(), WM_CLOSE, 0, 0);
    // Ends on either outcome, so an unwanted question fails the next check at once and does not
    // use up the whole wait.
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(Frame()) || FindBox(); }));
    EXPECT_FALSE(FindBox());
    CloseWindow();
    for (const auto& entry : kFirmwareFiles) {
        EXPECT_FALSE(std::filesystem::exists(installFolder_ / entry.fileName)) << entry.fileName;
    }
}

// The uninstaller stands in as a copy of a helper that leaves a mark beside itself.
struct UninstallCase {
    bool inProgramFolder;
    bool inWorkingFolder;
    // Whether the uninstaller is expected to start.
    bool runs;
    // Lets gtest name the case in its messages by the folders that hold a copy; with neither, the
    // text is empty.
    friend void PrintTo(const UninstallCase& c, std::ostream* os) {
        *os << (c.inProgramFolder ? "program folder" : "") << (c.inWorkingFolder ? " working" : "");
    }
};

class UninstallRequestTest : public WindowFixture,
                             public testing::WithParamInterface<UninstallCase> {};

TEST_P(UninstallRequestTest, RunsOnlyTheProgramFoldersUninstaller) {
    const UninstallCase& c = GetParam();
    // Kept apart from the program folder, so that a lookup through the current folder would be
    // noticed.
    const std::filesystem::path working = temp_.Path() / "working";
    std::filesystem::create_directories(working);
    for (const auto& [wanted, folder] :
         {std::pair{c.inProgramFolder, programFolder_}, std::pair{c.inWorkingFolder, working}}) {
        if (wanted) {
            std::filesystem::copy_file(VARNHOLT_UNINSTALL_MARKER, folder / "UnInstallAll.exe");
        }
    }
    // The current folder belongs to the whole process, so the earlier one is remembered and put
    // back as the last step.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(working);
    ASSERT_TRUE(OpenWindow());

    // Sent, so it has to return while an error box may still be open: a handler that held the
    // sender until the box was answered would hang the test before AwaitBox.
    SendMessageW(Form(), OperatorWindow::kUninstallRequest, 0, 0);
    if (c.runs) {
        // The mark appears beside the copy that ran, so its folder tells which of the two was
        // started.
        EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(programFolder_ / "ran"); }));
        EXPECT_FALSE(FindBox());
    } else {
        const std::optional<OpenBox> box = AwaitBox();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->caption, "Fel");
        EXPECT_NE(box->text.find("UnInstallAll.exe"), std::string::npos) << box->text;
        Answer(*box, IDOK);
    }
    // Holds in each case: a copy in the working folder must never run, even when it is the only
    // one.
    EXPECT_FALSE(std::filesystem::exists(working / "ran"));
    CloseWindow();
    std::filesystem::current_path(previous);
}

// Only the first case starts anything; a copy in the working folder alone must give the same error
// box as no copy at all.
INSTANTIATE_TEST_SUITE_P(Cases, UninstallRequestTest,
                         testing::Values(UninstallCase{true, false, true},
                                         UninstallCase{false, true, false},
                                         UninstallCase{false, false, false}));

}  // namespace
}  // namespace varnholt
