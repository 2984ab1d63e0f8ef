// Every request as it goes on the wire, pinned byte for byte.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

#include "link/link_fixture.h"

namespace varnholt {
namespace {

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

Bytes Repeated(uint8_t byte, size_t count) {
    return Bytes(count, byte);
}

// Each case calls one request through send and holds the complete bytes of its first write, FCS
// and closing flag included. The FCS bytes are written out, not computed, so an error in the
// link's own calculation cannot hide in the expectation.
struct FrameCase {
    const char* name;
    std::function<void(PhoneLink&)> send;
    Bytes frame;
    // What the link clears along with the write. A streaming write overrides the default with
    // OutputOnly, since replies to earlier blocks may still be waiting in the input.
    SerialDevice::Purge purge = SerialDevice::Purge::InputAndOutput;
};

// GoogleTest finds this through the argument's namespace and prints the name in place of the
// object's raw bytes.
void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.name;
}

class RequestFrameTest : public LinkTest, public testing::WithParamInterface<FrameCase> {};

// No answer is scripted, so a request that waits for one runs into its time-outs and may be sent
// again. The return value is ignored and just the first write is compared.
TEST_P(RequestFrameTest, GoesOnTheWireAsPinned) {
    // SendSpc takes its digits from here; they show up in its frame as 0x31 to 0x36.
    link_.SetServiceCode(*ServiceCode::Parse("123456"));
    GetParam().send(link_);
    auto writes = peer_->Writes();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes[0].bytes, GetParam().frame);
    EXPECT_EQ(writes[0].purge, GetParam().purge);
}

const NvData kZeroNv{};
NvData Filled(uint8_t byte) {
    NvData data;
    data.fill(byte);
    return data;
}
// DloadWrite's frame carries this size as the big-endian length 0x03 0xF9.
const uint8_t kBlock[1017] = {};
// Filled by a lambda, because an initializer list would have to spell out all 1024 bytes.
const std::array<uint8_t, 1024> kFlagBytes = [] {
    std::array<uint8_t, 1024> data;
    data.fill(0x7E);
    return data;
}();
// Stuffing sends 0x7D and then the byte with bit 0x20 flipped, so a flag 0x7E becomes 0x7D 0x5E.
// The fully stuffed write has 4 address bytes and 1024 data bytes, all flags, which makes 2 × 1028
// = 2056 bytes between its command and its FCS.
Bytes EscapedFlags(size_t count) {
    Bytes escaped;
    for (size_t i = 0; i < count; ++i) {
        escaped.insert(escaped.end(), {0x7D, 0x5E});
    }
    return escaped;
}

// The lambda at the end turns each name into the test's suffix, so names must be unique and hold
// just letters, digits or underscores. Stuffing covers the FCS as well as the payload:
// DloadGo(0x0055, 0x0000) has the FCS bytes 0x7D 0x53, which go out as 0x7D 0x5D 0x53.
INSTANTIATE_TEST_SUITE_P(
    Requests, RequestFrameTest,
    testing::Values(
        // DIAG: no opening flag.
        FrameCase{"GetEsn",
                  [](PhoneLink& l) {
                      // The FCS goes out low byte first: 0xE1F1 over the single byte 0x01 appears
                      // as 0xF1 0xE1.
                      uint32_t esn;
                      l.GetEsn(esn);
                  },
                  {0x01, 0xF1, 0xE1, 0x7E}},
        FrameCase{"SetOffline",
                  [](PhoneLink& l) { l.SetOffline(); },
                  {0x29, 0x01, 0x00, 0x31, 0x40, 0x7E}},
        FrameCase{"ResetPhone",
                  [](PhoneLink& l) { l.ResetPhone(); },
                  {0x29, 0x02, 0x00, 0x59, 0x6A, 0x7E}},
        FrameCase{
            "SetOnline", [](PhoneLink& l) { l.SetOnline(); }, {0x29, 0x04, 0x00, 0x89, 0x3E, 0x7E}},
        FrameCase{"GetSwVersion",
                  [](PhoneLink& l) {
                      SwVersionText v;
                      l.GetSwVersion(v);
                  },
                  {0x38, 0xB3, 0x4D, 0x7E}},
        FrameCase{"GetExtBuildId",
                  [](PhoneLink& l) {
                      BuildIdText b;
                      l.GetExtBuildId(b);
                  },
                  {0x7C, 0x93, 0x49, 0x7E}},
        FrameCase{"SwitchToDownloader",
                  [](PhoneLink& l) { l.SwitchToDownloader(); },
                  {0x3A, 0xA1, 0x6E, 0x7E}},
        FrameCase{"SendCode5C",
                  [](PhoneLink& l) { l.SendCode5C(); },
                  {0x5C, 0x01, 0x00, 0xC2, 0x01, 0x00, 0xA4, 0x2B, 0x7E}},
        FrameCase{"SendSpc",
                  [](PhoneLink& l) { l.SendSpc(); },
                  {0x41, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x5E, 0xC5, 0x7E}},
        FrameCase{"PollReady",
                  [](PhoneLink& l) { l.PollReady(); },
                  {0x4B, 0x04, 0x0E, 0x00, 0x0D, 0xD3, 0x7E}},
        FrameCase{"NvRead",
                  [](PhoneLink& l) {
                      // After 0x26 come the number 0x0102, low byte first, 128 data bytes and 2
                      // status bytes; a read request sends data and status as zeros.
                      NvData d{};
                      uint16_t s;
                      l.NvRead(0x0102, d, s);
                  },
                  Concat({{0x26, 0x02, 0x01}, Repeated(0x00, 130), {0xC4, 0x1E, 0x7E}})},
        FrameCase{
            "NvWrite",
            [](PhoneLink& l) {
                // Same layout as the read: the data fill the 128 bytes, and the two status bytes
                // after them are zero.
                uint16_t s;
                l.NvWrite(0x0102, Filled(0x11), s);
            },
            Concat({{0x27, 0x02, 0x01}, Repeated(0x11, 128), {0x00, 0x00, 0x74, 0x00, 0x7E}})},
        // DLOAD: flags at both ends, big-endian fields.
        FrameCase{"DloadNop", [](PhoneLink& l) { l.DloadNop(); }, {0x7E, 0x06, 0x4E, 0x95, 0x7E}},
        FrameCase{"DloadGo",
                  [](PhoneLink& l) { l.DloadGo(0x0080, 0x0000); },
                  {0x7E, 0x05, 0x00, 0x80, 0x00, 0x00, 0xCF, 0xE5, 0x7E}},
        FrameCase{"PayloadStuffing",
                  [](PhoneLink& l) { l.DloadGo(0x7E7D, 0x0000); },
                  {0x7E, 0x05, 0x7D, 0x5E, 0x7D, 0x5D, 0x00, 0x00, 0x83, 0x62, 0x7E}},
        FrameCase{"EscapeInsideFcs",
                  [](PhoneLink& l) { l.DloadGo(0x0055, 0x0000); },
                  {0x7E, 0x05, 0x00, 0x55, 0x00, 0x00, 0x7D, 0x5D, 0x53, 0x7E}},
        FrameCase{"FlagInsideFcs",
                  [](PhoneLink& l) { l.DloadGo(0x00CF, 0x0000); },
                  {0x7E, 0x05, 0x00, 0xCF, 0x00, 0x00, 0x7D, 0x5E, 0xA9, 0x7E}},
        FrameCase{"DloadWrite", [](PhoneLink& l) { l.DloadWrite(kBlock, 0x00800000, 1017); },
                  Concat({{0x7E, 0x0F, 0x00, 0x80, 0x00, 0x00, 0x03, 0xF9},
                          Repeated(0x00, 1017),
                          {0xBB, 0x08, 0x7E}})},
        FrameCase{
            "DloadReset", [](PhoneLink& l) { l.DloadReset(); }, {0x7E, 0x0A, 0x22, 0x5F, 0x7E}},
        FrameCase{"DloadGetFlashInfo",
                  [](PhoneLink& l) {
                      FlashInfo f;
                      l.DloadGetFlashInfo(f);
                  },
                  {0x7E, 0x07, 0xC7, 0x84, 0x7E}},
        // Streaming: flags at both ends, little-endian fields.
        FrameCase{"StreamHello",
                  [](PhoneLink& l) { l.StreamHello(); },
                  {0x7E, 0x01, 'Q', 'C', 'O', 'M', ' ',  'f',  'a',  's',  't',  ' ', 'd', 'o',
                   'w',  'n',  'l', 'o', 'a', 'd', ' ',  'p',  'r',  'o',  't',  'o', 'c', 'o',
                   'l',  ' ',  'h', 'o', 's', 't', 0x02, 0x02, 0x03, 0x98, 0xDE, 0x7E}},
        FrameCase{
            "StreamNop", [](PhoneLink& l) { l.StreamNop(); }, {0x7E, 0x09, 0x11, 0x57, 0xD9, 0x7E}},
        FrameCase{"StreamSecurityMode",
                  [](PhoneLink& l) { l.StreamSecurityMode(); },
                  {0x7E, 0x17, 0x01, 0x57, 0xC6, 0x7E}},
        FrameCase{"StreamPartitionTable",
                  [](PhoneLink& l) {
                      // The flag at the end of the table is escaped, so three data bytes take four
                      // on the wire. No length goes with them.
                      const uint8_t table[] = {0xAA, 0xBB, 0x7E};
                      l.StreamPartitionTable(table, sizeof table);
                  },
                  {0x7E, 0x19, 0x01, 0xAA, 0xBB, 0x7D, 0x5E, 0x7A, 0x0E, 0x7E}},
        FrameCase{"OpenImageWithoutHeader",
                  [](PhoneLink& l) {
                      // The header is passed in but left out of the frame, because type 2 carries
                      // none; the same three bytes do go out for type 5.
                      const uint8_t header[] = {1, 2, 3};
                      l.StreamOpenMultiImage(2, header, sizeof header);
                  },
                  {0x7E, 0x1B, 0x02, 0x6C, 0x5D, 0x7E}},
        FrameCase{"OpenImageWithHeader",
                  [](PhoneLink& l) {
                      const uint8_t header[] = {1, 2, 3};
                      l.StreamOpenMultiImage(5, header, sizeof header);
                  },
                  {0x7E, 0x1B, 0x05, 0x01, 0x02, 0x03, 0x7B, 0x09, 0x7E}},
        FrameCase{"StreamWrite",
                  [](PhoneLink& l) {
                      // The address 0x1000 goes out as 00 10 00 00 and the data's 0x7D as 0x7D
                      // 0x5D. The frame holds no length, so just the FCS and the closing flag mark
                      // the end of the data.
                      const uint8_t data[] = {0x55, 0x7D};
                      l.StreamWrite(data, 0x1000, sizeof data);
                  },
                  {0x7E, 0x07, 0x00, 0x10, 0x00, 0x00, 0x55, 0x7D, 0x5D, 0x05, 0xFA, 0x7E},
                  SerialDevice::Purge::OutputOnly},
        // A full block of nothing but flag bytes, stuffed: twice as long as the block.
        FrameCase{"StreamWriteFullyStuffed",
                  [](PhoneLink& l) { l.StreamWrite(kFlagBytes.data(), 0x7E7E7E7E, 1024); },
                  Concat({{0x7E, 0x07}, EscapedFlags(4 + 1024), {0xA2, 0x7B, 0x7E}}),
                  SerialDevice::Purge::OutputOnly},
        FrameCase{
            "StreamClose", [](PhoneLink& l) { l.StreamClose(); }, {0x7E, 0x15, 0x54, 0xB7, 0x7E}},
        FrameCase{
            "StreamReset", [](PhoneLink& l) { l.StreamReset(); }, {0x7E, 0x0B, 0xAB, 0x4E, 0x7E}},
        // The maker's subsystems: no opening flag, as DIAG.
        FrameCase{"DownloadCheck",
                  [](PhoneLink& l) { l.DownloadCheck(std::array<uint8_t, 128>{}, 0xA3); },
                  Concat({{0x4B, 0xA3, 0x05, 0x00}, Repeated(0x00, 128), {0xA2, 0xF2, 0x7E}})},
        FrameCase{"SetDownMode",
                  [](PhoneLink& l) { l.SetDownMode(1); },
                  {0x4B, 0xAA, 0x00, 0x00, 0x01, 0xA3, 0x26, 0x7E}},
        FrameCase{"SetAutorun",
                  [](PhoneLink& l) { l.SetAutorun(0); },
                  {0x4B, 0xA1, 0x00, 0x00, 0x00, 0x3F, 0xF7, 0x7E}}),
    [](const testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

// With no payload the CRC's start value 0xFFFF meets the final inversion unchanged, which gives an
// FCS of 0x0000. The length of 3 is the two FCS bytes and the closing flag.
TEST_F(LinkTest, BuildFrameOfAnEmptyPayloadCarriesTheFcsOfNothing) {
    EXPECT_EQ(link_.BuildFrame(), 3);
    EXPECT_EQ(Bytes(link_.FrameBuffer(), link_.FrameBuffer() + 3), (Bytes{0x00, 0x00, 0x7E}));
}

}  // namespace
}  // namespace varnholt
