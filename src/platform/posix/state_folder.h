#pragma once

#include <filesystem>

namespace varnholt {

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
