#include "frontend/cli/line_input.h"

namespace varnholt {

LineInput::LineInput(std::istream& in) {
    reader_ = std::thread([this, &in] {
        std::string line;
        while (std::getline(in, line)) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
            arrived_.notify_all();
        }
        std::lock_guard lock(mutex_);
        ended_ = true;
        arrived_.notify_all();
    });
}

// The reader may be blocked in the terminal for ever; it holds nothing that outlives the process.
LineInput::~LineInput() {
    reader_.detach();
}

std::optional<std::string> LineInput::TryNext() {
    std::lock_guard lock(mutex_);
    if (lines_.empty()) {
        return std::nullopt;
    }
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return line;
}

std::optional<std::string> LineInput::Next() {
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [&] { return !lines_.empty() || ended_; });
    if (lines_.empty()) {
        return std::nullopt;
    }
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return line;
}

}  // namespace varnholt
