/*
 * Checks how a document fills its line records and how it stores and loads them. NewDocument takes
 * the program's folder and the NV backup folder, writes the default paths and ports, and returns
 * an empty text or the reason it could not. Store and Load carry the records as bytes; the phone
 * state and phone text are kept apart from the record, so a load leaves them alone.
 */
#include "ui/varnholt_doc.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/memory_registry.h"
#include "platform/utf8_path.h"
#include "platform/virtual_clock.h"
#include "support/scripted_device.h"

namespace varnholt {
namespace {

class DocTest : public testing::Test {
  protected:
    // Members are built in the order they stand here: peer_ needs clock_, devices_ needs peer_,
    // and doc_ takes clock_, registry_ and devices_, so doc_ has to come after them.
    VirtualClock clock_;
    std::shared_ptr<ScriptedPeer> peer_ = std::make_shared<ScriptedPeer>(clock_);
    ScriptedDeviceFactory devices_{peer_};
    MemoryRegistry registry_;
    CVarnholtDoc doc_{clock_, registry_, devices_, ServiceCode()};
};

TEST_F(DocTest, NewDocumentGivesLineZeroComOneAndTheOthersNoPort) {
    const std::string folder = JoinPath("C:", "Tools") + "\\";
    ASSERT_EQ(doc_.NewDocument(folder, folder), "");

    EXPECT_EQ(doc_.Line(0).DiagPort(), 1);
    EXPECT_EQ(doc_.Line(0).GetPhoneState(), PhoneState::NoPhone);
    EXPECT_EQ(doc_.Line(0).PhoneText(), "No Phone");
    for (int line = 1; line < kLineCount; ++line) {
        EXPECT_EQ(doc_.Line(line).DiagPort(), 0);
        EXPECT_EQ(doc_.Line(line).GetPhoneState(), PhoneState::NoDiagPort);
        EXPECT_EQ(doc_.Line(line).PhoneText(), "NULL");
    }
    for (int line = 0; line < kLineCount; ++line) {
        const LineRecord& record = doc_.Line(line).Record();
        EXPECT_EQ(record.baudRate, 115200);
        EXPECT_EQ(RecordText(record.flashProgrammerPath), folder + "armprg.bin");
        EXPECT_EQ(RecordText(record.nvDirectory), folder);
        EXPECT_EQ(doc_.Line(line).Operation(), LineOperation::Upgrade);
    }
    // The folder text ends with its separator, so the join doubles it, which file systems accept.
    EXPECT_EQ(RecordText(doc_.Line(0).Record().nvBackupFilePath), JoinPath(folder, "Channel1.nvm"));
    // The file names count from one, so index 7 gets Channel8.nvm.
    EXPECT_EQ(RecordText(doc_.Line(7).Record().nvBackupFilePath), JoinPath(folder, "Channel8.nvm"));
    EXPECT_EQ(doc_.RestoreMode(), NvRestoreMode::RfAndImei);
    EXPECT_TRUE(doc_.ReplugEnabled());
}

TEST_F(DocTest, NewDocumentNamesTheFolderTooLongForTheRecord) {
    // 256 characters with the slash, and the backup path still has to add Channel1.nvm to them.
    const std::string nvFolder = std::string(255, 'n') + "/";
    EXPECT_EQ(doc_.NewDocument("/short/", nvFolder),
              "the NV backup folder " + nvFolder + " is too long for the paths of a line record");
    // The refusal leaves no cut-off folder text behind in nvDirectory.
    EXPECT_STREQ(doc_.Line(0).Record().nvDirectory, "");
    // 251 characters with the slash; the 10 of armprg.bin would bring the programmer's path to
    // 261.
    EXPECT_EQ(doc_.NewDocument(std::string(250, 'p') + "/", "/short/"),
              "the program's folder " + std::string(250, 'p') +
                  "/ is too long for the paths of a "
                  "line record");
}

TEST_F(DocTest, StoreThenLoadRestoresTheRecordsAndLeavesTheRunTimeState) {
    ASSERT_EQ(doc_.NewDocument("/opt/varnholt/", "/home/op/.local/share/varnholt/"), "");
    doc_.Line(3).SetDataPort(17);
    const std::vector<uint8_t> file = doc_.Store();
    ASSERT_EQ(file.size(), 37152u);

    CVarnholtDoc other(clock_, registry_, devices_, ServiceCode());
    // Set before the load, on a line the first document gave no phone, so the check at the end can
    // tell that Load did not reset it.
    other.Line(2).SetPhone(PhoneState::Answered, "M6246-B10");
    ASSERT_EQ(other.Load(file), "");
    for (int line = 0; line < kLineCount; ++line) {
        EXPECT_EQ(
            std::memcmp(&other.Line(line).Record(), &doc_.Line(line).Record(), sizeof(LineRecord)),
            0);
    }
    // The 17 went in through SetDataPort, so this also shows that the setter writes to the record
    // that Store saves.
    EXPECT_EQ(other.Line(3).DataPort(), 17);
    EXPECT_EQ(other.Line(2).PhoneText(), "M6246-B10");
}

}  // namespace
}  // namespace varnholt
