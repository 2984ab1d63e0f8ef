#include "commands/record_commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "commands/records_command.h"
#include "platform/utf8_path.h"
#include "support/temp_folder.h"

namespace varnholt {
namespace {

// A failure text with everything that CSV and JSON must carry through: a quote, a comma, a line
// end, a tab and Chinese.
constexpr char kAwkwardText[] = "不能写入 \"Channel1.nvm\", Since x\n\tend";

class RecordCommandsTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        store_ = RecordStore::Open(path_, RecordStore::Access::ReadWrite, error);
        ASSERT_TRUE(store_) << error;
        RunRecord record;
        record.runId = "0123456789abcdef";
        record.line = 3;
        record.startedAt = "2027-01-03T10:00:00Z";
        record.durationS = 85.25;
        record.result = "failed";
        record.failureText = kAwkwardText;
        ASSERT_TRUE(store_->Save(record, error)) << error;
    }

    TempFolder temp_;
    const std::string path_ = Utf8FromPath(temp_.Path() / "records.sqlite");
    std::unique_ptr<RecordStore> store_;
    std::ostringstream out_, err_;
};

TEST_F(RecordCommandsTest, JsonEscapesTheTextAndGivesEmptyFieldsAsNull) {
    ASSERT_EQ(ListRecords(*store_, {}, RecordFormat::Json, out_, err_), kRecordsOk);
    const std::string json = out_.str();
    EXPECT_NE(json.find(R"("failure_text": "不能写入 \"Channel1.nvm\", Since x\u000a\u0009end")"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find(R"("line": 3,)"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("duration_s": 85.25,)"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("imei": null,)"), std::string::npos) << json;
}

TEST_F(RecordCommandsTest, CsvQuotesAFieldWithACommaQuoteOrLineEnd) {
    ASSERT_EQ(ListRecords(*store_, {}, RecordFormat::Csv, out_, err_), kRecordsOk);
    const std::string csv = out_.str();
    const std::string header = csv.substr(0, csv.find("\r\n"));
    EXPECT_EQ(header.substr(0, 19), "run_id,station,line");
    EXPECT_NE(csv.find("0123456789abcdef,,3,,2027-01-03T10:00:00Z,,85.25,"), std::string::npos)
        << csv;
    EXPECT_NE(csv.find(",\"不能写入 \"\"Channel1.nvm\"\", Since x\n\tend\","), std::string::npos)
        << csv;
}

TEST_F(RecordCommandsTest, ARunIsShownByTheStartOfItsIdAndAnUnknownOneIsNamed) {
    EXPECT_EQ(ShowRecord(*store_, "0123", false, out_, err_), kRecordsOk);
    EXPECT_NE(out_.str().find("result               failed"), std::string::npos) << out_.str();
    EXPECT_EQ(ShowRecord(*store_, "ffff", false, out_, err_), kRecordsNotDone);
    EXPECT_NE(err_.str().find("no run ffff"), std::string::npos) << err_.str();
}

TEST(RecordFilterRefusalTest, RefusesAFilterValueOfTheWrongForm) {
    const struct {
        RecordFilter filter;
        bool refused;
    } cases[] = {
        {{.since = "2027-01-03"}, false}, {{.since = "2027-01-03T14:05:00Z"}, false},
        {{.since = "yesterday"}, true},   {{.since = "2027-1-3"}, true},
        {{.result = "cut"}, false},       {{.result = "broken"}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(!FilterRefusal(c.filter).empty(), c.refused) << c.filter.since << c.filter.result;
    }
}

// The command as a script calls it: a database it cannot read is exit code 2, and nothing is
// made where there was none.
TEST(RecordsCommandTest, ADatabaseThatCannotBeReadEndsWithCodeTwo) {
    TempFolder temp;
    const std::string garbage = Utf8FromPath(temp.Path() / "garbage.sqlite");
    std::ofstream(garbage) << std::string(8192, 'g');
    const std::string missing = Utf8FromPath(temp.Path() / "missing.sqlite");
    for (const std::string& database : {garbage, missing}) {
        for (const char* command : {"list", "summary"}) {
            std::vector<std::string> words = {"records", "--database", database, command};
            std::vector<char*> argv;
            for (std::string& word : words) {
                argv.push_back(word.data());
            }
            testing::internal::CaptureStderr();
            const int code = RunRecordsCommand(static_cast<int>(argv.size()), argv.data());
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(code, kRecordsBadInput) << database << " " << command;
            EXPECT_NE(err.find(database), std::string::npos) << err;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace varnholt
