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
    text_ += text;
    text_ += '\n';
}

void LineTranscript::AppendStamped(const LocalTime& time, const std::string& text) {
    text_ += TimeStampText(time);
    text_ += kStampSeparator;
    Append(text);
}

}  // namespace varnholt
