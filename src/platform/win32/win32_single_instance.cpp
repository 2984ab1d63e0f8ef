/*
 * Claims a name for this process by creating a named mutex and holding its handle in a token. The
 * mutex is not taken as a lock; its existence is the claim, so the name stays claimed while the
 * token lives.
 */
#include "platform/win32/win32_single_instance.h"

#include <windows.h>

#include <string>

namespace varnholt {

namespace {

class MutexToken : public InstanceToken {
  public:
    explicit MutexToken(HANDLE mutex) : mutex_(mutex) {}
    ~MutexToken() override { CloseHandle(mutex_); }

  private:
    HANDLE mutex_;
};

}  // namespace

std::unique_ptr<InstanceToken> Win32SingleInstance::Claim(const std::string& name,
                                                          std::string& failure) {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
    if (mutex == nullptr) {
        failure = "cannot create the single-instance mutex (error " +
                  std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    // This must come right after CreateMutexA, before another call can change the last error. An
    // existing name still yields a handle, which is closed here; failure stays untouched, which
    // tells this null from an error.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return nullptr;
    }
    return std::make_unique<MutexToken>(mutex);
}

}  // namespace varnholt
