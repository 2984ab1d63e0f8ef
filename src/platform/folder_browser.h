#pragma once

#include <optional>
#include <string>

namespace varnholt {

// The shell's folder browser, owned by the main window: file-system folders only, with an edit
// box. Nothing when the operator cancels.
class FolderBrowser {
  public:
    virtual ~FolderBrowser() = default;
    virtual std::optional<std::string> ChooseFolder(const std::string& title) = 0;
};

}  // namespace varnholt
