#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/real_clock.h"

namespace varnholt {

// The program, started with the given options; stopped with SIGTERM at the latest at the end.
class SimProgram {
  public:
    explicit SimProgram(std::vector<std::string> options) {
        options.insert(options.begin(), VARNHOLT_SIM_PROGRAM);
        pid_ = fork();
        if (pid_ == 0) {
            const int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
            std::vector<char*> argv;
            for (auto& option : options) {
                argv.push_back(option.data());
            }
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~SimProgram() {
        if (pid_ > 0) {
            Stop();
        }
    }
    SimProgram(const SimProgram&) = delete;
    SimProgram& operator=(const SimProgram&) = delete;

    // The exit code after SIGTERM.
    int Stop() {
        kill(pid_, SIGTERM);
        return Reap(0);
    }
    // The exit code of a program that ends by itself; -1 when it still runs after 5 s.
    int Wait() {
        RealClock clock;
        for (int wait = 0; wait < 100; ++wait) {
            if (int code = Reap(WNOHANG); code != kRunning) {
                return code;
            }
            clock.Sleep(50);
        }
        Stop();
        return -1;
    }

  private:
    static constexpr int kRunning = -2;

    int Reap(int options) {
        int status = 0;
        if (waitpid(pid_, &status, options) != pid_) {
            return kRunning;
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t pid_ = -1;
};

}  // namespace varnholt
