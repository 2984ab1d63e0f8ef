#pragma once

#include <string>

namespace varnholt {

// A file name or text from outside as the commands print it: valid UTF-8 stays as it is, while a
// byte that is no part of a UTF-8 character and every control character shows as \xNN. So a name
// can neither drive the terminal nor break the JSON it stands in, and its bytes stay readable.
std::string ShownText(const std::string& text);

}  // namespace varnholt
