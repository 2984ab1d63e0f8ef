#pragma once

#include <string>

namespace varnholt {

// The process's exit codes. Scripts tell the ends apart by them, so they are listed in --help and
// the README and must keep their numbers.
enum ExitCode : int {
    kExitUpgraded = 0,         // the upgrade succeeded (or a job other than an upgrade passed)
    kExitJobFailed = 1,        // the last job ended without success
    kExitBadSetting = 2,       // the command line, a setting or the document file was refused
    kExitJobStopped = 3,       // the operator closed the program while a job ran
    kExitStartRefused = 4,     // START was refused: no modem, or the image set is incomplete
    kExitNoInstallFolder = 5,  // the install folder could not be created
    kExitNotAlone = 6,         // another instance runs, or its lock could not be taken
    kExitNothingRun = 7,       // closed before any job had run
};

// Ends the whole process through its normal exit path. Injected so that tests can observe it;
// a test's implementation returns, and callers then do nothing more.
class ProcessExit {
  public:
    virtual ~ProcessExit() = default;
    // The reason is for the front end to show or print; it may stay silent.
    virtual void Exit(int exitCode, const std::string& reason) = 0;
};

}  // namespace varnholt
