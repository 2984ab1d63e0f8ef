#pragma once

#include <functional>
#include <string>

namespace varnholt {

class LineContext;

// A job that runs on a line's worker thread. The check runs on the starter's thread before
// anything changes and gives the reason it refuses the start, empty when it does not; a refused
// check starts nothing and leaves it to the starter to tell the reason or not. The job learns
// its line from the context it is given and must end its run through FinishLine.
struct LineJob {
    std::function<std::string(LineContext&)> check;
    std::function<void(LineContext&)> run;
};

}  // namespace varnholt
