#include "frontend/cli/line_input.h"

#include <thread>

namespace varnholt {

LineInput::LineInput(std::istream& in, std::function<void()> arrived)
    : lines_(std::make_shared<Lines>()) {
    lines_->arrived = std::move(arrived);
    std::thread([lines = lines_, &in] {
        std::string line;
        bool more = true;
        while (more) {
            more = static_cast<bool>(std::getline(in, line));
            std::lock_guard lock(lines->mutex);
            if (more) {
                lines->lines.push_back(line);
            } else {
                lines->ended = true;
            }
            if (lines->arrived) {
                lines->arrived();
            }
        }
    }).detach();
}

LineInput::~LineInput() {
    std::lock_guard lock(lines_->mutex);
    lines_->arrived = nullptr;
}

std::optional<std::string> LineInput::TryNext() {
    std::lock_guard lock(lines_->mutex);
    if (lines_->lines.empty()) {
        return std::nullopt;
    }
    std::string line = std::move(lines_->lines.front());
    lines_->lines.pop_front();
    return line;
}

bool LineInput::Ended() {
    std::lock_guard lock(lines_->mutex);
    return lines_->ended && lines_->lines.empty();
}

}  // namespace varnholt
