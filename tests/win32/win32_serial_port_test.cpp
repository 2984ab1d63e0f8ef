#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "link/framed_reply_wait.h"
#include "link/serial_port.h"
#include "platform/real_clock.h"
#include "platform/win32/win32_serial_device.h"

namespace varnholt {
namespace {

int PortFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::atoi(value) : 0;
}

// The COM port is a pty under Wine whose peer echoes every byte written (win32_pty_peer).
class Win32SerialPortTest : public testing::Test {
  protected:
    void SetUp() override {
        if (echoPort_ == 0) {
            GTEST_SKIP() << "no echoing COM port: run through win32_pty_peer";
        }
        ASSERT_TRUE(port_.Open(echoPort_, 115200, 8, 1));
    }

    uint32_t WriteText(const std::string& text, bool keepInput = false) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
        const auto length = static_cast<uint32_t>(text.size());
        return keepInput ? port_.WriteKeepInput(bytes, length) : port_.Write(bytes, length);
    }

    // The echo arrives within milliseconds; the bound only keeps a broken build from hanging.
    uint32_t WaitForQueued(uint32_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (port_.BytesAvailable() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return port_.BytesAvailable();
    }

    std::string ReadText(uint32_t maxLength) {
        std::string bytes(maxLength, '\0');
        bytes.resize(port_.Read(reinterpret_cast<uint8_t*>(bytes.data()), maxLength));
        return bytes;
    }

    const int echoPort_ = PortFromEnvironment("VARNHOLT_TEST_COM_PORT");
    RealClock clock_;
    Win32SerialDeviceFactory factory_{clock_};
    SerialPort port_{factory_.Create()};
};

TEST_F(Win32SerialPortTest, WrittenBytesComeBackAndAreReadOnceQueued) {
    EXPECT_EQ(ReadText(256), "") << "a read of an empty queue returns at once";
    EXPECT_EQ(WriteText("AT+GMR\r"), 7u);
    EXPECT_EQ(WaitForQueued(7), 7u);
    EXPECT_EQ(ReadText(256), "AT+GMR\r");
    EXPECT_EQ(port_.BytesAvailable(), 0u);
}

TEST_F(Win32SerialPortTest, ReadTakesAtMostTheMaximumAndLeavesTheRestQueued) {
    std::string block;
    for (int i = 0; i < 300; ++i) {
        block += static_cast<char>(i);
    }
    EXPECT_EQ(WriteText(block), 300u);
    ASSERT_EQ(WaitForQueued(300), 300u);
    EXPECT_EQ(ReadText(256), block.substr(0, 256));
    EXPECT_EQ(port_.BytesAvailable(), 44u);
    EXPECT_EQ(ReadText(256), block.substr(256));
}

TEST_F(Win32SerialPortTest, WriteDiscardsUnreadInputAndWriteKeepInputKeepsIt) {
    struct Case {
        bool keepInput;
        std::string expected;
    };
    for (const Case& c : {Case{false, "new"}, Case{true, "oldnew"}}) {
        SCOPED_TRACE(c.keepInput ? "WriteKeepInput" : "Write");
        EXPECT_EQ(WriteText("old"), 3u);
        ASSERT_EQ(WaitForQueued(3), 3u);
        EXPECT_EQ(WriteText("new", c.keepInput), 3u);
        EXPECT_EQ(WaitForQueued(static_cast<uint32_t>(c.expected.size())), c.expected.size());
        EXPECT_EQ(ReadText(256), c.expected);
    }
}

// The fast pacing's reply collection on a COM port: the wait for input wakes when the first piece
// of a reply arrives, and the reply is taken at its closing flag, long before a tail that follows
// it; a wait that slept its whole time instead would take the tail too. (Wine on a pty aborts
// the communication event, so there the wait runs on its fallback poll.)
TEST_F(Win32SerialPortTest, FramedReplyIsTakenWhenItsClosingFlagArrives) {
    EXPECT_FALSE(port_.WaitForInput(clock_, 20)) << "nothing queued: the wait times out";
    const std::string opening = "\x7E\x02";
    const std::string closing = "\x6A\xD3\x7E";
    std::thread peer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        WriteText(opening, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        WriteText(closing, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        WriteText("tail", true);
    });
    std::vector<uint8_t> taken;
    const FramedReply reply =
        CollectFramedReply(port_, clock_, {true, {0, 200}, 2, 5000, 1024}, taken);
    peer.join();
    EXPECT_FALSE(reply.tooLarge);
    EXPECT_EQ(std::string(taken.begin(), taken.end()), opening + closing);
    EXPECT_EQ(WaitForQueued(4), 4u);
    EXPECT_EQ(ReadText(256), "tail");
}

TEST_F(Win32SerialPortTest, ClosedPortReadsNothing) {
    EXPECT_EQ(WriteText("late"), 4u);
    ASSERT_EQ(WaitForQueued(4), 4u);
    EXPECT_TRUE(port_.Close());
    uint8_t buffer[8];
    EXPECT_EQ(port_.BytesAvailable(), 0u);
    EXPECT_EQ(port_.Read(buffer, sizeof buffer), 0u);
    EXPECT_TRUE(port_.Close()) << "closing a closed port does nothing";
    EXPECT_TRUE(port_.Open(echoPort_, 115200, 8, 1)) << "the port opens again after a close";
}

TEST(Win32SerialPortOpenTest, MissingPortFailsAndLeavesThePortClosed) {
    const int missing = PortFromEnvironment("VARNHOLT_TEST_MISSING_COM_PORT");
    RealClock clock;
    Win32SerialDeviceFactory factory(clock);
    SerialPort port(factory.Create());
    EXPECT_FALSE(port.Open(missing != 0 ? missing : 250, 115200, 8, 1));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.BytesAvailable(), 0u);
}

}  // namespace
}  // namespace varnholt
