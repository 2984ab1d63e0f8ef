// Stands in for UnInstallAll.exe in the window tests: leaves the file "ran" beside itself.
#include <windows.h>

#include <filesystem>
#include <fstream>

int main() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::ofstream(std::filesystem::path(path).parent_path() / "ran") << "ran\n";
    return 0;
}
