#include "commands/shown_text.h"

#include <gtest/gtest.h>

namespace varnholt {
namespace {

TEST(ShownTextTest, KeepsTextAndEscapesWhatIsNone) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"Channel1.nvm", "Channel1.nvm"},
        {"s\xC3\xA4kerhetskopia \xE2\x80\x94 \xF0\x9F\x93\xB1",
         "s\xC3\xA4kerhetskopia \xE2\x80\x94 \xF0\x9F\x93\xB1"},
        {"a\xFF"
         "b",
         "a\\xffb"},                                   // no UTF-8 at all
        {"\xC3", "\\xc3"},                             // cut off at the end
        {"\xC3(", "\\xc3("},                           // a lead byte without its follower
        {"\xC0\xAF", "\\xc0\\xaf"},                    // an overlong '/'
        {"\xE0\x80\xAF", "\\xe0\\x80\\xaf"},           // another
        {"\xED\xA0\x80", "\\xed\\xa0\\x80"},           // a surrogate
        {"\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // beyond U+10FFFF
        {"\x1B[2J\tx\x7F", "\\x1b[2J\\x09x\\x7f"},     // C0 controls and DEL
        {"\xC2\x9B"
         "31m",
         "\\xc2\\x9b31m"},  // a C1 control
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShownText(c.text), c.shown) << c.text;
    }
}

}  // namespace
}  // namespace varnholt
