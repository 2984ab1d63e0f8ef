#pragma once

#include <deque>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace varnholt {

// Lines typed at the terminal, read on a thread of their own so that the UI loop never blocks on
// the keyboard, not even while a message box waits for its answer.
class LineInput {
  public:
    // `arrived` runs on the reader's thread after each line and at the end of the input, never
    // once this object is gone.
    LineInput(std::istream& in, std::function<void()> arrived);
    ~LineInput();

    std::optional<std::string> TryNext();
    // Whether the input has ended and every line has been taken.
    bool Ended();

  private:
    // Shared with the reader, which may stay blocked in the terminal after this object is gone.
    struct Lines {
        std::mutex mutex;
        std::deque<std::string> lines;
        bool ended = false;
        std::function<void()> arrived;
    };
    std::shared_ptr<Lines> lines_;
};

}  // namespace varnholt
