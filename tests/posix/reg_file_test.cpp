/*
 * Tests the registry file from both ends: WriteRegFile and FormatRegFile produce the text, and
 * PosixRegistry answers queries from the file at the same path. One test feeds the reader
 * handwritten text instead, to cover forms the writer does not produce. The fixture creates the
 * registry object before any file exists, and it sees later writes because each query goes back to
 * the file.
 */
#include "platform/posix/reg_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/posix/posix_registry.h"
#include "support/temp_folder.h"

namespace varnholt {
namespace {

constexpr char kUsbKey[] = "SYSTEM\\CurrentControlSet\\Services\\usbser\\Enum";

class RegFileTest : public testing::Test {
  protected:
    void WriteText(const std::string& text) {
        std::filesystem::create_directories(file_.parent_path());
        std::ofstream(file_, std::ios::binary) << text;
    }

    TempFolder folder_;
    std::filesystem::path file_ = folder_.Path() / "state" / "registry.reg";
    // Takes its path from file_, so it has to be declared after it.
    PosixRegistry registry_{file_};
};

TEST_F(RegFileTest, WrittenValuesReadBackWithEscapes) {
    // Picks the awkward cases: backslashes and quotes that need escaping, a key and a value
    // outside ASCII, a value with an empty name, and the largest dword.
    const RegistryContents contents{
        {kUsbKey, {{"Count", 2u}, {"0", std::string("USB\\VID_1234&PID_5678\\6&\"quoted\"")}}},
        {"SYSTEM\\Åtkomst", {{"", std::string("grön")}, {"Max", 0xFFFFFFFFu}}},
    };
    std::string reason;
    // Nothing in this test creates the state folder, so the write has to do that as well.
    ASSERT_TRUE(WriteRegFile(file_, contents, reason)) << reason;

    EXPECT_EQ(registry_.ReadDword(kUsbKey, "Count"), 2u);
    EXPECT_EQ(registry_.ReadString(kUsbKey, "0"), "USB\\VID_1234&PID_5678\\6&\"quoted\"");
    EXPECT_EQ(registry_.ReadString("SYSTEM\\Åtkomst", ""), "grön");
    EXPECT_EQ(registry_.ReadDword("SYSTEM\\Åtkomst", "Max"), 0xFFFFFFFFu);
    EXPECT_EQ(registry_.ReadString(kUsbKey, "Count"), std::nullopt) << "type mismatch";
    EXPECT_EQ(registry_.ReadDword(kUsbKey, "Missing"), std::nullopt);
    EXPECT_EQ(registry_.ReadDword("SYSTEM\\Missing", "Count"), std::nullopt);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file_.parent_path()), {}), 1)
        << "no temporary file is left behind";
}

TEST_F(RegFileTest, FormatIsWhatRegeditImports) {
    // The empty name is the key's default value and is written as a bare @, while a value really
    // named "@" is quoted. The values are given out of order and come out sorted by name, and 10
    // becomes dword:0000000a.
    const RegistryContents contents{
        {"SOFTWARE\\A",
         {{"Path", std::string("C:\\x \"y\"")}, {"@", 10u}, {"", std::string("d")}}}};
    EXPECT_EQ(FormatRegFile(contents),
              "Windows Registry Editor Version 5.00\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\n"
              "@=\"d\"\n"
              "\"@\"=dword:0000000a\n"
              "\"Path\"=\"C:\\\\x \\\"y\\\"\"\n");
}

TEST_F(RegFileTest, ReaderAcceptsWhatRegeditWritesAndSkipsTheRest) {
    // Starts with a UTF-8 byte order mark and uses CRLF line ends. The backslash after the hex
    // bytes continues that value on the next line, so "Fake" is part of "Binary" and no value of
    // its own. "TooLong" has nine hex digits where a dword has room for eight. "Other" stands
    // under two hives with different numbers, which shows which hive was read.
    WriteText(
        "\xEF\xBB\xBFREGEDIT4\r\n"
        "\r\n"
        "; a comment\r\n"
        "[HKEY_CURRENT_USER\\SYSTEM\\Ports]\r\n"
        "\"Other\"=dword:00000001\r\n"
        "[hkey_local_machine\\SYSTEM\\Ports]\r\n"
        "\"Binary\"=hex:01,02,\\\r\n"
        "  \"Fake\"=dword:00000009\r\n"
        "\"Com\" = \"COM5\"\r\n"
        "\"Number\"=DWORD:0000001F\r\n"
        "\"TooLong\"=dword:123456789\r\n"
        "\"Unterminated\"=\"abc\r\n"
        "\"Deleted\"=-\r\n"
        "\"Other\"=dword:00000002\r\n");
    EXPECT_EQ(registry_.ReadString("system\\ports", "COM"), "COM5") << "names ignore case";
    EXPECT_EQ(registry_.ReadDword("SYSTEM\\Ports", "Number"), 31u);
    EXPECT_EQ(registry_.ReadDword("SYSTEM\\Ports", "Other"), 2u) << "other hives are ignored";
    for (const char* skipped : {"Binary", "Fake", "TooLong", "Unterminated", "Deleted"}) {
        SCOPED_TRACE(skipped);
        // Asked for as both types, because a value stored with the other type would also give
        // nullopt.
        EXPECT_EQ(registry_.ReadDword("SYSTEM\\Ports", skipped), std::nullopt);
        EXPECT_EQ(registry_.ReadString("SYSTEM\\Ports", skipped), std::nullopt);
    }
}

TEST_F(RegFileTest, EveryQueryReadsTheCurrentFile) {
    EXPECT_EQ(registry_.ReadDword(kUsbKey, "Count"), std::nullopt) << "a missing file is empty";
    std::string reason;
    ASSERT_TRUE(WriteRegFile(file_, {{kUsbKey, {{"Count", 1u}}}}, reason)) << reason;
    EXPECT_EQ(registry_.ReadDword(kUsbKey, "Count"), 1u);
    ASSERT_TRUE(WriteRegFile(file_, {{kUsbKey, {{"Count", 3u}}}}, reason)) << reason;
    EXPECT_EQ(registry_.ReadDword(kUsbKey, "Count"), 3u);
}

TEST_F(RegFileTest, WriterRefusesLineBreaksAndKeepsTheOldFile) {
    std::string reason;
    ASSERT_TRUE(WriteRegFile(file_, {{kUsbKey, {{"Count", 1u}}}}, reason)) << reason;
    // A value is one line of the file, so a raw line break would split it. The write is refused
    // with a reason, and the query below still finds the Count from the first write.
    EXPECT_FALSE(WriteRegFile(file_, {{kUsbKey, {{"Name", std::string("a\nb")}}}}, reason));
    EXPECT_NE(reason.find("line break"), std::string::npos) << reason;
    EXPECT_EQ(registry_.ReadDword(kUsbKey, "Count"), 1u);
}

}  // namespace
}  // namespace varnholt
