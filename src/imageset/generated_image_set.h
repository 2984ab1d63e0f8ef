#pragma once

#include <string>
#include <string_view>

namespace varnholt {

class LineContext;
class MessageBoxes;

// The image set that a default build generates and embeds is test data shaped like firmware, for
// the simulated modem. Its flash programmer begins with this mark, which no real programmer
// carries; the generator writes it and the simulated modem starts only a programmer that has it.
inline constexpr std::string_view kGeneratedProgrammerMark = "VHARMPRG";

// Whether the file begins with the generated set's mark; false when it cannot be read.
bool IsGeneratedFlashProgrammer(const std::string& path);

// Why the line must not be upgraded: its image set is the generated one and its ports are not
// the simulated modem's, which would get random bytes as boot loaders and modem software. Empty
// when the upgrade may go on. Sends nothing to the modem.
std::string GeneratedImageSetRefusal(LineContext& context);
// The operator's box for that refusal.
void ShowGeneratedImageSetRefusal(MessageBoxes& boxes);

}  // namespace varnholt
