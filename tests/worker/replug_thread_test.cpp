/*
 * Checks the background thread that loads a library and calls its Replug export again and again,
 * at a pace set by the export's result. A fake loader hands out a fake library whose export
 * records the virtual time and text of each call in a shared record. Tests start the thread, sleep
 * in virtual time, then pause it, disable it or unload the library, and compare the recorded
 * times. The last tests cover how a vendor id setting becomes the device text passed to the
 * export.
 */
#include "worker/replug_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/virtual_clock.h"
#include "worker/replug_device.h"

namespace varnholt {
namespace {

// What the fake library's export saw; the export is a plain function, so this is global.
struct ReplugCalls {
    std::mutex mutex;
    VirtualClock* clock = nullptr;
    int result = 0;
    // Set by the fake library's destructor, so it tells when the library object was really
    // destroyed.
    bool unloaded = false;
    std::vector<uint64_t> times;
    std::vector<std::string> texts;
    int callsAfterUnload = 0;
};
// Points at the running fixture's record. It must be set before a fake library is called or
// destroyed, since both write through it.
ReplugCalls* calls = nullptr;

int FakeReplug(const char* deviceText) {
    // The export runs on the replug thread while the test's thread reads the same lists.
    std::lock_guard lock(calls->mutex);
    calls->times.push_back(calls->clock->Now());
    calls->texts.push_back(deviceText);
    if (calls->unloaded)
        ++calls->callsAfterUnload;
    return calls->result;
}

class FakeLibrary : public LoadedLibrary {
  public:
    explicit FakeLibrary(bool hasExport) : hasExport_(hasExport) {}
    ~FakeLibrary() override {
        std::lock_guard lock(calls->mutex);
        calls->unloaded = true;
    }
    Function FindFunction(const std::string& name) override {
        // The cast drops the real signature, so the caller must cast back to a function taking
        // const char* and returning int before calling it.
        return name == "Replug" && hasExport_ ? reinterpret_cast<Function>(&FakeReplug) : nullptr;
    }

  private:
    bool hasExport_;
};

class FakeLoader : public LibraryLoader {
  public:
    // Both flags are read at the moment of loading, so a test has to set them before the thread
    // loads its library.
    std::unique_ptr<LoadedLibrary> Load(const std::string& path) override {
        loadedPaths.push_back(path);
        return present ? std::make_unique<FakeLibrary>(hasExport) : nullptr;
    }
    bool present = true;
    bool hasExport = true;
    std::vector<std::string> loadedPaths;
};

// The test's own thread takes part in virtual time, so that time stands still while it checks.
class ClockParticipant {
  public:
    explicit ClockParticipant(Clock& clock) : clock_(clock) {
        clock_.Join();
        clock_.Attach();
    }
    ~ClockParticipant() { clock_.Leave(); }
    // A copy would call Leave a second time for a single Join.
    ClockParticipant(const ClockParticipant&) = delete;
    ClockParticipant& operator=(const ClockParticipant&) = delete;

  private:
    Clock& clock_;
};

constexpr const char* kLibraryPath = "/install/ResetUSB";
constexpr const char* kDeviceText = "USB\\Vid_05c6&Pid_2000";

class ReplugThreadTest : public ::testing::Test {
  protected:
    ReplugThreadTest() {
        calls_.clock = &clock_;
        calls = &calls_;
    }
    std::vector<uint64_t> Times() {
        std::lock_guard lock(calls_.mutex);
        return calls_.times;
    }

    // Declared first and so destroyed last: a library released while the later members are torn
    // down still writes to this record.
    ReplugCalls calls_;
    VirtualClock clock_;
    ClockParticipant participant_{clock_};
    FakeLoader loader_;
    // Atomic because the test changes it while the replug thread reads it through the callback.
    std::atomic<bool> enabled_{true};
    ReplugThread thread_{clock_, loader_, kLibraryPath, kDeviceText,
                         [this] { return enabled_.load(); }};
};

// The thread runs for 10,500 ms. On result 0 the calls fall at 0, 3000, 6000 and 9000 and the next
// would be due at 12000; on result 1 they fall at 0, 5000 and 10000, the next at 15000. The pause
// comes before either, so no later call may show up.
TEST_F(ReplugThreadTest, CallsEveryThreeSecondsOnZeroAndEveryFiveOtherwiseThenStaysPaused) {
    struct Case {
        int result;
        std::vector<uint64_t> times;
    };
    for (const Case& c : {Case{0, {0, 3000, 6000, 9000}}, Case{1, {0, 5000, 10000}}}) {
        SCOPED_TRACE(c.result);
        calls_.times.clear();
        calls_.result = c.result;
        // The clock runs on from one case to the next, so call times are compared relative to this
        // start.
        const uint64_t start = clock_.Now();
        {
            ReplugThread thread(clock_, loader_, kLibraryPath, kDeviceText, [] { return true; });
            thread.Start();
            clock_.Sleep(10'500);
            thread.Pause();  // the first start of a job
            clock_.Sleep(60'000);
            // Pausing a paused thread must leave it paused, not set it going again.
            thread.Pause();  // a later start
            clock_.Sleep(60'000);
        }
        std::vector<uint64_t> relative;
        for (uint64_t time : Times())
            relative.push_back(time - start);
        EXPECT_EQ(relative, c.times);
    }
    EXPECT_EQ(calls_.texts.front(), kDeviceText);
    EXPECT_EQ(loader_.loadedPaths.back(), kLibraryPath);
}

// The setting is looked at at 0, 1000 and 2000 while disabled. It is enabled at 2500, so the look
// at 3000 makes the first call.
TEST_F(ReplugThreadTest, WaitsASecondAtATimeWhileDisabled) {
    enabled_ = false;
    thread_.Start();
    clock_.Sleep(2'500);
    EXPECT_TRUE(Times().empty());
    enabled_ = true;
    clock_.Sleep(1'000);
    EXPECT_EQ(Times(), std::vector<uint64_t>({3000}));
}

TEST_F(ReplugThreadTest, EndsSilentlyWithoutTheLibraryOrItsExport) {
    struct Case {
        const char* name;
        bool present;
        bool hasExport;
    };
    for (const Case& c : {Case{"no library", false, true}, Case{"no export", true, false}}) {
        SCOPED_TRACE(c.name);
        loader_.present = c.present;
        loader_.hasExport = c.hasExport;
        calls_.unloaded = false;
        ReplugThread thread(clock_, loader_, kLibraryPath, kDeviceText, [] { return true; });
        thread.Start();
        clock_.Sleep(20'000);
        EXPECT_TRUE(Times().empty());
        // A library without the export stays loaded until it is unloaded on purpose.
        EXPECT_FALSE(calls_.unloaded);
        thread.UnloadLibrary();
        // With no library loaded there is nothing to destroy, so the flag stays false in that
        // case.
        EXPECT_EQ(calls_.unloaded, c.present);
    }
}

// Calls come at 0 and 3000. The unload at 4000 falls before the one due at 6000, which must not
// happen.
TEST_F(ReplugThreadTest, NeverCallsAfterTheLibraryIsUnloaded) {
    thread_.Start();
    clock_.Sleep(4'000);
    thread_.UnloadLibrary();
    EXPECT_TRUE(calls_.unloaded);
    clock_.Sleep(30'000);
    EXPECT_EQ(Times(), std::vector<uint64_t>({0, 3000}));
    EXPECT_EQ(calls_.callsAfterUnload, 0);
}

// A null setting stands for the default vendor id, 05c6. Upper-case digits come out in lower case.
TEST(ReplugDeviceTest, VendorSettingGivesTheDeviceText) {
    std::string reason;
    EXPECT_EQ(ReplugDeviceText(*UsbVendorIdFromSetting(nullptr, reason)), kDeviceText);
    EXPECT_EQ(ReplugDeviceText(*UsbVendorIdFromSetting("12AB", reason)), "USB\\Vid_12ab&Pid_2000");
    EXPECT_EQ(ReplugDeviceText(*UsbVendorIdFromSetting("0bda", reason)), "USB\\Vid_0bda&Pid_2000");
}

// Several of these are four characters long, and a leading space, a minus sign or 0x would get
// past strtoul, so checking the length or the conversion alone isn't enough. The message must
// quote the setting unchanged, spaces included.
TEST(ReplugDeviceTest, RefusesAnythingButFourHexDigits) {
    for (const char* setting : {"", "5C6", "05C67", "05C6 ", " 5C6", "0x5C", "GHIJ", "-5C6"}) {
        std::string reason;
        EXPECT_FALSE(UsbVendorIdFromSetting(setting, reason).has_value()) << setting;
        EXPECT_EQ(reason, std::string("VARNHOLT_USB_VID must be the USB vendor id as four "
                                      "hexadecimal digits (such as 05C6), not \"") +
                              setting + "\"");
    }
}

}  // namespace
}  // namespace varnholt
