#include "platform/posix/posix_single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <utility>

namespace varnholt {

namespace {

class LockFileToken : public InstanceToken {
  public:
    explicit LockFileToken(int fd) : fd_(fd) {}
    ~LockFileToken() override { close(fd_); }

  private:
    int fd_;
};

// The name may hold characters that are awkward in file names; keep letters, digits and a few.
std::string LockFileName(const std::string& name) {
    std::string file = name;
    std::replace_if(
        file.begin(), file.end(),
        [](char c) {
            return !(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-');
        },
        '_');
    return file + ".lock";
}

}  // namespace

PosixSingleInstance::PosixSingleInstance(std::filesystem::path folder)
    : folder_(std::move(folder)) {}

std::unique_ptr<InstanceToken> PosixSingleInstance::Claim(const std::string& name) {
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    const std::string path = (folder_ / LockFileName(name)).string();
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return nullptr;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return nullptr;
    }
    return std::make_unique<LockFileToken>(fd);
}

}  // namespace varnholt
