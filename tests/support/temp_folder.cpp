/*
 * Makes a uniquely named folder for one test and deletes it with the object.
 */
#include "support/temp_folder.h"

#include <atomic>
#include <chrono>
#include <string>
#include <system_error>

namespace varnholt {

TempFolder::TempFolder() {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (;;) {
        path_ = std::filesystem::temp_directory_path() /
                ("varnholt-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
        // False means the name is already taken, so the loop tries again with the next counter
        // value.
        if (std::filesystem::create_directory(path_))
            return;
    }
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace varnholt
