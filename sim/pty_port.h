#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace varnholt::sim {

// One COM port of a simulated modem as a pseudo-terminal pair: the modem keeps the master, the
// host opens the slave through the link <state>/ports/comN. Raw mode is set before the link
// exists, and the modem holds a slave descriptor of its own, so that the master never sees a
// hang-up between the host's openings. Destruction removes the link and closes both ends: the
// host's open descriptor then fails, as a vanished USB port does.
class PtyPort {
  public:
    // Throws std::runtime_error naming what failed.
    PtyPort(const std::filesystem::path& link, int portNumber);
    ~PtyPort();
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    int PortNumber() const { return portNumber_; }
    const std::string& SlavePath() const { return slavePath_; }
    // What the host wrote since the last call.
    std::vector<uint8_t> ReadFromHost();
    // Queues bytes for the host and writes what the pty takes now; the rest goes on later calls.
    void SendToHost(const std::vector<uint8_t>& bytes);
    // For waiting: readable when the host wrote, writable when queued bytes can go on.
    int MasterDescriptor() const { return master_; }
    bool HasQueued() const { return !pending_.empty(); }

  private:
    std::filesystem::path link_;
    int portNumber_;
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
    std::vector<uint8_t> pending_;
};

}  // namespace varnholt::sim
