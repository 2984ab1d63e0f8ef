/*
 * Pins the text of a line's transcript and what its watcher is told. Entries go in with or without
 * a time stamp and come back from Text with their line breaks. The watcher gets each one as a
 * pair: the entry as written and the bare text without the stamp.
 */
#include "log/line_transcript.h"

#include <gtest/gtest.h>

namespace varnholt {
namespace {

TEST(LineTranscriptTest, EntryFormat) {
    struct Case {
        const char* what;
        bool stamped;
        LocalTime time;
        std::string text;
        std::string entry;
    };
    // The "action stop!" literal is split after the dashes because a hex escape takes in all hex
    // digits that follow, and the "a" is one.
    const Case cases[] = {
        {"stamped, numbers without leading zeros",
         true,
         {2008, 9, 27, 14, 5, 3},
         "备份NV区成功",
         "2008.9.27 14:5:3\xE2\x80\x94\xE2\x80\x94备份NV区成功\n"},
        {"stamped, two-digit numbers",
         true,
         {2008, 12, 31, 23, 59, 0},
         "action stop!",
         "2008.12.31 23:59:0\xE2\x80\x94\xE2\x80\x94"
         "action stop!\n"},
        {"unstamped: neither stamp nor separator",
         false,
         {2008, 9, 27, 14, 5, 3},
         "Erase EFS...",
         "Erase EFS...\n"},
        {"text kept unchanged",
         false,
         {},
         "Fel i nedladdningsprocessen. Var god, försök igen!",
         "Fel i nedladdningsprocessen. Var god, försök igen!\n"},
    };
    for (const Case& c : cases) {
        // A fresh transcript for each case, so that Text holds that one entry alone.
        LineTranscript transcript;
        if (c.stamped)
            transcript.AppendStamped(c.time, c.text);
        else
            transcript.Append(c.text);
        EXPECT_EQ(transcript.Text(), c.entry) << c.what;
    }
}

TEST(LineTranscriptTest, WatcherSeesEachEntryAsWrittenAndTheTextItReports) {
    LineTranscript transcript;
    std::vector<std::pair<std::string, std::string>> seen;
    transcript.Watch(
        [&](const std::string& entry, const std::string& text) { seen.emplace_back(entry, text); });
    // The line break that ends an entry is not reported: of the two here, the watcher sees one.
    transcript.Replace("Current Version : X\n\n");
    transcript.AppendStamped({2008, 9, 27, 14, 5, 3}, "备份NV区成功");
    transcript.Append("plain");
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{
                        {"Current Version : X\n", "Current Version : X\n"},
                        {"2008.9.27 14:5:3\xE2\x80\x94\xE2\x80\x94备份NV区成功", "备份NV区成功"},
                        {"plain", "plain"}}));
}

}  // namespace
}  // namespace varnholt
