#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace varnholt {

// Whether the text is the golden file's. On a mismatch the message is the line diff from the
// golden file to the text.
// With VARNHOLT_UPDATE_GOLDEN=1 in the environment the file is rewritten with the text instead,
// for a change that is meant; the diff in review then shows what changed.
// The lines that differ, "-" those of before and "+" those of after, with a little context.
std::string LineDiff(const std::string& before, const std::string& after);

testing::AssertionResult MatchesGoldenFile(const std::string& text,
                                           const std::filesystem::path& file);

}  // namespace varnholt
