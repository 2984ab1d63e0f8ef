#include "sim/pty_transport.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/memory_registry.h"
#include "platform/posix/state_folder.h"
#include "sim/hdlc.h"

namespace varnholt::sim {
namespace {

// A clock the test moves; a jump armed for the next reading stands for the loop being held up
// (a loaded machine, a slow fsync) at whatever point reads the clock next.
class JumpingClock : public Clock {
  public:
    void Sleep(uint32_t ms) override { now_ += ms; }
    uint32_t TickCount() override {
        now_ += jump_;
        jump_ = 0;
        return now_;
    }
    void Move(uint32_t ms) { now_ += ms; }
    void JumpAtNextReading(uint32_t ms) { jump_ = ms; }

  private:
    uint32_t now_ = 0;
    uint32_t jump_ = 0;
};

volatile sig_atomic_t guardFired = 0;
void OnGuard(int) {
    guardFired = 1;
}

TEST(PtyTransportTest, AModemThatComesBackWhileTheWaitReadsTheClockIsFollowedAtOnce) {
    const std::filesystem::path state = std::filesystem::temp_directory_path() /
                                        ("varnholt-pty-transport-" + std::to_string(getpid()));
    std::filesystem::create_directories(PortLinkPath(state, 1).parent_path());
    JumpingClock clock;
    MemoryRegistry registry;
    ModemBus bus(clock, registry);
    bus.AddModem({.renumberOnRestart = true, .restartMs = 1000});
    std::ostringstream log;
    {
        PtyTransport transport(bus, state, log);
        transport.Step();
        const int host = open(PortLinkPath(state, 5).c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(host, 0) << log.str();
        const std::vector<uint8_t> reset =
            EncodeFrame(std::vector<uint8_t>{0x29, 0x02, 0x00}, false);
        ASSERT_EQ(write(host, reset.data(), reset.size()), static_cast<ssize_t>(reset.size()));
        transport.Step();
        clock.Move(500);  // past the moment the ports go, short of their return
        transport.Step();
        ASSERT_NE(log.str().find("COM5 gone"), std::string::npos) << log.str();
        close(host);

        // The return falls into the wait's own reading of the clock. A guard signal ends a wait
        // that would otherwise sleep for good.
        clock.JumpAtNextReading(2000);
        struct sigaction action {};
        action.sa_handler = OnGuard;
        sigaction(SIGALRM, &action, nullptr);
        sigset_t mask;
        sigfillset(&mask);
        sigdelset(&mask, SIGALRM);
        guardFired = 0;
        alarm(20);
        transport.Wait(mask);
        alarm(0);
        EXPECT_FALSE(guardFired) << "the wait slept through the ports' return";
        transport.Step();
        EXPECT_NE(log.str().find("COM7 (DIAG, modem 1) listening"), std::string::npos) << log.str();
    }
    std::filesystem::remove_all(state);
}

}  // namespace
}  // namespace varnholt::sim
