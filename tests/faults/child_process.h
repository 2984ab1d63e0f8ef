#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace varnholt {

// A program of the fault matrix, run as its own process: in a folder of its own, with settings in
// its environment, its output in a file and its input from a pipe the test writes to.
class ChildProcess {
  public:
    ChildProcess(std::vector<std::string> argv, const std::map<std::string, std::string>& env,
                 const std::filesystem::path& folder, const std::filesystem::path& output);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }
    // One line on its standard input (an empty one presses START or answers a box).
    void Type(const std::string& line);
    void Signal(int signal);
    // SIGKILL, then reaped.
    void Kill();
    // Its exit code once it ended within the time; -1 when a signal ended it, -2 when it still
    // runs.
    int Wait(std::chrono::seconds limit);

  private:
    pid_t pid_ = -1;
    int input_ = -1;
};

// Whether the file came to contain the text within the time, looking every 50 ms.
bool WaitForText(const std::filesystem::path& file, const std::string& text,
                 std::chrono::seconds limit);
// The same, counting only what the file gained after `from` bytes.
bool WaitForTextAfter(const std::filesystem::path& file, size_t from, const std::string& text,
                      std::chrono::seconds limit);
std::string ReadWholeFile(const std::filesystem::path& file);

}  // namespace varnholt
