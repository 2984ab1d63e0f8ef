#pragma once

#include <functional>
#include <streambuf>
#include <string>
#include <string_view>

namespace varnholt {

// A stream buffer that takes UTF-8 and hands it on as UTF-16, whole characters only: a character
// whose bytes arrive in two writes is handed on once it is complete. For a console, whose own
// code page may not be UTF-8.
class WideConsoleBuffer : public std::streambuf {
  public:
    using Writer = std::function<void(std::wstring_view text)>;
    explicit WideConsoleBuffer(Writer writer);
    ~WideConsoleBuffer() override;

  protected:
    int_type overflow(int_type byte) override;
    int sync() override;

  private:
    void HandOn();

    Writer writer_;
    std::string pending_;
    char buffer_[1024];
};

}  // namespace varnholt
