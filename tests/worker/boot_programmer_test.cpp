#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "line_bench.h"
#include "platform/utf8_path.h"
#include "support/temp_folder.h"
#include "worker/boot_programmer_load.h"
#include "worker/modem_control.h"

namespace varnholt {
namespace {

using sim::FaultAction;
using sim::RequestKind;

// A modem in download mode and a flash programmer file of the given size on line 0.
struct InDownloadMode {
    // A constructor cannot use ASSERT, so a failed step is reported but the test body still runs.
    explicit InDownloadMode(size_t programmerSize, sim::ModemConfig config = {})
        : modem(lab.Plug(config)) {
        PlaceProgrammer(lab.Line(), folder.Path(), programmerSize);
        EXPECT_TRUE(OpenDiagPort(lab.Line(), 5));
        EXPECT_TRUE(SwitchToDownloadMode(lab.Line()));
    }

    // Lists the writes in the order seen; a block that is sent again appears again.
    std::vector<uint32_t> WriteAddresses() {
        std::vector<uint32_t> addresses;
        for (const sim::SeenRequest& write : Seen(modem, RequestKind::DloadWrite)) {
            addresses.push_back(write.argument);
        }
        return addresses;
    }

    TempFolder folder;
    LineBench lab;
    sim::ModemBus::Modem modem;
};

struct LoadCase {
    std::string name;
    size_t size;
    std::vector<uint32_t> addresses;
    friend void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }
};

class LoadBootProgrammerTest : public testing::TestWithParam<LoadCase> {};

// 1017 is 0x3F9, so a second block starts at 0x008003F9. 2034 bytes fill two blocks with no empty
// third, 1018 leave one byte for the second, and an empty file still causes one write.
TEST_P(LoadBootProgrammerTest, WritesBlocksOfAtMost1017BytesAtConsecutiveAddresses) {
    const LoadCase& c = GetParam();
    InDownloadMode setup(c.size);
    EXPECT_TRUE(LoadBootProgrammer(setup.lab.Line()));
    EXPECT_EQ(setup.WriteAddresses(), c.addresses);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LoadBootProgrammerTest,
                         testing::Values(LoadCase{"TwoFullBlocks", 2034, {0x00800000, 0x008003F9}},
                                         LoadCase{"OneByteMore", 1018, {0x00800000, 0x008003F9}},
                                         LoadCase{"ExactlyOneBlock", 1017, {0x00800000}},
                                         LoadCase{"EmptyFileStillWrites", 0, {0x00800000}}),
                         [](const testing::TestParamInfo<LoadCase>& info) {
                             return info.param.name;
                         });

TEST(LoadBootProgrammer, AMissingFileSendsNothingAndNamesTheLine) {
    InDownloadMode setup(10);
    // The path changes after the setup, so the modem is ready and only the file is missing. The
    // expected message counts lines from 1 and says armprg.bin whatever the path holds.
    std::strcpy(setup.lab.Line().Record().flashProgrammerPath,
                Utf8FromPath(setup.folder.Path() / "missing.bin").c_str());
    EXPECT_FALSE(LoadBootProgrammer(setup.lab.Line()));
    EXPECT_EQ(setup.lab.Line().Link().LastError(), "Line1 :\tOpen armprg.bin fail!");
    EXPECT_TRUE(setup.WriteAddresses().empty());
}

TEST(LoadBootProgrammer, ARefusedBlockStopsTheLoad) {
    sim::ModemConfig config;
    // The first write passes and the fault applies from the second one on; with times at 0 it does
    // not wear off during the repeats.
    config.faults.push_back({.kind = RequestKind::DloadWrite,
                             .first = 2,
                             .times = 0,
                             .action = FaultAction::Nak,
                             .value = 2});
    InDownloadMode setup(3000, config);
    EXPECT_FALSE(LoadBootProgrammer(setup.lab.Line()));
    EXPECT_EQ(setup.lab.Line().Link().LastError(),
              "Write a Block of Data to Memory Failed, Since destination address is invalid");
    // The refused block is sent three times in all. The third block of the 3000 bytes, which would
    // start at 0x008007F2, is never sent.
    EXPECT_EQ(setup.WriteAddresses(),
              (std::vector<uint32_t>{0x00800000, 0x008003F9, 0x008003F9, 0x008003F9}));
}

// Only the reply to the go is lost, so the programmer runs and answers the hello; a no-operation
// request follows it.
TEST(StartBootProgrammer, AGoThatIsNeverAcknowledgedStillLeadsToTheHello) {
    sim::ModemConfig config;
    config.faults.push_back(Always(RequestKind::DloadGo, FaultAction::DropReply));
    InDownloadMode setup(2034, config);
    ASSERT_TRUE(LoadBootProgrammer(setup.lab.Line()));

    EXPECT_TRUE(StartBootProgrammer(setup.lab.Line()));
    EXPECT_FALSE(Seen(setup.modem, RequestKind::StreamHello).empty());
    EXPECT_FALSE(Seen(setup.modem, RequestKind::StreamNop).empty());
}

TEST(StartBootProgrammer, FailsWhenTheProgrammerNeverAnswersTheHello) {
    sim::ModemConfig config;
    config.faults.push_back(Always(RequestKind::StreamHello, FaultAction::Silence));
    InDownloadMode setup(2034, config);
    ASSERT_TRUE(LoadBootProgrammer(setup.lab.Line()));

    EXPECT_FALSE(StartBootProgrammer(setup.lab.Line()));
    // 3 tries of 3 attempts after the 2,000 ms that follow the go (in fast pacing asking too).
    const uint64_t waited = Seen(setup.modem, RequestKind::DloadGo).back().time + 2000;
    EXPECT_EQ(SeenFrom(setup.modem, RequestKind::StreamHello, waited).size(), 9u);
    EXPECT_TRUE(Seen(setup.modem, RequestKind::StreamNop).empty());
}

}  // namespace
}  // namespace varnholt
