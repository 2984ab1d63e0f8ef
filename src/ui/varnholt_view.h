#pragma once

#include <functional>
#include <memory>
#include <string>

#include "log/action_log.h"
#include "platform/install_layout.h"
#include "platform/library_loader.h"
#include "platform/local_time.h"
#include "platform/process_exit.h"
#include "platform/resource_source.h"
#include "platform/shared_file_access.h"
#include "platform/single_instance.h"
#include "ui/form.h"
#include "ui/varnholt_doc.h"
#include "worker/line_reporter.h"
#include "worker/message_boxes.h"
#include "worker/replug_thread.h"

namespace varnholt {

// What the view needs of the world beyond its document.
struct ViewServices {
    Form& form;
    MessageBoxes& boxes;
    ProcessExit& processExit;
    SingleInstance& instances;
    SharedFileAccess& files;
    ResourceSource& resources;
    LibraryLoader& libraries;
    LocalTimeSource& localTime;
    InstallLayout layout;
    std::string logFolder;
    std::string replugDeviceText;
    // Told from a job's thread what the operator should know beside the line's own texts.
    std::function<void(const std::string& text)> notice{};
};

// The upgrade view's logic: sets everything up before the window is shown, starts a line's job
// on START, and carries out the display operations that jobs, search threads and the log call
// from their own threads. The form does the drawing on its UI thread.
class CVarnholtView : public LineReporter {
  public:
    static constexpr const char* kInstanceName =
        "ORVANECORVIN,0x12,0xab,0x4f,0x06,0xab,0x1e,0x2c,0x8d,0x9b,0x1d,0x66";

    CVarnholtView(CVarnholtDoc& doc, ViewServices services);
    // Removes the extracted image set once no thread can call into the companion library.
    ~CVarnholtView() override;

    // False when the process has been ended (a second instance, no install folder).
    bool InitialUpdate();
    // Starts the line's job; the reason when its check refused the start, else empty. The
    // operator's window says nothing of a refusal, a row of the production window shows it in
    // its status text; the terminal tells it.
    std::string StartLine(int line);
    // In the operator's layout one START serves the program, on while no line runs, and the
    // hidden buttons of the line follow startEnabled; in the production layout every row's
    // START and STOP follow their own line, whatever startEnabled says.
    void SetLineControls(int line, bool startEnabled);

    void LogLine(int line, const std::string& text, bool stamped) override;
    void FinishLine(int line, const std::string& text, Outcome outcome) override;
    void ShowStatusText(int line, const std::string& text) override;
    void ShowProgress(int line, int percent) override;
    void SetLineState(int line, LineState state) override;
    void ShowDiagPort(int line) override;
    void ShowPhoneText(int line) override;
    void EndLineRun(int line, Outcome outcome, bool linkInDloadMode) override;

    ActionLog& Log() { return log_; }

  private:
    bool CheckSingleInstance();
    void SetUpTexts();
    void SetStartEnabledOfIdleLines(bool enabled);
    // The production layout: a row per configured line, several lines at once.
    bool RowPerLine() const;
    // Whether a run that is still open (its box unanswered), or the end of the process, keeps
    // the line's START off; with line -1, the one START of the operator's layout.
    bool RunHoldsStart(int line);
    // START on unless the line is busy or the run of runLine (-1: of any line) holds it.
    void EnableUnlessBusy(int control, LineContext& context, int runLine);
    // START on while the line is idle and its modem answers (or needs repair), STOP while it runs.
    void FollowLine(int line);
    // A row beyond the lines the program runs keeps its place in the window, greyed, so that the
    // window looks the same whatever the count; its START is off as that of any line without
    // a modem.
    void GreyUnusedRow(int line);

    CVarnholtDoc& doc_;
    ViewServices services_;
    ActionLog log_;
    std::unique_ptr<InstanceToken> instance_;
    std::unique_ptr<ReplugThread> replug_;
    bool imageSetExtracted_ = false;
    int runWatch_ = -1;
};

}  // namespace varnholt
