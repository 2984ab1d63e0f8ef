#pragma once

#include <string>

#include "worker/line_context.h"
#include "worker/line_reporter.h"
#include "worker/workbench.h"

namespace varnholt {

// The upgrade's status texts are all time-stamped.
inline void LogStatus(LineContext& context, const std::string& text) {
    context.Bench().Reporter().LogLine(context.Line(), text, true);
}

inline void ShowLineProgress(LineContext& context, int percent) {
    context.Bench().Reporter().ShowProgress(context.Line(), percent);
}

}  // namespace varnholt
