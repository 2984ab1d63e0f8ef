#include "log/action_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "platform/utf8_path.h"
#include "support/fixed_local_time.h"
#include "support/temp_folder.h"
#include "support/text_lines.h"

namespace varnholt {
namespace {

// The date and time parts have no leading zeros, and two em dashes in UTF-8 part the stamp from
// the text.
const std::string kStamp = "2008.9.27 14:5:3\xE2\x80\x94\xE2\x80\x94";
const bool kWindows = std::filesystem::path::preferred_separator == '\\';

// The transcript as a file holds it: the platform's text line ends.
std::string OnDisk(const std::string& transcript) {
    std::string text;
    for (char c : transcript)
        text += c == '\n' && kWindows ? std::string("\r\n") : std::string(1, c);
    return text;
}

std::string ReadFile(const std::filesystem::path& path) {
    // Binary mode keeps the line ends as stored, so the result can be compared with what OnDisk
    // gives.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using ::testing::_;
using ::testing::InSequence;

class MockView : public LineReporter {
  public:
    MOCK_METHOD(void, LogLine, (int, const std::string&, bool), (override));
    MOCK_METHOD(void, FinishLine, (int, const std::string&, Outcome), (override));
    MOCK_METHOD(void, ShowStatusText, (int, const std::string&), (override));
    MOCK_METHOD(void, ShowProgress, (int, int), (override));
    MOCK_METHOD(void, SetLineState, (int, LineState), (override));
    MOCK_METHOD(void, ShowDiagPort, (int), (override));
    MOCK_METHOD(void, ShowPhoneText, (int), (override));
    MOCK_METHOD(void, EndLineRun, (int, Outcome, bool), (override));
};

class ActionLogTest : public ::testing::Test {
  protected:
    // A working directory longer than 99 characters, not all of them ASCII.
    ActionLogTest()
        : workingDirectory_(temp_.Path() / (u8"arbetskatalog åäö " + std::u8string(90, u8'x'))) {
        std::filesystem::create_directory(workingDirectory_);
    }

    // Logs must exist by now, as the iterator throws on a missing folder. The set makes the result
    // independent of the listing order.
    std::set<std::string> LogFiles() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(workingDirectory_ / "Logs"))
            names.insert(Utf8FromPath(entry.path().filename()));
        return names;
    }

    std::string LogFile(const std::string& name) const {
        return ReadFile(workingDirectory_ / "Logs" / PathFromUtf8(name));
    }

    TempFolder temp_;
    std::filesystem::path workingDirectory_;
    FixedLocalTime clock_;
    ::testing::NiceMock<MockView> view_;
    bool linkInDload_ = false;
    ActionLog log_{view_, Utf8FromPath(workingDirectory_ / "Logs"), clock_,
                   [this](int) { return linkInDload_; }};
};

TEST_F(ActionLogTest, FinishLineWritesTheFinalTextOnceInTheFileAndTheTranscript) {
    {
        InSequence order;
        EXPECT_CALL(view_, ShowStatusText(0, "Erase EFS..."));
        EXPECT_CALL(view_, ShowStatusText(0, "备份NV区成功"));
        EXPECT_CALL(view_, ShowStatusText(0, "Download Fail!"));
        EXPECT_CALL(view_, EndLineRun(0, Outcome::ProgrammingFailed, true));
    }
    log_.LogLine(0, "Erase EFS...", false);
    log_.LogLine(0, "备份NV区成功", true);
    linkInDload_ = true;
    log_.FinishLine(0, "Download Fail!", Outcome::ProgrammingFailed);

    const std::string written =
        "Erase EFS...\n" + kStamp + "备份NV区成功\n" + kStamp + "Download Fail!\n";
    EXPECT_EQ(LogFiles(), std::set<std::string>{"ActionLog1_20089271453.txt"});
    EXPECT_EQ(LogFile("ActionLog1_20089271453.txt"), OnDisk(written));
    EXPECT_EQ(log_.Transcript(0).Text(), written);
}

TEST_F(ActionLogTest, LaterJobsOfALineNeverOverwriteAnEarlierFile) {
    EXPECT_CALL(view_, EndLineRun(7, _, false)).Times(3);
    // 2008-01-11 10:05:07 and 2008-11-01 10:05:07 give the same date text.
    clock_.now = {2008, 1, 11, 10, 5, 7};
    log_.LogLine(7, "Backup NV ID = 0", false);
    log_.FinishLine(7, "NV backup done", Outcome::BackupDone);
    const std::string backupFile = LogFile("ActionLog8_20081111057.txt");

    clock_.now = {2008, 11, 1, 10, 5, 7};
    log_.FinishLine(7, "NV restore done", Outcome::RestoreDone);
    log_.FinishLine(7, "NV restore done", Outcome::RestoreDone);

    EXPECT_EQ(LogFiles(),
              (std::set<std::string>{"ActionLog8_20081111057.txt", "ActionLog8_20081111057_2.txt",
                                     "ActionLog8_20081111057_3.txt"}));
    EXPECT_EQ(LogFile("ActionLog8_20081111057.txt"), backupFile);
    EXPECT_EQ(Occurrences(backupFile, "NV backup done"), 1u);
    // The restore's file holds the whole backup transcript, its final text once.
    const std::string restoreFile = LogFile("ActionLog8_20081111057_2.txt");
    EXPECT_EQ(Occurrences(restoreFile, "Backup NV ID = 0"), 1u);
    EXPECT_EQ(Occurrences(restoreFile, "NV backup done"), 1u);
    EXPECT_EQ(Occurrences(restoreFile, "NV restore done"), 1u);
}

// A lost log is told, and changes nothing else of the run's end.
TEST_F(ActionLogTest, ALogThatCannotBeWrittenIsToldAndStillEndsTheRun) {
    const std::filesystem::path missing = workingDirectory_ / "absent";
    const std::string folder = Utf8FromPath(missing / "Logs");
    std::vector<std::string> notices;
    ActionLog log(
        view_, folder, clock_, [](int) { return false; },
        [&](const std::string& text) { notices.push_back(text); });
    EXPECT_CALL(view_, ShowStatusText(2, "action stop!"));
    EXPECT_CALL(view_, EndLineRun(2, Outcome::Stopped, false));
    log.FinishLine(2, "action stop!", Outcome::Stopped);

    EXPECT_FALSE(std::filesystem::exists(missing));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].rfind("The ActionLog of line 3 is lost: " +
                                   JoinPath(folder, "ActionLog3_20089271453.txt") +
                                   " cannot be written: ",
                               0),
              0u)
        << notices[0];
}

}  // namespace
}  // namespace varnholt
