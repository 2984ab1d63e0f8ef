/*
 * Replaces modal message boxes with a record and scripted answers, so code that asks the user runs
 * through without waiting. Show stores the box and takes the next queued answer, so a test queues
 * its answers before the code under test asks.
 */
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "worker/message_boxes.h"

namespace varnholt {

// Keeps every box shown and answers with the queued answers, then with OK.
class RecordingMessageBoxes : public MessageBoxes {
  public:
    struct Shown {
        std::string text;
        std::string caption;
        BoxIcon icon;
        BoxButtons buttons;
        bool operator==(const Shown&) const = default;
    };

    BoxAnswer Show(const std::string& text, const std::string& caption, BoxIcon icon,
                   BoxButtons buttons) override {
        std::lock_guard lock(mutex_);
        shown_.push_back({text, caption, icon, buttons});
        // With one answer queued, the first box gets it and the second gets Ok, whichever buttons
        // it offers.
        if (answers_.empty()) {
            return BoxAnswer::Ok;
        }
        const BoxAnswer answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

    void QueueAnswer(BoxAnswer answer) {
        std::lock_guard lock(mutex_);
        answers_.push_back(answer);
    }

    std::vector<Shown> ShownBoxes() {
        std::lock_guard lock(mutex_);
        // Returns a copy, so the caller can go through it while another thread shows more boxes.
        return shown_;
    }

  private:
    std::mutex mutex_;
    std::deque<BoxAnswer> answers_;
    std::vector<Shown> shown_;
};

}  // namespace varnholt
