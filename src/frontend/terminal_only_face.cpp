#include "frontend/window_face.h"

namespace varnholt {

// The Windows console twin is the terminal face; varnholt.exe is the window.
std::optional<int> RunWindowIfWanted(int, char**, const ProgramOptions&) {
    return std::nullopt;
}

}  // namespace varnholt
