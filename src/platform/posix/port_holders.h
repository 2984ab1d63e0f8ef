#pragma once

#include <sys/types.h>

#include <filesystem>
#include <set>

namespace varnholt {

// Serial ports are opened exclusively (TIOCEXCL). An open that another program's exclusive hold
// refuses fails with EBUSY, but so does a second open of a port that this process holds itself:
// these opens keep count of this process's own holds, so that only the first kind is taken for
// another program's.

// Opens the terminal behind `path` for reading and writing, non-blocking and exclusive; its
// device number goes to `device`. -1 with errno on failure.
int OpenExclusive(const std::filesystem::path& path, dev_t& device);

// Gives up the exclusive hold and closes.
void CloseExclusive(int fd, dev_t device);

// The devices among `present` whose latest open by this process was refused because another
// program holds them; devices not present are forgotten, as a device number comes back with the
// next modem plugged in.
std::set<dev_t> HeldByOtherPrograms(const std::set<dev_t>& present);

}  // namespace varnholt
