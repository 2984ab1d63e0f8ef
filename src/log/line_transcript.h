#pragma once

#include <string>

#include "platform/local_time.h"

namespace varnholt {

// One line's transcript: every status text that its jobs reported, one entry per line, with LF
// line ends. Never trimmed; only the upgrade puts its header in place of what was there. Used by
// the thread of the line's current job only.
class LineTranscript {
  public:
    void Append(const std::string& text);
    // The entry starts with the time as "2008.9.27 14:5:3" and the separator "——".
    void AppendStamped(const LocalTime& time, const std::string& text);
    void Replace(std::string text) { text_ = std::move(text); }
    const std::string& Text() const { return text_; }

  private:
    std::string text_;
};

}  // namespace varnholt
