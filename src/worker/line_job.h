#pragma once

#include <functional>

namespace varnholt {

class LineContext;

// A job that runs on a line's worker thread. The check runs on the starter's thread before
// anything changes; a refused check starts nothing and says nothing. The job learns its line
// from the context it is given and must end its run through FinishLine.
struct LineJob {
    std::function<bool(LineContext&)> check;
    std::function<void(LineContext&)> run;
};

}  // namespace varnholt
