#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "sim/modem_memory.h"

namespace varnholt::sim {

// A modem's memory in a folder of its own, so that a simulator started again on it finds the
// modem as a power cut left it: the flash's images as files, the NV items, and a small text file
// with the rest. Whatever changed is written out before the modem's next reply, each file whole
// through a NewFile (flushed and renamed over the old one), except the open image, whose blocks
// are written in place as a flash takes them; the text file, written last, names only files that
// are complete.
// The file layer: throws std::runtime_error naming the file that failed.
class ModemMemoryFolder {
  public:
    explicit ModemMemoryFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

    const std::filesystem::path& Path() const { return folder_; }
    // Nothing when the folder holds no modem; throws when it holds a damaged one.
    std::optional<ModemMemory> Load() const;
    // Writes what changed since the last Keep (everything, the first time).
    void Keep(const ModemMemory& memory);
    // Forgets the modem kept here.
    void Clear();

  private:
    std::filesystem::path folder_;
    std::optional<ModemMemory> kept_;
    std::string keptText_;
};

}  // namespace varnholt::sim
