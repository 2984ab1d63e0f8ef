#pragma once

#include <filesystem>
#include <string>

namespace varnholt {

// The value of an XDG base folder variable when it is an absolute path, else nothing: the XDG
// rules ignore a relative or empty one, which would follow the current directory.
const char* AbsoluteXdgFolder(const char* variable);

// That the variable holds a relative path and is ignored, and which of the program's folders
// (its kind: "data", "state") is used instead. Empty when the variable is unset, empty or absolute.
std::string IgnoredXdgFolderNotice(const char* variable, const char* kind,
                                   const std::string& folderUsed);

// $HOME when it is absolute, else the account's home folder.
std::filesystem::path HomeFolder();

// The per-user state folder that holds the port links and the registry file:
// $VARNHOLT_STATE_DIR when set (tests and tools), else $XDG_STATE_HOME/varnholt, else
// ~/.local/state/varnholt. Not created here.
std::filesystem::path StateFolder();

// Where port N's link lives: <state>/ports/comN.
std::filesystem::path PortLinkPath(const std::filesystem::path& stateFolder, int portNumber);

// <state>/registry.reg
std::filesystem::path RegistryFilePath(const std::filesystem::path& stateFolder);

}  // namespace varnholt
