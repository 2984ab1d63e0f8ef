#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace varnholt {

// A pseudo-terminal pair standing in for a modem's serial port: the test plays the modem on the
// master side and reaches the slave as COM number `portNumber` through <state>/ports/comN.
class PtyPair {
  public:
    PtyPair(const std::filesystem::path& stateFolder, int portNumber);
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    void Send(const std::string& bytes);
    // Waits (real time, bounded) until `count` bytes have come from the port; fewer on time-out.
    std::string Receive(size_t count);
    // Bytes queued at the slave, seen through the test's own slave descriptor.
    uint32_t QueuedAtSlave() const;
    // Whether someone has claimed the terminal exclusively (TIOCEXCL).
    bool SlaveIsExclusive() const;
    // Claims it the way another program would, or lets go of it.
    void HoldExclusively(bool hold);
    const std::filesystem::path& SlavePath() const { return slavePath_; }

  private:
    int master_ = -1;
    int slave_ = -1;  // held open so that the master never sees a hang-up between port openings
    std::filesystem::path slavePath_;
};

}  // namespace varnholt
