/*
 * Plays a whole upgrade against a modem over its diagnostic and AT ports: it finds the COM numbers
 * in the registry, identifies the modem, sends it into download mode, loads and starts the
 * programmer, writes the images, resets the modem and waits for its return. The order matters, as
 * each stage talks to what the one before it started: the streaming calls need the programmer that
 * was loaded and run first. The helpers share one link, whose LastError goes into the failure
 * messages, and they return void because gtest's ASSERT macros leave a function with a plain
 * return.
 */
#include "support/sim_conversation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "sim/firmware_identity.h"

namespace varnholt {

namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened gives an empty vector, not an error, so a missing image shows up
// only in the steps that use its bytes.
Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

int PortOf(Registry& registry, const std::string& service) {
    const std::string enumKey = "SYSTEM\\CurrentControlSet\\Services\\" + service + "\\Enum";
    auto count = registry.ReadDword(enumKey, "Count");
    if (!count || *count == 0) {
        return 0;
    }
    // Instances are numbered from 0, so the last one is Count - 1: with a Count of 2 the value
    // named "1" is read. The check for 0 above keeps the subtraction from wrapping.
    auto instance = registry.ReadString(enumKey, std::to_string(*count - 1));
    if (!instance) {
        return 0;
    }
    auto name = registry.ReadString(
        "SYSTEM\\CurrentControlSet\\Enum\\" + *instance + "\\Device Parameters", "PortName");
    // Drops the three letters before the number, so "COM12" gives 12, and a name of three
    // characters or fewer gives 0. What follows them must start with a number, or std::stoi
    // throws.
    return name && name->size() > 3 ? std::stoi(name->substr(3)) : 0;
}

void OpenPorts(PhoneLink& link, AtChannel& at, const DriverPorts& ports) {
    // Both ports are closed before either is opened, because this also runs after the restart,
    // when the modem may have come back under other numbers.
    link.Port().Close();
    at.Port().Close();
    ASSERT_TRUE(link.Port().Open(ports.diag, 115200, 8, 1)) << "COM" << ports.diag;
    ASSERT_TRUE(at.Port().Open(ports.at, 115200, 8, 1)) << "COM" << ports.at;
    at.SetTimeout(1000);
    at.SetTries(2);
}

void Identify(PhoneLink& link, AtChannel& at) {
    ASSERT_TRUE(link.CheckCommunication()) << link.LastError();
    BuildIdText buildId{};
    ASSERT_TRUE(link.GetExtBuildId(buildId)) << link.LastError();
    uint32_t esn = 0;
    ASSERT_TRUE(link.GetEsn(esn)) << link.LastError();
    SwVersionText version{};
    ASSERT_TRUE(link.GetSwVersion(version)) << link.LastError();
    std::string atVersion;
    ASSERT_TRUE(at.GetVersion(atVersion));
    // The version is read over both channels and must agree. The array is taken as text up to its
    // first zero byte.
    EXPECT_EQ(atVersion, std::string(version.data()));
    EXPECT_EQ(at.QueryDiag(), 6);
}

void PrepareForDownload(PhoneLink& link, AtChannel& at, const std::filesystem::path& images) {
    ASSERT_TRUE(link.SetDownMode(1)) << link.LastError();
    ASSERT_TRUE(link.SetAutorun(0)) << link.LastError();
    ASSERT_TRUE(at.SendRaw("AT+KCDRUN=E"));
    ASSERT_TRUE(at.SendRaw("AT+KCDRUN=8"));

    NvData item22{};
    uint16_t status = 0xFFFF;
    ASSERT_TRUE(link.NvRead(22, item22, status)) << link.LastError();
    // Writes back the very item just read, so the write path is exercised while the item keeps its
    // value.
    ASSERT_TRUE(link.NvWrite(22, item22, status)) << link.LastError();

    const Bytes amss = ReadFile(images / sim::image_file::kModemSoftware);
    auto offset = sim::FindVersionBlock(amss);
    ASSERT_TRUE(offset);
    std::array<uint8_t, 128> block{};
    // The check is sent the 128 bytes that start at the version block found in the modem software,
    // not the start of the file.
    std::copy_n(amss.begin() + static_cast<std::ptrdiff_t>(*offset), block.size(), block.begin());
    ASSERT_TRUE(link.DownloadCheck(block, sim::kDownloadCheckSubsystem)) << link.LastError();
}

void SwitchToDownloadMode(PhoneLink& link, Clock& clock) {
    ASSERT_TRUE(link.SendCode5C()) << link.LastError();
    ASSERT_TRUE(link.SendSpc()) << link.LastError();
    ASSERT_TRUE(link.SetOffline()) << link.LastError();
    bool ready = false;
    // Asks at most 100 times with 500 ms between, about 50 seconds in all, and stops at the first
    // ready answer without a further sleep.
    for (int poll = 0; poll < 100 && !ready; ++poll) {
        ready = link.PollReady();
        if (!ready) {
            clock.Sleep(500);
        }
    }
    ASSERT_TRUE(ready) << link.LastError();
    ASSERT_TRUE(link.SwitchToDownloader()) << link.LastError();
    clock.Sleep(2500);
    ASSERT_TRUE(link.DloadNop()) << link.LastError();
    FlashInfo info;
    ASSERT_TRUE(link.DloadGetFlashInfo(info)) << link.LastError();
}

void StartProgrammer(PhoneLink& link, Clock& clock, const std::filesystem::path& images) {
    const Bytes programmer = ReadFile(images / sim::image_file::kProgrammer);
    // Loads the programmer in pieces of at most 1017 bytes, each at the load address plus its
    // offset: 2100 bytes go as 1017, 1017 and 66. DloadGo may follow only once the last piece is
    // in place.
    for (size_t offset = 0; offset < programmer.size(); offset += 1017) {
        const auto length =
            static_cast<uint16_t>(std::min<size_t>(1017, programmer.size() - offset));
        ASSERT_TRUE(link.DloadWrite(programmer.data() + offset,
                                    static_cast<uint32_t>(sim::kProgrammerLoadAddress + offset),
                                    length))
            << link.LastError();
    }
    ASSERT_TRUE(link.DloadGo(0x0080, 0x0000)) << link.LastError();
    clock.Sleep(1000);
    ASSERT_TRUE(link.StreamHello()) << link.LastError();
    ASSERT_TRUE(link.StreamNop()) << link.LastError();
}

void StreamImage(PhoneLink& link, uint8_t type, const Bytes& header, const Bytes& image) {
    ASSERT_TRUE(
        link.StreamOpenMultiImage(type, header.data(), static_cast<uint32_t>(header.size())))
        << link.LastError();
    size_t offset = 0;
    // The body runs at least once, so an empty image still sends one write of length 0 between
    // open and close. Otherwise 2500 bytes go as 1024, 1024 and 452, with offsets counted from the
    // start of this image.
    do {
        const auto length = static_cast<uint32_t>(std::min<size_t>(1024, image.size() - offset));
        ASSERT_TRUE(link.StreamWrite(image.data() + offset, static_cast<uint32_t>(offset), length))
            << link.LastError();
        offset += length;
    } while (offset < image.size());
    ASSERT_TRUE(link.StreamClose()) << link.LastError();
}

void ProgramImages(PhoneLink& link, const std::filesystem::path& images) {
    namespace file = sim::image_file;
    Bytes erase(1024, 0);
    erase[0] = 0x61;
    // This block goes out before any image is opened, with the address 0xFFFFFFFF in place of an
    // offset into an image.
    ASSERT_TRUE(link.StreamWrite(erase.data(), 0xFFFFFFFF, 1024)) << link.LastError();
    ASSERT_TRUE(link.StreamSecurityMode()) << link.LastError();
    const Bytes table = ReadFile(images / file::kPartition);
    ASSERT_TRUE(link.StreamPartitionTable(table.data(), static_cast<uint32_t>(table.size())))
        << link.LastError();
    // Images without a header file of their own pass an empty header, which opens them with a
    // header length of 0.
    StreamImage(link, 2, {}, ReadFile(images / file::kBootHeader));
    StreamImage(link, 3, {}, ReadFile(images / file::kSecondBoot));
    StreamImage(link, 4, ReadFile(images / file::kOemBootHeader),
                ReadFile(images / file::kOemBoot));
    StreamImage(link, 5, ReadFile(images / file::kModemSoftwareHeader),
                ReadFile(images / file::kModemSoftware));
    StreamImage(link, 9, {}, ReadFile(images / file::kEfs));
}

}  // namespace

DriverPorts LookUpDriverPorts(Registry& registry, const std::string& diagService,
                              const std::string& atService) {
    return {PortOf(registry, diagService), PortOf(registry, atService)};
}

DriverPorts RunToolConversation(PhoneLink& link, AtChannel& at, Clock& clock, Registry& registry,
                                const std::filesystem::path& images) {
    DriverPorts ports = LookUpDriverPorts(registry);
    // The lambda returns void so that ASSERT can be used here, though the function around it
    // returns the ports. A failed ASSERT written directly in it skips the rest of the lambda, and
    // the ports as last looked up are still returned.
    [&] {
        OpenPorts(link, at, ports);
        Identify(link, at);
        PrepareForDownload(link, at, images);
        SwitchToDownloadMode(link, clock);
        StartProgrammer(link, clock, images);
        ProgramImages(link, images);
        ASSERT_TRUE(link.StreamReset()) << link.LastError();
        link.Port().Close();
        at.Port().Close();

        clock.Sleep(3000);
        // Cleared so that the loop really looks again: with the old diag number left in place it
        // would end before its first lookup. It then waits up to 120 times 500 ms, a minute.
        ports = {};
        for (int wait = 0; wait < 120 && ports.diag == 0; ++wait) {
            clock.Sleep(500);
            ports = LookUpDriverPorts(registry);
        }
        ASSERT_NE(ports.diag, 0) << "the modem did not come back";
        OpenPorts(link, at, ports);
        ASSERT_TRUE(link.CheckCommunication()) << link.LastError();
    }();
    return ports;
}

}  // namespace varnholt
