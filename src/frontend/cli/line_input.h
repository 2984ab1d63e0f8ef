#pragma once

#include <condition_variable>
#include <deque>
#include <istream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace varnholt {

// Lines typed at the terminal, read on a thread of their own so that the UI loop never blocks on
// the keyboard except while a message box waits for its answer.
class LineInput {
  public:
    explicit LineInput(std::istream& in);
    ~LineInput();

    std::optional<std::string> TryNext();
    // Nothing once the input has ended.
    std::optional<std::string> Next();

  private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::string> lines_;
    bool ended_ = false;
    std::thread reader_;
};

}  // namespace varnholt
