/*
 * Stands in for the user interface and lets a test check both the order of the calls and where
 * they left the controls. Each setter passes its line of text to Record, along with a change to
 * the stored state where a getter reads it back. One mutex covers the list and the maps, so the
 * setters and getters may run on different threads.
 */
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ui/form.h"

namespace varnholt {

// Keeps every call as a line of text, in order, and the state each control was left in.
class RecordingForm : public Form {
  public:
    void SetTitle(const std::string& title) override { Record("title " + title); }
    void SetText(int control, const std::string& text) override {
        // The change is run by Record under the lock, so a reader never sees the call without its
        // new state.
        Record("text " + std::to_string(control) + " " + text, [&] { texts_[control] = text; });
    }
    void SetEnabled(int control, bool enabled) override {
        Record("enabled " + std::to_string(control) + " " + (enabled ? "1" : "0"),
               [&] { enabled_[control] = enabled; });
    }
    void SetProgressRange(int control, int low, int high) override {
        // SetProgressRange(3, 0, 100) gives "range 3 0 100"; progress is kept only as calls, with
        // no state to read back.
        Record("range " + std::to_string(control) + " " + std::to_string(low) + " " +
               std::to_string(high));
    }
    void SetProgressPosition(int control, int position) override {
        Record("position " + std::to_string(control) + " " + std::to_string(position));
    }
    bool SetBitmap(int control, int bitmap) override {
        Record("bitmap " + std::to_string(control) + " " + std::to_string(bitmap),
               [&] { bitmaps_[control] = bitmap; });
        // Every bitmap counts as set, whatever its number.
        return true;
    }

    std::vector<std::string> Calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    void ClearCalls() {
        // Only the call list is emptied; the texts, enabled flags and bitmaps stay as they were.
        std::lock_guard lock(mutex_);
        calls_.clear();
    }
    std::string Text(int control) {
        std::lock_guard lock(mutex_);
        // A control that was never set reads as empty text here, and as false or 0 in the two
        // getters below.
        return texts_[control];
    }
    bool Enabled(int control) {
        std::lock_guard lock(mutex_);
        return enabled_[control];
    }
    int Bitmap(int control) {
        std::lock_guard lock(mutex_);
        return bitmaps_[control];
    }

  private:
    // The type needs its own default because a template argument cannot be deduced from a default
    // function argument; the empty lambda converts to this function pointer.
    template <typename Change = void (*)()>
    void Record(
        std::string call, Change change = [] {}) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
        change();
    }

    std::mutex mutex_;
    std::vector<std::string> calls_;
    std::map<int, std::string> texts_;
    std::map<int, bool> enabled_;
    std::map<int, int> bitmaps_;
};

}  // namespace varnholt
