#include "ui/varnholt_view.h"

#include <algorithm>
#include <utility>

#include "imageset/check_image_set.h"
#include "imageset/extract_image.h"
#include "imageset/image_paths.h"
#include "imageset/prepare_install_folder.h"
#include "imageset/remove_image_set.h"
#include "platform/utf8_path.h"
#include "ui/form_description.h"
#include "ui/text_translations.h"
#include "worker/modem_control.h"
#include "worker/modem_stage.h"

namespace varnholt {

namespace {

constexpr int kStartButton = 1008;

// The phone text doubles as a state here. The comparison is exact, so these two words must stay
// the same as those that the document and InitialUpdate set for a line without a modem.
bool ShowsModem(const std::string& phoneText) {
    return !phoneText.empty() && phoneText != "NULL" && phoneText != "No Phone";
}

bool CanStart(PhoneState state) {
    return state == PhoneState::Answered || state == PhoneState::NeedsRepair;
}

}  // namespace

CVarnholtView::CVarnholtView(CVarnholtDoc& doc, ViewServices services)
    : doc_(doc),
      services_(std::move(services)),
      log_(
          *this, services_.logFolder, services_.localTime,
          [this](int line) { return doc_.Line(line).Link().Mode() == LinkMode::Dload; },
          services_.notice) {
    doc_.Bench().Attach(*this, services_.boxes);
    // START comes back once the run's boxes are answered, not when its line is freed.
    runWatch_ =
        doc_.Bench().Runs().Watch([this](int line, RunResult) { SetLineControls(line, true); });
}

CVarnholtView::~CVarnholtView() {
    doc_.Bench().Runs().Unwatch(runWatch_);
    if (imageSetExtracted_) {
        RemoveImageSet(services_.layout, [this] {
            if (replug_) {
                replug_->UnloadLibrary();
            }
        });
    }
}

bool CVarnholtView::InitialUpdate() {
    SetUpTexts();
    if (!CheckSingleInstance()) {
        return false;
    }
    doc_.Bench().StationOpens();
    services_.form.SetTitle(std::string(UpgradeForm().title));
    if (!PrepareInstallFolder(services_.layout, services_.processExit)) {
        return false;
    }
    // Line 0 always takes the install folder; every other line that runs takes it unless its
    // document record names an image set of its own.
    for (int line = 0; line < kLineCount; ++line) {
        LineRecord& record = doc_.Line(line).Record();
        if (line == 0 || (doc_.Line(line).DiagPort() != 0 && record.imageFolder[0] == '\0')) {
            RecordImagePaths(record, services_.layout.InstallFolder());
        }
    }
    if (const std::string failures = ExtractImageSet(services_.resources, services_.layout);
        !failures.empty()) {
        // START stays refused by the pre-start check; the operator learns why now.
        services_.boxes.Show("The image set is incomplete, so START will be refused:\n" + failures,
                             "Varning", BoxIcon::Warning, BoxButtons::Ok);
    }
    imageSetExtracted_ = true;

    for (int line = 0; line < kLineCount; ++line) {
        ShowDiagPort(line);
        ShowPhoneText(line);
        SetLineControls(line, true);
        ShowProgress(line, 0);
        if (RowPerLine() && doc_.Line(line).DiagPort() == 0) {
            GreyUnusedRow(line);
        }
    }
    if (!RowPerLine()) {
        services_.form.SetEnabled(kStartButton, false);
    }

    const std::string libraryPath =
        JoinPath(services_.layout.InstallFolder(), services_.layout.companionLibraryName);
    replug_ = std::make_unique<ReplugThread>(doc_.Bench().TheClock(), services_.libraries,
                                             libraryPath, services_.replugDeviceText,
                                             [this] { return doc_.ReplugEnabled(); });
    doc_.Bench().AttachReplug(*replug_);
    replug_->Start();

    for (int line = 0; line < kLineCount; ++line) {
        LineContext& context = doc_.Line(line);
        if (context.DataPort() != 0) {
            ToggleDiagPort(context, [this, line](bool enabled) {
                if (RowPerLine() && enabled) {
                    FollowLine(line);
                } else {
                    services_.form.SetEnabled(ControlsOfLine(line).startButton, enabled);
                }
            });
        }
        if (context.DiagPort() == 0) {
            context.SetPhone(context.GetPhoneState(), "NULL");
            ShowPhoneText(line);
        } else {
            doc_.Bench().StartSearch(line);
        }
    }
    return true;
}

void CVarnholtView::SetUpTexts() {
    for (const ControlDescription& control : VisibleControls()) {
        if (control.id != kNoControlId && !control.text.empty()) {
            services_.form.SetText(control.id, std::string(control.text));
        }
    }
}

bool CVarnholtView::CheckSingleInstance() {
    std::string failure;
    // Claim has three results: a token, which the view keeps in instance_; no token but a failure
    // text, when the claim itself went wrong; and neither, when another instance holds the name.
    // Only the last one shows the operator a box.
    instance_ = services_.instances.Claim(kInstanceName, failure);
    if (instance_) {
        return true;
    }
    if (!failure.empty()) {
        // Not a second instance: nothing tells whether one runs, so none may start.
        services_.processExit.Exit(kExitNotAlone, failure);
        return false;
    }
    services_.boxes.Show("Programmet körs redan. Var god stäng detta och starta på nytt!", "Fel",
                         BoxIcon::Error, BoxButtons::Ok);
    services_.processExit.Exit(kExitNotAlone, "another instance is running");
    return false;
}

std::string CVarnholtView::StartLine(int line) {
    std::string refusal;
    doc_.Bench().StartJob(
        line,
        [this, line] {
            // SetStartEnabledOfIdleLines skips busy lines, so the starting line is also set by
            // name, in case it already counts as busy.
            SetStartEnabledOfIdleLines(false);
            SetLineControls(line, false);
        },
        &refusal);
    // Runs whether the start was accepted or refused. A line that is busy by now is left out and
    // keeps its buttons; after a refusal the idle line gets its START back.
    SetStartEnabledOfIdleLines(true);
    // One box would hold up every other row's operator: the row says it instead.
    if (!refusal.empty() && RowPerLine()) {
        ShowStatusText(line,
                       "START was refused: " + WithTranslation(refusal, TextLanguage::Swedish));
    }
    return refusal;
}

void CVarnholtView::SetStartEnabledOfIdleLines(bool enabled) {
    for (int other = 0; other < kLineCount; ++other) {
        if (!doc_.Line(other).IsBusy()) {
            SetLineControls(other, enabled);
        }
    }
}

bool CVarnholtView::RowPerLine() const {
    return LayoutForLines(doc_.ConfiguredLines()) == FormLayout::Production;
}

bool CVarnholtView::RunHoldsStart(int line) {
    const RunEnds& runs = doc_.Bench().Runs();
    return line < 0 ? runs.AnyOpen() || runs.EndAsked() : runs.IsOpen(line) || runs.EndAsked();
}

void CVarnholtView::EnableUnlessBusy(int control, LineContext& context, int runLine) {
    if (!context.IsBusy() && !RunHoldsStart(runLine)) {
        services_.form.SetEnabled(control, true);
        // A start between the check and the display call must not be left with START on.
        if (context.IsBusy()) {
            services_.form.SetEnabled(control, false);
        }
    }
}

void CVarnholtView::FollowLine(int line) {
    LineContext& context = doc_.Line(line);
    const LineControls& controls = ControlsOfLine(line);
    const bool busy = context.IsBusy();
    services_.form.SetEnabled(controls.stopButton, busy);
    if (busy || !CanStart(context.GetPhoneState())) {
        services_.form.SetEnabled(controls.startButton, false);
    } else {
        EnableUnlessBusy(controls.startButton, context, line);
    }
}

void CVarnholtView::GreyUnusedRow(int line) {
    const LineControls& controls = ControlsOfLine(line);
    // START and STOP are not in the list because SetLineControls has already set them through
    // FollowLine.
    for (int control : {controls.progressBar, controls.percentText, controls.statePicture,
                        controls.diagPortText, controls.phoneText, controls.statusText}) {
        services_.form.SetEnabled(control, false);
    }
}

void CVarnholtView::SetLineControls(int line, bool startEnabled) {
    if (RowPerLine()) {
        FollowLine(line);
        return;
    }
    services_.form.SetEnabled(kStartButton, !doc_.Bench().AnyLineBusy() && !RunHoldsStart(-1));
    const LineControls& controls = ControlsOfLine(line);
    services_.form.SetEnabled(controls.startButton, startEnabled);
    services_.form.SetEnabled(controls.stopButton, !startEnabled);
}

void CVarnholtView::LogLine(int line, const std::string& text, bool stamped) {
    log_.LogLine(line, text, stamped);
}

void CVarnholtView::FinishLine(int line, const std::string& text, Outcome outcome) {
    doc_.Bench().NoteRunEnd(line, {text, outcome});
    log_.FinishLine(line, text, outcome);
}

void CVarnholtView::ShowStatusText(int line, const std::string& text) {
    services_.form.SetText(ControlsOfLine(line).statusText, text);
}

void CVarnholtView::ShowProgress(int line, int percent) {
    const LineControls& controls = ControlsOfLine(line);
    // The range is set only at 0, so a run of progress values has to begin there. Above 100 only
    // the text is limited: for 120 the bar is given 120 and the text reads "100%".
    if (percent == 0) {
        services_.form.SetProgressRange(controls.progressBar, 0, 100);
    }
    services_.form.SetProgressPosition(controls.progressBar, percent);
    services_.form.SetText(controls.percentText, std::to_string(std::min(percent, 100)) + "%");
}

void CVarnholtView::SetLineState(int line, LineState state) {
    const auto value = static_cast<int32_t>(state);
    // A value outside the known states leaves picture and buttons as they are and never reaches
    // StateBitmap.
    if (value < 0 || value > 3) {
        return;
    }
    services_.form.SetBitmap(ControlsOfLine(line).statePicture, StateBitmap(state));
    if (RowPerLine() && state == LineState::Passed) {
        // A passed upgrade's job holds its line until the process ends: nothing left to press.
        const LineControls& controls = ControlsOfLine(line);
        services_.form.SetEnabled(controls.startButton, false);
        services_.form.SetEnabled(controls.stopButton, false);
    }
}

void CVarnholtView::ShowDiagPort(int line) {
    // Port 0 is shown as "NULL", port 3 as "COM3".
    const int32_t port = doc_.Line(line).DiagPort();
    services_.form.SetText(ControlsOfLine(line).diagPortText,
                           port == 0 ? std::string("NULL") : "COM" + std::to_string(port));
}

void CVarnholtView::ShowPhoneText(int line) {
    LineContext& context = doc_.Line(line);
    const std::string text = context.PhoneText();
    if (RowPerLine()) {
        // START before the text: whoever sees the modem's version may press at once.
        FollowLine(line);
        services_.form.SetText(ControlsOfLine(line).phoneText, text);
        return;
    }
    services_.form.SetText(ControlsOfLine(line).phoneText, text);
    if (line != 0) {
        return;
    }
    if (ShowsModem(text)) {
        // A modem that needs repair or its restore says so in its phone text.
        ShowStatusText(0, IsStartNotice(text)
                              ? text
                              : "Ready,Now press the button DOWNLOAD to start the update");
        EnableUnlessBusy(kStartButton, context, -1);
    } else {
        ShowStatusText(0, "Waiting...");
        services_.form.SetEnabled(kStartButton, false);
    }
}

void CVarnholtView::EndLineRun(int line, Outcome outcome, bool linkInDloadMode) {
    const auto value = static_cast<int32_t>(outcome);
    // An outcome outside 0 to 5 leaves the state picture alone, but the run is still ended and the
    // controls reset.
    if (value >= 0 && value <= 5) {
        SetLineState(line, OutcomePasses(outcome) ? LineState::Passed : LineState::Failed);
    }
    doc_.Bench().EndLineRun(line, outcome, linkInDloadMode);
    // Must follow the workbench's EndLineRun, because the buttons are worked out from which lines
    // are still busy.
    SetLineControls(line, true);
    services_.form.SetProgressPosition(ControlsOfLine(line).progressBar, 0);
    ShowProgress(line, 0);
}

}  // namespace varnholt
