#pragma once

namespace varnholt {

class LineContext;

// Writes the flash programmer (the record's flash programmer path) into the boot loader's RAM
// from 0x00800000 on. On false the line's link keeps the reason.
bool LoadBootProgrammer(LineContext& context);

}  // namespace varnholt
