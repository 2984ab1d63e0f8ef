/*
 * Hands text typed by one thread to another thread reading the stream. Typed text gathers in a
 * pending string under a mutex, and a reader that has used up its text sleeps in underflow until
 * more arrives or the input ends. It then takes all pending text at once and reads it without the
 * lock.
 */
#pragma once

#include <condition_variable>
#include <istream>
#include <mutex>
#include <streambuf>
#include <string>

namespace varnholt {

// Standard input as a terminal gives it: reading waits until the test types something, or ends
// the input (Ctrl-D).
class BlockingInput : public std::istream {
  public:
    BlockingInput() : std::istream(&buffer_) {}
    void Type(const std::string& text) { buffer_.Add(text); }
    void End() { buffer_.End(); }

  private:
    class Buffer : public std::streambuf {
      public:
        void Add(const std::string& text) {
            std::lock_guard lock(mutex_);
            pending_ += text;
            arrived_.notify_all();
        }
        void End() {
            std::lock_guard lock(mutex_);
            ended_ = true;
            arrived_.notify_all();
        }

      protected:
        int_type underflow() override {
            std::unique_lock lock(mutex_);
            arrived_.wait(lock, [&] { return !pending_.empty() || ended_; });
            // Pending text goes before the end: after Type("n\n") and End(), a reader still gets
            // both characters and only then end of file.
            if (pending_.empty()) {
                return traits_type::eof();
            }
            current_ = std::move(pending_);
            // A moved-from string has unspecified contents, and leftovers would satisfy the next
            // wait.
            pending_.clear();
            setg(current_.data(), current_.data(), current_.data() + current_.size());
            return traits_type::to_int_type(current_[0]);
        }

      private:
        std::mutex mutex_;
        std::condition_variable arrived_;
        std::string pending_;
        std::string current_;
        bool ended_ = false;
    };
    Buffer buffer_;
};

}  // namespace varnholt
