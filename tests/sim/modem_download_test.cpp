#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "sim/byte_order.h"
#include "sim/firmware_identity.h"
#include "sim/hdlc.h"
#include "sim/modem_memory_folder.h"
#include "sim/modem_report_text.h"
#include "sim/modem_verdict.h"
#include "sim_harness.h"
#include "support/small_image_set.h"
#include "support/temp_folder.h"

namespace varnholt::sim {
namespace {

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// result rather than an error.
Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Builds the hello packet of the streaming protocol: command 0x01, the host text, two version
// bytes and one feature byte. With the default text of 32 characters that makes 36 bytes. Filling
// the whole buffer with 0x02 first is what sets the two version bytes, as nothing writes them
// later.
Bytes Hello(std::string_view host = "QCOM fast download protocol host") {
    Bytes hello(1 + host.size() + 3, 0x02);
    hello[0] = 0x01;
    std::copy(host.begin(), host.end(), hello.begin() + 1);
    hello.back() = 0x03;  // feature bits, after versions 2 and 2
    return hello;
}

// A modem taken to its boot loader, with DLOAD and streaming exchanges on its DIAG port.
class ModemDownloadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteSmallImageSet(images_.Path());
        ModemConfig config{.imageSet = images_.Path(), .restartMs = 4000};
        if (memory_) {
            config.keepMemory = [this](const ModemMemory& now) { memory_->Keep(now); };
        }
        modem_.emplace(sim_.bus.AddModem(std::move(config)));
        port_ = sim_.OpenPort(5);
        ASSERT_TRUE(port_);
        ASSERT_EQ(sim_.Exchange(*port_, EncodeFrame(Bytes{0x3A}, false)),
                  EncodeFrame(Bytes{0x3A}, false));
    }

    // The payload of every reply that arrived, each checked and unframed.
    std::vector<Bytes> Ask(const Bytes& payload) {
        // Flags are taken in pairs, one opening and one closing a frame, so this suits only
        // replies that carry both. A reply without its opening flag would shift the pairing, which
        // is why such a case is compared through Exchange instead. Bytes after the last closing
        // flag are dropped.
        Bytes raw = sim_.Exchange(*port_, EncodeFrame(payload, true));
        std::vector<Bytes> replies;
        Bytes current;
        bool open = false;
        for (uint8_t byte : raw) {
            if (byte != kFlag) {
                current.push_back(byte);
            } else if (!open) {
                open = true;
            } else {
                // A frame that does not decode becomes the single byte 0xEE instead of being left
                // out, so the number of replies stays right and the comparison fails visibly.
                replies.push_back(DecodeFrame(current).value_or(Bytes{0xEE}));
                current.clear();
                open = false;
            }
        }
        return replies;
    }
    // No reply and several replies both come back as an empty result, so a comparison with a real
    // reply fails in either case. Callers that look only at the first byte use at(0), which throws
    // on the empty result and so fails the test.
    Bytes AskOne(const Bytes& payload) {
        auto replies = Ask(payload);
        return replies.size() == 1 ? replies[0] : Bytes{};
    }

    // Waits in virtual time until the boot loader answers; a request sent before this gets no
    // reply.
    void BootDownloader() { sim_.clock.Sleep(3000); }

    // Sends the programmer in pieces of at most 1017 bytes, each with a big-endian address and
    // length. The piece at offset 1017 goes to 0x008003F9, for example. A failed assertion returns
    // from this helper only, and the calling test runs on.
    void LoadProgrammer() {
        const Bytes programmer = ReadFile(images_.Path() / image_file::kProgrammer);
        for (size_t offset = 0; offset < programmer.size(); offset += 1017) {
            const size_t length = std::min<size_t>(1017, programmer.size() - offset);
            Bytes write{0x0F};
            PutBe(write, static_cast<uint32_t>(0x00800000 + offset), 4);
            PutBe(write, static_cast<uint32_t>(length), 2);
            write.insert(write.end(), programmer.begin() + offset,
                         programmer.begin() + offset + length);
            ASSERT_EQ(AskOne(write), Bytes{0x02});
        }
        // The go request names the address where the first piece was loaded. The programmer needs
        // time to start, so the hello must not follow at once.
        ASSERT_EQ(AskOne({0x05, 0x00, 0x80, 0x00, 0x00}), Bytes{0x02});
        sim_.clock.Sleep(1000);
    }

    void WriteBlock(uint32_t offset, const Bytes& data) {
        Bytes write{0x07};
        PutLe(write, offset, 4);
        write.insert(write.end(), data.begin() + offset,
                     data.begin() + offset + std::min<size_t>(1024, data.size() - offset));
        Bytes ack{0x08};
        PutLe(ack, offset, 4);
        ASSERT_EQ(AskOne(write), ack);
    }

    void WritePartitionTable() {
        ASSERT_EQ(AskOne({0x17, 0x01}), Bytes{0x18});
        Bytes partition{0x19, 0x01};
        const Bytes table = ReadFile(images_.Path() / image_file::kPartition);
        partition.insert(partition.end(), table.begin(), table.end());
        ASSERT_EQ(AskOne(partition), (Bytes{0x1A, 0x00}));
    }

    void StreamImage(uint8_t type, std::string_view header, std::string_view image) {
        Bytes open{0x1B, type};
        if (!header.empty()) {
            const Bytes bytes = ReadFile(images_.Path() / header);
            open.insert(open.end(), bytes.begin(), bytes.end());
        }
        ASSERT_EQ(AskOne(open), (Bytes{0x1C, 0x00}));
        const Bytes data = ReadFile(images_.Path() / image);
        for (size_t offset = 0; offset < data.size(); offset += 1024) {
            WriteBlock(static_cast<uint32_t>(offset), data);
        }
        ASSERT_EQ(AskOne({0x15}), Bytes{0x16});
    }

    TempFolder images_;
    // Where the modem keeps its memory, for tests that cut its power.
    std::optional<ModemMemoryFolder> memory_;
    SimHarness sim_;
    std::optional<ModemBus::Modem> modem_;
    std::unique_ptr<SerialDevice> port_;
};

TEST_F(ModemDownloadTest, BootLoaderAnswersOnlyOnceStarted) {
    EXPECT_FALSE(sim_.OpenPort(6));  // the AT port is gone
    EXPECT_TRUE(Ask({0x06}).empty());
    BootDownloader();
    EXPECT_EQ(AskOne({0x06}), Bytes{0x02});
    EXPECT_EQ(AskOne({0x07}), (Bytes{0x08, 0x06, 0x02, 0x00, 0x04, 0x00, 0x00, 0x00, 0x05, 0x02}));
}

TEST_F(ModemDownloadTest, BootLoaderRefusesWhatItCannotDo) {
    BootDownloader();
    // Well formed apart from its address: it lies outside the area at 0x00800000 where the
    // programmer is loaded.
    Bytes badAddress{0x0F};
    PutBe(badAddress, 0x00100000, 4);
    PutBe(badAddress, 1, 2);
    badAddress.push_back(0xAA);
    // Announces five data bytes but carries one.
    Bytes badLength{0x0F};
    PutBe(badLength, 0x00800000, 4);
    PutBe(badLength, 5, 2);
    badLength.push_back(0xAA);
    const std::pair<Bytes, uint16_t> cases[] = {
        {{0x05, 0x00, 0x80, 0x00, 0x00}, 7},  // go with no programmer in RAM
        {{0x05, 0x00, 0x81, 0x00, 0x00}, 2},  // go elsewhere
        {badAddress, 2},
        {badLength, 3},
        {{0x0F, 0x00}, 4},
        {{0x44}, 6},
    };
    // A refusal is 0x03 followed by the reason as two bytes, high byte first, so the go without a
    // programmer gives 03 00 07. No case loads anything, which keeps that first reason valid.
    for (const auto& [request, reason] : cases) {
        EXPECT_EQ(AskOne(request), (Bytes{0x03, 0x00, static_cast<uint8_t>(reason)}));
    }
    // A frame with a wrong FCS.
    EXPECT_EQ(sim_.Exchange(*port_, {0x7E, 0x06, 0x4E, 0x96, 0x7E}),
              EncodeFrame(Bytes{0x03, 0x00, 0x01}, true));
    // None of the refusals moves the modem out of its boot loader.
    EXPECT_EQ(modem_->Report().phase, ModemPhase::Downloader);
}

TEST_F(ModemDownloadTest, ProgrammerKeepsTheProtocolOrder) {
    BootDownloader();
    LoadProgrammer();
    // A streaming error is 0x0D followed by the code in four bytes, low byte first.
    const Bytes outOfSequence{0x0D, 15, 0, 0, 0};
    EXPECT_EQ(AskOne({0x17, 0x01}), outOfSequence);
    // A host text that differs in its last letter is refused, and the correct hello is still
    // accepted afterwards.
    EXPECT_EQ(AskOne(Hello("QCOM fast download protocol hosx")), (Bytes{0x0D, 5, 0, 0, 0}));
    ASSERT_EQ(AskOne(Hello()).at(0), 0x02);
    EXPECT_EQ(AskOne({0x09, 0x11}), (Bytes{0x0A, 0x11}));
    EXPECT_EQ(AskOne({0x07, 0, 0, 0, 0, 0xAB}), outOfSequence);  // no image open
    EXPECT_EQ(AskOne({0x1B, 0x02}), outOfSequence);              // no partition table yet
    EXPECT_EQ(AskOne({0x15}), outOfSequence);
    // From here the required order is followed: security mode first, then the partition table, and
    // only then can an open request get as far as having its image type and header checked.
    EXPECT_EQ(AskOne({0x17, 0x01}), Bytes{0x18});
    EXPECT_EQ(AskOne({0x19, 0x01, 0xAA}), (Bytes{0x1A, 0x00}));
    EXPECT_EQ(AskOne({0x1B, 0x05}), (Bytes{0x0D, 4, 0, 0, 0}));  // amss needs its header
    EXPECT_EQ(AskOne({0x1B, 0x06}), (Bytes{0x0D, 5, 0, 0, 0}));  // no such image type
    EXPECT_EQ(AskOne({0x33}), (Bytes{0x0D, 5, 0, 0, 0}));
}

TEST_F(ModemDownloadTest, FlashesTheImageSetAndRestartsIntoIt) {
    BootDownloader();
    LoadProgrammer();
    ASSERT_EQ(AskOne(Hello()).at(0), 0x02);

    Bytes erase{0x07, 0xFF, 0xFF, 0xFF, 0xFF, 0x61};
    erase.resize(5 + 1024, 0);
    EXPECT_EQ(AskOne(erase), (Bytes{0x08, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(modem_->Report().nvNow.Items().empty());

    WritePartitionTable();
    StreamImage(2, {}, image_file::kBootHeader);
    StreamImage(3, {}, image_file::kSecondBoot);
    StreamImage(4, image_file::kOemBootHeader, image_file::kOemBoot);
    StreamImage(5, image_file::kModemSoftwareHeader, image_file::kModemSoftware);
    StreamImage(9, {}, image_file::kEfs);

    auto report = modem_->Report();
    EXPECT_EQ(report.flashed.size(), 9u);
    for (const auto& [file, image] : report.flashed) {
        EXPECT_TRUE(image.closed) << file;
        EXPECT_EQ(image.matchesFile, true) << file;
    }

    EXPECT_EQ(AskOne({0x0B}), Bytes{0x0C});
    sim_.clock.Sleep(500);
    EXPECT_EQ(modem_->Report().phase, ModemPhase::Gone);
    sim_.clock.Sleep(4000);
    report = modem_->Report();
    EXPECT_EQ(report.phase, ModemPhase::Normal);
    EXPECT_EQ(report.firmware.version, SmallImageSet{}.version);
    EXPECT_EQ(report.firmware.buildId, SmallImageSet{}.buildId);
}

// The modem's memory kept in a folder, and the same modem powered on again from it.
class ModemPowerCutTest : public ModemDownloadTest {
  protected:
    void SetUp() override {
        memory_.emplace(folder_.Path() / "modem");
        ModemDownloadTest::SetUp();
    }

    // The modem as it comes up from its folder on a bus of its own; the cut one stays as it was.
    ModemReport PowerOn() {
        std::optional<ModemMemory> kept = ModemMemoryFolder(memory_->Path()).Load();
        EXPECT_TRUE(kept);
        if (!kept) {
            return {};
        }
        const StartIn mode = PowerOnMode(*kept);
        powered_.emplace();
        return powered_->bus
            .AddModem({.imageSet = images_.Path(), .startIn = mode, .memory = std::move(kept)})
            .Report();
    }

    TempFolder folder_;
    std::optional<SimHarness> powered_;
};

TEST_F(ModemPowerCutTest, CutMidFlashComesBackInDownloadModeWithWhatTheFlashTook) {
    BootDownloader();
    LoadProgrammer();
    ASSERT_EQ(AskOne(Hello()).at(0), 0x02);
    Bytes erase{0x07, 0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(AskOne(erase), (Bytes{0x08, 0xFF, 0xFF, 0xFF, 0xFF}));
    WritePartitionTable();
    StreamImage(2, {}, image_file::kBootHeader);
    StreamImage(3, {}, image_file::kSecondBoot);
    const Bytes header = ReadFile(images_.Path() / image_file::kOemBootHeader);
    Bytes open{0x1B, 0x04};
    open.insert(open.end(), header.begin(), header.end());
    ASSERT_EQ(AskOne(open), (Bytes{0x1C, 0x00}));
    const Bytes oemsbl = ReadFile(images_.Path() / image_file::kOemBoot);
    ASSERT_GT(oemsbl.size(), 2048u);
    WriteBlock(0, oemsbl);
    WriteBlock(2048, oemsbl);

    const ModemReport report = PowerOn();
    EXPECT_EQ(report.phase, ModemPhase::Downloader);
    EXPECT_FALSE(report.atPresent);
    EXPECT_EQ(report.firmware.buildId, modem_->Report().firmware.buildId) << "the old firmware";
    EXPECT_TRUE(report.nvNow.Items().empty()) << "the file system stays erased";
    EXPECT_EQ(report.nvBefore, modem_->Report().nvBefore);
    for (std::string_view file : {image_file::kBootHeader, image_file::kSecondBoot}) {
        const FlashedImage& image = report.flashed.at(std::string(file));
        EXPECT_TRUE(image.closed && image.matchesFile == true) << file;
    }
    const FlashedImage& cut = report.flashed.at(std::string(image_file::kOemBoot));
    EXPECT_FALSE(cut.closed);
    EXPECT_EQ(cut.size, oemsbl.size());
    EXPECT_EQ(cut.unwritten, 1024u);
}

TEST_F(ModemPowerCutTest, CutAfterEveryImageBootsTheNewFirmwareWithItsItems) {
    const ModemReport factory = PowerOn();
    EXPECT_EQ(factory.phase, ModemPhase::Normal);
    EXPECT_EQ(factory.nvNow, modem_->Report().nvNow);

    BootDownloader();
    LoadProgrammer();
    ASSERT_EQ(AskOne(Hello()).at(0), 0x02);
    WritePartitionTable();
    StreamImage(2, {}, image_file::kBootHeader);
    StreamImage(3, {}, image_file::kSecondBoot);
    StreamImage(4, image_file::kOemBootHeader, image_file::kOemBoot);
    StreamImage(5, image_file::kModemSoftwareHeader, image_file::kModemSoftware);
    EXPECT_EQ(PowerOn().phase, ModemPhase::Downloader) << "the file system image is missing";
    StreamImage(9, {}, image_file::kEfs);

    const ModemReport report = PowerOn();
    EXPECT_EQ(report.phase, ModemPhase::Normal);
    EXPECT_EQ(report.firmware.buildId, SmallImageSet{}.buildId);
    EXPECT_EQ(report.nvNow, modem_->Report().nvNow);
    EXPECT_EQ(report.restarts, modem_->Report().restarts);
    EXPECT_EQ(report.flashed.size(), 9u);
}

// A memory that is not what the simulator wrote is refused, naming the file, never taken for a
// factory-fresh modem or read outside its folder.
TEST(ModemMemoryFolderTest, RefusesADamagedMemory) {
    const std::pair<const char*, const char*> cases[] = {
        {"varnholt-sim modem memory 2\n", "memory.txt is damaged (line 1"},
        {"varnholt-sim modem memory 1\nrestarts many\n", "line 2: \"many\" is no number"},
        {"varnholt-sim modem memory 1\nflash half\n", "line 2: the flash is neither"},
        {"varnholt-sim modem memory 1\nimage ../escape closed 0\n", "line 2: not an image"},
        {"varnholt-sim modem memory 1\nimage amss.mbn closed 0\n", "amss.mbn is damaged (missing)"},
        {"varnholt-sim modem memory 1\nopen 5 9-3\n", "line 2: \"9-3\" is no range"},
        {"varnholt-sim modem memory 1\nwarranty void\n", "\"warranty\" is nothing a modem"},
        {"varnholt-sim modem memory 1\n", "nv is damaged (missing)"},
    };
    for (const auto& [text, problem] : cases) {
        TempFolder folder;
        // Binary, as the simulator writes it: no line end turned into CR LF on Windows.
        std::ofstream(folder.Path() / "memory.txt", std::ios::binary) << text;
        try {
            ModemMemoryFolder(folder.Path()).Load();
            ADD_FAILURE() << "taken: " << text;
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(problem), std::string::npos) << error.what();
        }
    }
    TempFolder empty;
    EXPECT_FALSE(ModemMemoryFolder(empty.Path() / "none").Load()) << "no modem kept yet";
}

TEST_F(ModemDownloadTest, ReportsAnImageThatDiffersFromItsFile) {
    BootDownloader();
    LoadProgrammer();
    ASSERT_EQ(AskOne(Hello()).at(0), 0x02);
    ASSERT_EQ(AskOne({0x17, 0x01}), Bytes{0x18});
    // A table of one zero byte gets the same successful reply as a real one, so the mismatch shows
    // only in the report.
    ASSERT_EQ(AskOne({0x19, 0x01, 0x00}), (Bytes{0x1A, 0x00}));
    EXPECT_EQ(modem_->Report().flashed.at(std::string(image_file::kPartition)).matchesFile, false);
}

// Flash that no write reached holds zeros, which a file with zeros there would match: the gap is
// flagged all the same, in the report and in the verdict.
TEST_F(ModemDownloadTest, AnImageWithAGapDiffersFromItsFile) {
    // Three blocks of 1024 bytes, the middle one all zeros, replace the EFS file of the set. The
    // temporary stream closes at the end of its statement, so the file is complete before the
    // download begins.
    Bytes efs(3 * 1024, 0x5A);
    std::fill(efs.begin() + 1024, efs.begin() + 2048, 0);
    std::ofstream(images_.Path() / image_file::kEfs, std::ios::binary)
        .write(reinterpret_cast<const char*>(efs.data()), static_cast<std::streamsize>(efs.size()));
    BootDownloader();
    LoadProgrammer();
    ASSERT_EQ(AskOne(Hello()).at(0), 0x02);
    ASSERT_EQ(AskOne({0x17, 0x01}), Bytes{0x18});
    ASSERT_EQ(AskOne({0x19, 0x01, 0x00}), (Bytes{0x1A, 0x00}));
    ASSERT_EQ(AskOne({0x1B, 0x09}), (Bytes{0x1C, 0x00}));
    // Leaves out offset 1024, the zero block. The close is accepted all the same.
    for (uint32_t offset : {0u, 2048u}) {
        Bytes write{0x07};
        PutLe(write, offset, 4);
        write.insert(write.end(), efs.begin() + offset, efs.begin() + offset + 1024);
        ASSERT_EQ(AskOne(write).at(0), 0x08);
    }
    ASSERT_EQ(AskOne({0x15}), Bytes{0x16});

    const ModemReport report = modem_->Report();
    const FlashedImage& image = report.flashed.at(std::string(image_file::kEfs));
    // The byte comparison alone passes, because the unwritten block reads as the zeros that the
    // file holds there. The count of 1024 unwritten bytes is what turns the texts below into a
    // difference.
    EXPECT_EQ(image.matchesFile, true);
    EXPECT_EQ(image.unwritten, 1024u);
    EXPECT_NE(FormatReport(report).find("flashed efs.mbn 3072 closed differs unwritten 1024\n"),
              std::string::npos);
    EXPECT_NE(DescribeVerdict(report).find(
                  "efs.mbn: 3072 bytes flashed, DIFFERS from its file (1024 bytes never written)"),
              std::string::npos);
}

TEST_F(ModemDownloadTest, StreamFaultsReachTheHost) {
    BootDownloader();
    LoadProgrammer();
    modem_->AddFault(
        {.kind = RequestKind::StreamHello, .action = FaultAction::StreamError, .value = 10});
    modem_->AddFault({.kind = RequestKind::StreamNop, .action = FaultAction::NoOpeningFlag});
    // The fault's value 10 comes back as the error code. It strikes once, so the second hello
    // succeeds.
    EXPECT_EQ(AskOne(Hello()), (Bytes{0x0D, 10, 0, 0, 0}));
    ASSERT_EQ(AskOne(Hello()).at(0), 0x02);
    Bytes withoutOpeningFlag = EncodeFrame(Bytes{0x0A, 0x11}, true);
    withoutOpeningFlag.erase(withoutOpeningFlag.begin());
    EXPECT_EQ(sim_.Exchange(*port_, EncodeFrame(Bytes{0x09, 0x11}, true)), withoutOpeningFlag);
}

}  // namespace
}  // namespace varnholt::sim
