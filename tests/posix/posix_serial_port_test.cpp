/*
 * Drives SerialPort through the POSIX device factory against a pseudo-terminal, with the test
 * playing the modem on the master side. The pty pair links its slave as com7 under the same
 * temporary folder that the factory is given, so opening port 7 reaches that slave. Bytes sent by
 * the modem turn up at the port a little later and a read does not wait for them, so the tests
 * wait for the queue to fill before they read or check that input was discarded.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "link/serial_port.h"
#include "platform/posix/posix_serial_device.h"
#include "platform/real_clock.h"
#include "posix/pty_pair.h"
#include "support/temp_folder.h"

namespace varnholt {
namespace {

constexpr int kPort = 7;

// The order of the members matters: the folder and the clock come before the factory and the pty
// that use them, and so also outlive them.
class PosixSerialPortTest : public testing::Test {
  protected:
    SerialPort MakePort() { return SerialPort(factory_.Create()); }

    bool OpenPort(SerialPort& port, int number = kPort) { return port.Open(number, 115200, 8, 1); }

    // The pty delivers within milliseconds; the bound only keeps a broken build from hanging.
    static uint32_t WaitForQueued(SerialPort& port, uint32_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (port.BytesAvailable() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Counted afresh after the loop. The result is below `count` after a time-out and can be
        // above it, so callers compare it with the exact number they expect.
        return port.BytesAvailable();
    }

    static std::string ReadAll(SerialPort& port, uint32_t maxLength) {
        std::string bytes(maxLength, '\0');
        // Cut to what Read returned, so an empty queue gives an empty string and not a run of zero
        // bytes.
        bytes.resize(port.Read(reinterpret_cast<uint8_t*>(bytes.data()), maxLength));
        return bytes;
    }

    static uint32_t WriteText(SerialPort& port, const std::string& text) {
        return port.Write(reinterpret_cast<const uint8_t*>(text.data()),
                          static_cast<uint32_t>(text.size()));
    }

    TempFolder state_;
    RealClock clock_;
    PosixSerialDeviceFactory factory_{state_.Path(), clock_};
    PtyPair modem_{state_.Path(), kPort};
};

TEST_F(PosixSerialPortTest, WriteReachesPeerAndReplyIsReadOnceQueued) {
    SerialPort port = MakePort();
    ASSERT_TRUE(OpenPort(port));
    EXPECT_EQ(WriteText(port, "AT+GMR\r"), 7u);
    EXPECT_EQ(modem_.Receive(7), "AT+GMR\r");

    EXPECT_EQ(ReadAll(port, 256), "") << "a read of an empty queue returns at once";
    modem_.Send("\r\nOK\r\n");
    EXPECT_EQ(WaitForQueued(port, 6), 6u);
    EXPECT_EQ(ReadAll(port, 256), "\r\nOK\r\n");
    EXPECT_EQ(port.BytesAvailable(), 0u);
}

TEST_F(PosixSerialPortTest, ReadTakesAtMostTheMaximumAndLeavesTheRestQueued) {
    SerialPort port = MakePort();
    ASSERT_TRUE(OpenPort(port));
    std::string reply;
    for (int i = 0; i < 300; ++i) {
        // The cast wraps at 256, so the reply runs through all byte values and then 0 to 43 again.
        // Control characters are among them, and a terminal that was not in raw mode would change
        // or swallow some. Of the 300 bytes the first read takes 256, which leaves 44.
        reply += static_cast<char>(i);
    }
    modem_.Send(reply);
    ASSERT_EQ(WaitForQueued(port, 300), 300u);
    EXPECT_EQ(ReadAll(port, 256), reply.substr(0, 256));
    EXPECT_EQ(port.BytesAvailable(), 44u);
    EXPECT_EQ(ReadAll(port, 256), reply.substr(256));
}

TEST_F(PosixSerialPortTest, WriteDiscardsUnreadInputAndWriteKeepInputKeepsIt) {
    struct Case {
        bool keepInput;
        std::string expected;
    };
    for (const Case& c : {Case{false, "new"}, Case{true, "oldnew"}}) {
        SCOPED_TRACE(c.keepInput ? "WriteKeepInput" : "Write");
        SerialPort port = MakePort();
        ASSERT_TRUE(OpenPort(port));
        modem_.Send("old");
        // The old bytes must be in the queue before the write. If they came after it, Write would
        // have nothing to discard and the first case would fail by chance.
        ASSERT_EQ(WaitForQueued(port, 3), 3u);
        const uint8_t request = 'x';
        EXPECT_EQ(c.keepInput ? port.WriteKeepInput(&request, 1) : port.Write(&request, 1), 1u);
        EXPECT_EQ(modem_.Receive(1), "x");
        modem_.Send("new");
        // Waits for 3 bytes after Write and for 6 after WriteKeepInput, where "old" is still in
        // front of "new".
        EXPECT_EQ(WaitForQueued(port, static_cast<uint32_t>(c.expected.size())), c.expected.size());
        EXPECT_EQ(ReadAll(port, 256), c.expected);
    }
}

TEST_F(PosixSerialPortTest, OpenDiscardsWhatArrivedWhileClosed) {
    modem_.Send("stale");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // No port is open yet, so the queue is watched through the pty pair's own slave descriptor.
    while (modem_.QueuedAtSlave() < 5 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Without this check an empty queue after opening could just mean that the bytes had not
    // arrived yet.
    ASSERT_EQ(modem_.QueuedAtSlave(), 5u);
    SerialPort port = MakePort();
    ASSERT_TRUE(OpenPort(port));
    EXPECT_EQ(port.BytesAvailable(), 0u);
}

TEST_F(PosixSerialPortTest, LongWriteCompletesAcrossPartialWrites) {
    SerialPort port = MakePort();
    ASSERT_TRUE(OpenPort(port));
    // Far more than a pty holds without a reader, so the write has to wait for room.
    std::string block(200000, '\0');
    for (size_t i = 0; i < block.size(); ++i) {
        // The pattern steps through all 256 values before it repeats, so most shifts within the
        // stream show up in the comparison, and lost bytes show in the length.
        block[i] = static_cast<char>(i * 7);
    }
    std::string received;
    // The reader has to run beside the write, which would otherwise find no room once the pty is
    // full. If the write falls short, Receive gives up after two seconds without data, so the join
    // below still returns.
    std::thread reader([&] { received = modem_.Receive(block.size()); });
    EXPECT_EQ(WriteText(port, block), block.size());
    reader.join();
    EXPECT_EQ(received, block);
}

TEST_F(PosixSerialPortTest, OpenFailsForMissingPortsAndNonTerminals) {
    // Number 8 has no entry at all and number 9 is an ordinary file. The ports folder is already
    // there, made by the fixture's pty pair.
    std::ofstream(state_.Path() / "ports" / "com9") << "not a terminal";
    for (int number : {8, 9}) {
        SCOPED_TRACE(number);
        SerialPort port = MakePort();
        EXPECT_FALSE(OpenPort(port, number));
        EXPECT_FALSE(port.IsOpen());
        EXPECT_TRUE(OpenPort(port)) << "a later open of an existing port succeeds";
    }
}

TEST_F(PosixSerialPortTest, OpenOnAnOpenPortKeepsTheOldPort) {
    PtyPair other(state_.Path(), kPort + 1);
    SerialPort port = MakePort();
    ASSERT_TRUE(OpenPort(port));
    // Open reports success although it does not switch to port 8; the "A" reaching the first modem
    // shows which port is still in use.
    EXPECT_TRUE(OpenPort(port, kPort + 1));
    EXPECT_EQ(WriteText(port, "A"), 1u);
    EXPECT_EQ(modem_.Receive(1), "A");
}

// Checked through the terminal's flag: as root a second open would succeed all the same.
TEST_F(PosixSerialPortTest, OpenPortIsExclusiveUntilClosed) {
    SerialPort port = MakePort();
    EXPECT_FALSE(modem_.SlaveIsExclusive());
    ASSERT_TRUE(OpenPort(port));
    EXPECT_TRUE(modem_.SlaveIsExclusive()) << "no other program may open it meanwhile";
    EXPECT_TRUE(port.Close());
    EXPECT_FALSE(modem_.SlaveIsExclusive()) << "the flag would outlive us, the pty stays open";
}

TEST_F(PosixSerialPortTest, ClosedPortReadsNothing) {
    SerialPort port = MakePort();
    uint8_t buffer[8];
    EXPECT_EQ(port.BytesAvailable(), 0u);
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0u);
    EXPECT_TRUE(port.Close()) << "closing a closed port does nothing";

    ASSERT_TRUE(OpenPort(port));
    modem_.Send("late");
    // The bytes are known to be queued here, so the zero counts after Close come from the closed
    // port and not from slow delivery.
    ASSERT_EQ(WaitForQueued(port, 4), 4u);
    EXPECT_TRUE(port.Close());
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.BytesAvailable(), 0u);
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0u);
    EXPECT_EQ(WriteText(port, "x"), 0u);
}

}  // namespace
}  // namespace varnholt
