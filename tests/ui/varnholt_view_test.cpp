#include "ui/varnholt_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "imageset/image_set_table.h"
#include "platform/memory_registry.h"
#include "platform/memory_resource_source.h"
#include "platform/system_shared_file_access.h"
#include "platform/utf8_path.h"
#include "platform/virtual_clock.h"
#include "support/fixed_local_time.h"
#include "support/program_doubles.h"
#include "support/recording_form.h"
#include "support/recording_message_boxes.h"
#include "support/scripted_device.h"
#include "support/temp_folder.h"
#include "ui/form_description.h"

namespace varnholt {
namespace {

constexpr int kStart = 1008;
constexpr int kLine0Phone = 1167;
constexpr int kLine0Status = 1168;
constexpr int kLine0Percent = 1101;
constexpr int kLine0State = 1123;

class RecordingExit : public ProcessExit {
  public:
    // Unlike a real exit this returns, so the view's code runs on after it. The tests therefore
    // also check that InitialUpdate returns false and that no install folder appears.
    void Exit(int exitCode, const std::string& reason) override {
        codes.push_back(exitCode);
        reasons.push_back(reason);
    }
    std::vector<int> codes;
    std::vector<std::string> reasons;
};

// One instance per test; the second claim of the same name fails, as a second process would.
class OneInstance : public SingleInstance {
  public:
    // The answer depends only on what the test has set. With taken alone the result is null and
    // why stays empty; with failure set the result is null and why holds its text. That difference
    // lets the view tell a second instance from a lock it could not take.
    std::unique_ptr<InstanceToken> Claim(const std::string& name, std::string& why) override {
        claimed.push_back(name);
        why = failure;
        return taken || !failure.empty() ? nullptr : std::make_unique<InstanceToken>();
    }
    bool taken = false;
    std::string failure;
    std::vector<std::string> claimed;
};

class ViewTest : public testing::Test {
  protected:
    // Each entry of the firmware table gets a resource of 16 equal bytes, so InitialUpdate has
    // something to extract for every file it looks up. The content does not matter to these tests,
    // only that the files appear.
    ViewTest() {
        peer_->SetExistingPorts({});
        for (const auto& entry : kFirmwareFiles) {
            resources_.Add(entry.resourceId, std::vector<uint8_t>(16, 0x5A));
        }
    }

    // Builds the view on the first call and returns the same one afterwards. Whatever the view
    // must find when it is built or started has to be set in doc_, instances_ or the folder before
    // its start-up is called.
    CVarnholtView& View() {
        if (!view_) {
            view_ = std::make_unique<CVarnholtView>(
                doc_, ViewServices{form_, boxes_, exit_, instances_, files_, resources_, libraries_,
                                   localTime_, Layout(), Utf8FromPath(temp_.Path()),
                                   "USB\\Vid_05c6&Pid_2000"});
        }
        return *view_;
    }

    // Only names the install folder and does not create it. A test can thus take the folder's
    // existence as the sign that the view got as far as writing files.
    InstallLayout Layout() {
        const std::string install = Utf8FromPath(temp_.Path() / "HOLLINnewversion");
        return {{install}, "ResetUSB.so"};
    }

    std::filesystem::path InstallFolder() { return temp_.Path() / "HOLLINnewversion"; }

    TempFolder temp_;
    VirtualClock clock_;
    std::shared_ptr<ScriptedPeer> peer_ = std::make_shared<ScriptedPeer>(clock_);
    ScriptedDeviceFactory devices_{peer_};
    MemoryRegistry registry_;
    CVarnholtDoc doc_{clock_, registry_, devices_, ServiceCode()};
    RecordingForm form_;
    RecordingMessageBoxes boxes_;
    RecordingExit exit_;
    OneInstance instances_;
    SystemSharedFileAccess files_;
    MemoryResourceSource resources_;
    NoLibraries libraries_;
    FixedLocalTime localTime_;
    // Declared last and so destroyed first, while the document, the form and the other services
    // handed to it still exist.
    std::unique_ptr<CVarnholtView> view_;
};

TEST_F(ViewTest, InitialUpdateSetsUpInOrderAndLeavesStartDisabled) {
    doc_.Line(0).SetDiagPort(0);  // no search thread: the order stays deterministic
    ASSERT_TRUE(View().InitialUpdate());

    const std::vector<std::string> calls = form_.Calls();
    // Gives the index of the first matching call. A call that never came gets calls.size(), behind
    // all others, so it fails when it stands on the left of EXPECT_LT.
    auto position = [&](const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) - calls.begin();
    };
    EXPECT_EQ(calls.front(), "text 1174 Innan installation:");
    // The whole list is compared, so the name must have been claimed exactly once.
    EXPECT_EQ(instances_.claimed, std::vector<std::string>{CVarnholtView::kInstanceName});
    EXPECT_LT(position("text 1185 .Omstart av datorn kan behövas (ta då ur modemet under "
                       "omstarten samt sätt i efteråt)"),
              position("title Installationsanvisningar"));
    EXPECT_LT(position("title Installationsanvisningar"), position("text 1166 NULL"));
    EXPECT_LT(position("title Installationsanvisningar"), position("text 1108 0%"));
    // Step 7's last display of line 7, then START disabled again before the threads start.
    const auto lastDisable =
        calls.rend() - std::find(calls.rbegin(), calls.rend(), "enabled 1008 0");
    // lastDisable is one more than the index of the last disabling call, because it is counted
    // from rend(): were that call at index 9, it would be 10. Being less than it therefore means
    // that the 0% text came before that call.
    EXPECT_LT(position("text 1108 0%"), lastDisable);
    EXPECT_FALSE(form_.Enabled(kStart));
    EXPECT_EQ(form_.Text(kLine0Phone), "NULL");
    for (const auto& entry : kFirmwareFiles) {
        EXPECT_TRUE(std::filesystem::exists(InstallFolder() / entry.fileName)) << entry.fileName;
    }
    // Start-up also points the record at the extracted image, so the path must lie in the install
    // folder and not in the program's folder.
    EXPECT_EQ(RecordText(doc_.Line(0).Record().amssImagePath),
              Utf8FromPath(InstallFolder()) +
                  static_cast<char>(std::filesystem::path::preferred_separator) + "amss.mbn");
}

TEST_F(ViewTest, SecondInstanceStopsBeforeTouchingAFile) {
    instances_.taken = true;
    EXPECT_FALSE(View().InitialUpdate());
    EXPECT_EQ(boxes_.ShownBoxes(),
              std::vector<RecordingMessageBoxes::Shown>({{"Programmet körs redan. Var god stäng "
                                                          "detta och starta på nytt!",
                                                          "Fel", BoxIcon::Error, BoxButtons::Ok}}));
    // The exit code is the same as for a lock that could not be taken; what sets this case apart
    // is the box shown before it.
    EXPECT_EQ(exit_.codes, std::vector<int>{kExitNotAlone});
    EXPECT_FALSE(std::filesystem::exists(InstallFolder()));
}

TEST_F(ViewTest, ALockThatCannotBeTakenIsNotCalledASecondInstance) {
    instances_.failure = "cannot create the single-instance lock /state/x.lock: Permission denied";
    EXPECT_FALSE(View().InitialUpdate());
    // No box here, since telling the operator to close another instance would be wrong. The lock's
    // own error text goes into the exit reason instead.
    EXPECT_TRUE(boxes_.ShownBoxes().empty());
    EXPECT_EQ(exit_.codes, std::vector<int>{kExitNotAlone});
    EXPECT_EQ(exit_.reasons, std::vector<std::string>{instances_.failure});
    EXPECT_FALSE(std::filesystem::exists(InstallFolder()));
}

struct PhoneTextCase {
    const char* text;
    bool busy;
    const char* status;
    bool startEnabled;
    PhoneState phone = PhoneState::Answered;
    friend void PrintTo(const PhoneTextCase& c, std::ostream* os) {
        *os << '"' << c.text << "\" in phone state " << static_cast<int>(c.phone);
    }
};

class ShowPhoneTextTest : public ViewTest, public testing::WithParamInterface<PhoneTextCase> {};

TEST_P(ShowPhoneTextTest, EnablesStartOnlyForAModemOnAnIdleLine) {
    const PhoneTextCase& c = GetParam();
    doc_.Line(0).SetPhone(c.phone, c.text);
    doc_.Line(0).SetBusy(c.busy);
    // START begins as the opposite of what several cases expect: on for an idle line without a
    // modem, which ShowPhoneText must turn off. For a busy line it begins off and must not be
    // turned on by a modem's text.
    form_.SetEnabled(kStart, !c.busy);
    View().ShowPhoneText(0);
    EXPECT_EQ(form_.Text(kLine0Phone), c.text);
    EXPECT_EQ(form_.Text(kLine0Status), c.status);
    EXPECT_EQ(form_.Enabled(kStart), c.startEnabled);
}

constexpr const char* kReady = "Ready,Now press the button DOWNLOAD to start the update";
constexpr const char* kRepair = "Modemet behöver repareras – tryck START";

INSTANTIATE_TEST_SUITE_P(
    Cases, ShowPhoneTextTest,
    testing::Values(PhoneTextCase{"No Phone", false, "Waiting...", false},
                    PhoneTextCase{"NULL", false, "Waiting...", false},
                    PhoneTextCase{"", false, "Waiting...", false},
                    PhoneTextCase{"M6246-B10", false, kReady, true},
                    PhoneTextCase{"M6246-B10", true, kReady, false},
                    PhoneTextCase{kRepair, false, kRepair, true, PhoneState::NeedsRepair},
                    PhoneTextCase{kRepair, true, kRepair, false, PhoneState::NeedsRepair}));

TEST_F(ViewTest, ShowProgressResetsTheRangeAtZeroAndCapsThePercentText) {
    // Zero marks the start of a run: the range is set again before the position, and the text
    // follows last.
    View().ShowProgress(0, 0);
    EXPECT_EQ(form_.Calls(),
              std::vector<std::string>({"range 1024 0 100", "position 1024 0", "text 1101 0%"}));
    form_.ClearCalls();
    // The bar gets the raw 150 while the text stops at 100%. No range call is expected, since the
    // value is not zero.
    View().ShowProgress(0, 150);
    EXPECT_EQ(form_.Calls(), std::vector<std::string>({"position 1024 150", "text 1101 100%"}));
}

TEST_F(ViewTest, LineStateOutsideTheFourStatesChangesNothing) {
    // One past the highest of the four states, so no bitmap belongs to it and the form must not be
    // called at all. The Running call after it shows that a valid state does reach the form.
    View().SetLineState(0, static_cast<LineState>(4));
    EXPECT_TRUE(form_.Calls().empty());
    View().SetLineState(0, LineState::Running);
    EXPECT_EQ(form_.Bitmap(kLine0State), 152);
}

// How one outcome must look once the run has ended. Bitmap 150 stands for the two successful
// outcomes and 149 for the others; resets tells whether the phone state falls back to NoPhone,
// which does not follow from success: BackupDone keeps the phone and RestoreDone drops it.
struct EndCase {
    Outcome outcome;
    int bitmap;
    bool resets;
    friend void PrintTo(const EndCase& c, std::ostream* os) { *os << static_cast<int>(c.outcome); }
};

class EndLineRunTest : public ViewTest, public testing::WithParamInterface<EndCase> {};

TEST_P(EndLineRunTest, ShowsTheOutcomeFreesTheLineAndResetsTheProgress) {
    const EndCase& c = GetParam();
    doc_.Line(0).SetPhone(PhoneState::Answered, "M6246-B10");
    doc_.Line(0).SetBusy(true);
    // A value other than zero, so that the 0% expected below must come from EndLineRun.
    View().ShowProgress(0, 55);

    View().EndLineRun(0, c.outcome, false);

    EXPECT_EQ(form_.Bitmap(kLine0State), c.bitmap);
    EXPECT_FALSE(doc_.Line(0).IsBusy());
    EXPECT_EQ(doc_.Line(0).GetPhoneState(), c.resets ? PhoneState::NoPhone : PhoneState::Answered);
    EXPECT_EQ(form_.Text(kLine0Percent), "0%");
    EXPECT_EQ(form_.Calls().back(), "text 1101 0%");
    // Holds for every outcome in the table, also for those that have just put the phone state back
    // to NoPhone.
    EXPECT_TRUE(form_.Enabled(kStart));
}

INSTANTIATE_TEST_SUITE_P(Cases, EndLineRunTest,
                         testing::Values(EndCase{Outcome::RestoreDone, 150, true},
                                         EndCase{Outcome::BackupDone, 150, false},
                                         EndCase{Outcome::Stopped, 149, true},
                                         EndCase{Outcome::FailedNoReset, 149, false},
                                         EndCase{Outcome::ProgrammingFailed, 149, true},
                                         EndCase{Outcome::Failed, 149, false}));

TEST_F(ViewTest, RefusedStartLeavesTheLineReadyAndNothingElseChanged) {
    doc_.Line(0).SetDiagPort(0);
    ASSERT_TRUE(View().InitialUpdate());
    doc_.Line(0).SetPhone(PhoneState::Answered, "M6246-B10");
    // Has to come after InitialUpdate, which extracts this file; removed earlier, it would simply
    // be written again.
    std::filesystem::remove(InstallFolder() / "amss.mbn");  // the image set is incomplete
    form_.ClearCalls();

    View().StartLine(0);

    EXPECT_EQ(form_.Bitmap(kLine0State), 151);
    EXPECT_FALSE(doc_.Line(0).IsBusy());
    EXPECT_TRUE(boxes_.ShownBoxes().empty());
}

// A job that passes its check and leaves its line busy, as a running job does.
LineJob RunningJob(std::string refusal = "") {
    // The first function is the check, where an empty text lets the job start; the second is the
    // run, which does nothing and so never ends the line's busy state. The refusal is captured by
    // value because the job outlives this call.
    return {[refusal](LineContext&) { return refusal; }, [](LineContext&) {}};
}

struct StartRuleCase {
    const char* name;
    int lines;    // as set by the options: one is the operator's layout, more the production one
    int pressed;  // the line whose START was pressed, or -1
    int shown;    // the line whose buttons are looked at
    PhoneState phone;  // of the shown line; every other line's modem answers
    bool searchRound;  // the shown line's search has shown its phone text since
    bool start;
    bool stop;
    friend void PrintTo(const StartRuleCase& c, std::ostream* os) { *os << c.name; }
};

class StartRuleTest : public ViewTest, public testing::WithParamInterface<StartRuleCase> {};

TEST_P(StartRuleTest, StartFollowsTheProgramInOneLineAndEachLineInRows) {
    const StartRuleCase& c = GetParam();
    doc_.ConfigureLines(c.lines);
    doc_.Bench().RegisterJob(LineOperation::Upgrade, RunningJob());
    for (int line = 0; line < kLineCount; ++line) {
        // All lines but the shown one have an answering modem, so the pressed line can start. The
        // shown line gets the same text even in state NoPhone, which leaves the state to decide
        // about its START.
        doc_.Line(line).SetPhone(line == c.shown ? c.phone : PhoneState::Answered, "M6246-B10");
        View().SetLineControls(line, true);
    }
    if (c.pressed >= 0) {
        EXPECT_EQ(View().StartLine(c.pressed), "");
        ASSERT_TRUE(doc_.Line(c.pressed).IsBusy());
    }
    if (c.searchRound) {
        // A search round must not undo the rule: on a running line the modem's text would
        // otherwise bring START back while the job is still at work.
        View().ShowPhoneText(c.shown);
    }
    const LineControls& controls = ControlsOfLine(c.shown);
    EXPECT_EQ(form_.Enabled(controls.startButton), c.start);
    if (c.lines > 1) {  // the operator's layout shows no STOP
        EXPECT_EQ(form_.Enabled(controls.stopButton), c.stop);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartRuleTest,
    testing::Values(
        StartRuleCase{"one line, idle, modem", 1, -1, 0, PhoneState::Answered, true, true, false},
        StartRuleCase{"one line, running", 1, 0, 0, PhoneState::Answered, false, false, true},
        StartRuleCase{"one line, another line running", 1, 3, 0, PhoneState::Answered, false, false,
                      false},
        StartRuleCase{"rows, line 1 while line 4 runs", 8, 3, 0, PhoneState::Answered, false, true,
                      false},
        StartRuleCase{"rows, line 6 while line 4 runs, after a search round", 8, 3, 5,
                      PhoneState::Answered, true, true, false},
        StartRuleCase{"rows, the running line", 8, 3, 3, PhoneState::Answered, true, false, true},
        StartRuleCase{"rows, a line that needs repair", 8, -1, 3, PhoneState::NeedsRepair, true,
                      true, false},
        StartRuleCase{"rows, a line whose modem does not answer", 8, -1, 3, PhoneState::NoPhone,
                      true, false, false},
        StartRuleCase{"rows, line 1 without a modem", 8, -1, 0, PhoneState::NoPhone, true, false,
                      false},
        StartRuleCase{"three rows, row 6 beyond them", 3, -1, 5, PhoneState::NoDiagPort, false,
                      false, false}));

TEST_F(ViewTest, RowsBeyondTheConfiguredLinesStayInPlaceGreyed) {
    doc_.ConfigureLines(3);
    ASSERT_TRUE(View().InitialUpdate());
    const std::vector<std::string> calls = form_.Calls();
    // Looks through the recorded calls for one that disabled the control, not at its present
    // state, so a control that was never touched counts as not greyed.
    auto greyed = [&](int control) {
        return std::ranges::count(calls, "enabled " + std::to_string(control) + " 0") > 0;
    };
    for (int line = 0; line < kLineCount; ++line) {
        SCOPED_TRACE("line " + std::to_string(line + 1));
        const LineControls& controls = ControlsOfLine(line);
        EXPECT_EQ(greyed(controls.phoneText), line >= 3);
        EXPECT_EQ(greyed(controls.progressBar), line >= 3);
        // No line runs after start-up, so STOP is off in the configured rows as well as in the
        // others.
        EXPECT_FALSE(form_.Enabled(controls.stopButton));
        if (line >= 3) {
            EXPECT_FALSE(form_.Enabled(controls.startButton));
            EXPECT_EQ(form_.Text(controls.diagPortText), "NULL");
        }
    }
}

// Other jobs end through EndLineRun, whose row then follows its line again.
TEST_F(ViewTest, APassedUpgradesRowLeavesNothingToPressUntilTheProcessEnds) {
    doc_.ConfigureLines(8);
    doc_.Line(3).SetPhone(PhoneState::Answered, "M6246-B10");
    doc_.Line(3).SetBusy(true);
    View().SetLineControls(3, false);
    // Makes sure that the busy line had STOP on, so the check at the end sees it being turned off.
    ASSERT_TRUE(form_.Enabled(ControlsOfLine(3).stopButton));

    // The line is now idle and its modem still answers, which would normally allow START. It is
    // the Passed state that must keep both buttons off.
    doc_.Line(3).SetBusy(false);
    View().SetLineState(3, LineState::Passed);

    EXPECT_FALSE(form_.Enabled(ControlsOfLine(3).startButton));
    EXPECT_FALSE(form_.Enabled(ControlsOfLine(3).stopButton));
}

struct RefusalCase {
    const char* name;
    int lines;
    int line;
    const char* status;
    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class RefusalTest : public ViewTest, public testing::WithParamInterface<RefusalCase> {};

// A box would hold up every other row's operator; the operator's one line keeps its silence.
TEST_P(RefusalTest, ARefusedStartIsToldInTheRowAndNoBoxStopsAnyone) {
    const RefusalCase& c = GetParam();
    constexpr const char* kRefusal = "no modem has answered on the line's DIAG port";
    doc_.ConfigureLines(c.lines);
    doc_.Bench().RegisterJob(LineOperation::Upgrade, RunningJob(kRefusal));
    // Put there first so that the one-line case can show the status was left alone, while in rows
    // the refusal must replace it.
    View().ShowStatusText(c.line, "Waiting...");

    // The caller gets the bare reason; the words "START was refused: " are added only in the row's
    // status text.
    EXPECT_EQ(View().StartLine(c.line), kRefusal);

    EXPECT_FALSE(doc_.Line(c.line).IsBusy());
    EXPECT_EQ(form_.Text(ControlsOfLine(c.line).statusText), c.status);
    EXPECT_TRUE(boxes_.ShownBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalTest,
    testing::Values(RefusalCase{"one line", 1, 0, "Waiting..."},
                    RefusalCase{"rows", 8, 3,
                                "START was refused: no modem has answered on the line's DIAG "
                                "port"}));

// A file of the set that cannot be written is told at once, with its folder, not only later by a
// START that does nothing.
TEST_F(ViewTest, AnImageThatCannotBeExtractedIsNamedWithItsFolderInAWarning) {
    doc_.Line(0).SetDiagPort(0);
    std::filesystem::create_directories(InstallFolder() / "amss.mbn" / "inside");
    ASSERT_TRUE(View().InitialUpdate());

    ASSERT_EQ(boxes_.ShownBoxes().size(), 1u);
    const RecordingMessageBoxes::Shown shown = boxes_.ShownBoxes().front();
    const std::string named =
        "The image set is incomplete, so START will be refused:\namss.mbn "
        "could not be written to " +
        Utf8FromPath(InstallFolder()) + ": ";
    EXPECT_EQ(shown.text.substr(0, named.size()), named);
    EXPECT_EQ(shown.text.find('\n', named.size()), std::string::npos);  // the one file
    EXPECT_EQ(shown.caption, "Varning");
    EXPECT_EQ(shown.icon, BoxIcon::Warning);
}

}  // namespace
}  // namespace varnholt
