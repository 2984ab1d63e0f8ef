#pragma once

#include <string>

#include "frontend/program_options.h"
#include "ui/application.h"
#include "worker/message_boxes.h"

namespace varnholt {

// Sets the line options on the program, as every face does when it opens its document: which job
// START runs on every line, the NV restore mode and file, and who answers whether another modem's
// NV items may be restored. The empty text, or why the options cannot be used. That question is
// asked through `question`, which must not answer by itself.
std::string ApplyLineOperationOptions(const LineOperationOptions& options, Application& program,
                                      MessageBoxes& question);

}  // namespace varnholt
