/*
 * Entries are added to one growing string, each closed by LF. Both ways of appending meet in
 * AppendEntry, while Replace swaps the whole string. A watcher, if one is set, is called after the
 * string has changed.
 */
#include "log/line_transcript.h"

namespace varnholt {
namespace {

// Two U+2014 EM DASH.
constexpr const char* kStampSeparator = "\xE2\x80\x94\xE2\x80\x94";

std::string TimeStampText(const LocalTime& time) {
    return std::to_string(time.year) + "." + std::to_string(time.month) + "." +
           std::to_string(time.day) + " " + std::to_string(time.hour) + ":" +
           std::to_string(time.minute) + ":" + std::to_string(time.second);
}

}  // namespace

void LineTranscript::Append(const std::string& text) {
    AppendEntry(text, text);
}

void LineTranscript::AppendStamped(const LocalTime& time, const std::string& text) {
    AppendEntry(TimeStampText(time) + kStampSeparator + text, text);
}

void LineTranscript::Replace(std::string text) {
    text_ = std::move(text);
    if (watcher_) {
        // One final LF is dropped, as entries are reported without theirs: "a\nb\n" is shown as
        // "a\nb".
        const std::string shown = text_.ends_with('\n') ? text_.substr(0, text_.size() - 1) : text_;
        watcher_(shown, shown);
    }
}

void LineTranscript::AppendEntry(const std::string& entry, const std::string& text) {
    text_ += entry;
    text_ += '\n';
    if (watcher_) {
        watcher_(entry, text);
    }
}

}  // namespace varnholt
