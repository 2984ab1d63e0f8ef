#include "records/utc_time.h"

#include <cctype>
#include <cstdio>

namespace varnholt {

std::string IsoUtc(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto seconds = floor<std::chrono::seconds>(time);
    const auto day = floor<days>(seconds);
    const year_month_day date(day);
    const hh_mm_ss clock(seconds - day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

std::string IsoUtcNow() {
    return IsoUtc(std::chrono::system_clock::now());
}

bool IsIsoDateOrTime(const std::string& text) {
    // Digits where the form has digits, its separators elsewhere; a time may stop after any part.
    static const std::string form = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() < 10 || text.size() > form.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (form[i] == 'd' ? !digit : text[i] != form[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace varnholt
