/*
 * Starts a program with fork and exec, feeds its input through a pipe, and polls for its end or
 * for text in its output file. A positive pid_ means a child not yet reaped; Signal, Kill, Wait
 * and the destructor all go by it. The text waits read the whole file anew at each look.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <thread>

namespace varnholt {

using namespace std::chrono_literals;

ChildProcess::ChildProcess(std::vector<std::string> argv,
                           const std::map<std::string, std::string>& env,
                           const std::filesystem::path& folder,
                           const std::filesystem::path& output) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(pipeEnds[0], STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        // Only the three standard descriptors go on: the fd census counts the child's own.
        for (int fd = 3; fd < 1024; ++fd) {
            // This also closes the child's own copy of the pipe's write end; while that stayed
            // open, the child would never see the end of its input.
            close(fd);
        }
        for (const auto& [name, value] : env) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        if (chdir(folder.c_str()) != 0) {
            // _exit skips the exit handlers and the stdio buffers copied from the parent. The
            // parent sees the code through Wait: 126 for the folder, 127 when execv returns, which
            // it does only on failure.
            _exit(126);
        }
        std::vector<char*> args;
        for (std::string& arg : argv) {
            args.push_back(arg.data());
        }
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(pipeEnds[0]);
    input_ = pipeEnds[1];
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        Kill();
    }
    if (input_ >= 0) {
        close(input_);
    }
}

void ChildProcess::Type(const std::string& line) {
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t written = write(input_, text.data(), text.size());
}

void ChildProcess::Signal(int signal) {
    if (pid_ > 0) {
        kill(pid_, signal);
    }
}

void ChildProcess::Kill() {
    Signal(SIGKILL);
    Wait(10s);
}

int ChildProcess::Wait(std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (pid_ > 0) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // Once reaped, the number may go to another process, so it is forgotten here: later
            // signals do nothing and a later Wait returns -1 at once.
            pid_ = -1;
            // An end by SIGKILL, signal 9, gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() > end) {
            return -2;
        }
        std::this_thread::sleep_for(50ms);
    }
    return -1;
}

std::string ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool WaitForTextAfter(const std::filesystem::path& file, size_t from, const std::string& text,
                      std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const std::string content = ReadWholeFile(file);
        // A file that cannot be opened reads as empty, so the wait may begin before the file
        // exists. A match must start at or after the offset; text that straddles it does not
        // count.
        if (content.size() > from && content.find(text, from) != std::string::npos) {
            return true;
        }
        // Checked after the look, so even a limit of zero reads the file once.
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
}

bool WaitForText(const std::filesystem::path& file, const std::string& text,
                 std::chrono::seconds limit) {
    return WaitForTextAfter(file, 0, text, limit);
}

}  // namespace varnholt
