#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/local_time.h"

namespace varnholt {

// One line's transcript: every status text that its jobs reported, one entry per line, with LF
// line ends. Never trimmed; only the upgrade puts its header in place of what was there. Used by
// the thread of the line's current job only.
class LineTranscript {
  public:
    // Told of every entry as it is written (without its line end) and of the text alone that it
    // reports, and of a transcript put in place as a whole (both then that text).
    using Watcher = std::function<void(const std::string& entry, const std::string& text)>;
    // Before any job runs; the watcher is called on the writing thread.
    void Watch(Watcher watcher) { watcher_ = std::move(watcher); }

    void Append(const std::string& text);
    // The entry starts with the time as "2008.9.27 14:5:3" and the separator "——".
    void AppendStamped(const LocalTime& time, const std::string& text);
    void Replace(std::string text);
    const std::string& Text() const { return text_; }

  private:
    void AppendEntry(const std::string& entry, const std::string& text);

    std::string text_;
    Watcher watcher_;
};

}  // namespace varnholt
