#pragma once

#include <string>

namespace varnholt {

// Ends the whole process through its normal exit path. Injected so that tests can observe it;
// a test's implementation returns, and callers then do nothing more.
class ProcessExit {
  public:
    virtual ~ProcessExit() = default;
    // The reason is for the front end to show or print; it may stay silent.
    virtual void Exit(int exitCode, const std::string& reason) = 0;
};

}  // namespace varnholt
