// The whole program in this process on the virtual clock, around a simulated modem: what it
// leaves behind after its jobs (descriptors, threads, port handles), and that the service code it
// is given shows in nothing it writes, shows or prints.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/whole_program_fixture.h"

namespace varnholt {
namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t CountEntries(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), {}));
}

// What the process holds: open descriptors and threads.
struct Census {
    size_t descriptors;
    size_t threads;
    bool operator==(const Census&) const = default;
};

void PrintTo(const Census& census, std::ostream* out) {
    *out << census.descriptors << " descriptors, " << census.threads << " threads";
}

Census TakeCensus() {
    return {CountEntries("/proc/self/fd"), CountEntries("/proc/self/task")};
}

// A joined thread stays listed for a moment, until the kernel has let it go: looks again, for up
// to a second, until `settled` holds.
void AwaitTheKernel(const std::function<bool()>& settled) {
    for (int tries = 0; tries < 1000 && !settled(); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

Census CensusSettledAt(const Census& expected) {
    AwaitTheKernel([&] { return TakeCensus() == expected; });
    return TakeCensus();
}

// The program's tests, and how many of the modem's present ports someone holds open: those the
// bus refuses.
class WholeProgramTest : public WholeProgramFixture {
  protected:
    size_t HeldPorts() {
        size_t held = 0;
        for (const sim::ModemBus::PresentPort& port : bus_.PresentPorts()) {
            if (std::optional<sim::ModemBus::PortRef> opened = bus_.Open(port.number)) {
                bus_.Close(*opened);
            } else {
                ++held;
            }
        }
        return held;
    }
};

TEST_F(WholeProgramTest, ASuccessfulUpgradeLeavesNoDescriptorThreadOrPortBehind) {
    // ThreadSanitizer starts a thread of its own with the process's first one, which, joined, is
    // not counted.
    pid_t first = 0;
    std::thread([&first] { first = gettid(); }).join();
    const fs::path firstTask = "/proc/self/task/" + std::to_string(first);
    AwaitTheKernel([&] { return !fs::exists(firstTask); });
    const Census beforeProgram = TakeCensus();
    Open();
    const size_t heldBefore = HeldPorts();
    const size_t descriptorsBefore = TakeCensus().descriptors;

    RunJob();
    ASSERT_EQ(exit_.Codes(), std::vector<int>{0})
        << application_->View().Log().Transcript(0).Text();
    EXPECT_EQ(TakeCensus().descriptors, descriptorsBefore) << "a file of the job is still open";
    EXPECT_EQ(HeldPorts(), heldBefore) << "the modem's new ports, as the old ones were";

    Close();
    EXPECT_EQ(CensusSettledAt(beforeProgram), beforeProgram);
    EXPECT_EQ(HeldPorts(), 0u);
}

TEST_F(WholeProgramTest, TheServiceCodeShowsNowhere) {
    // Every write of item 90 refused through the first upgrade's three restores: that run fails
    // and writes its ActionLog; the second, with the modem on the new firmware, succeeds.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Open({.faults = {{.kind = sim::RequestKind::NvWrite,
                      .item = 90,
                      .times = 12,
                      .action = sim::FaultAction::NvStatus,
                      .value = 4}}});
    RunJob();
    const std::string transcript = application_->View().Log().Transcript(0).Text();
    RunJob();
    const std::string secondTranscript = application_->View().Log().Transcript(0).Text();
    Close();
    const std::string printed =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();

    EXPECT_EQ(exit_.Codes(), std::vector<int>{0});
    const auto requests = modem_->Report().requests;
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const sim::SeenRequest& request) {
        return request.kind == sim::RequestKind::DiagSpc;
    })) << "the code went to the modem";
    ASSERT_NE(transcript.find("Restore NV fail!"), std::string::npos) << transcript;
    EXPECT_NE(secondTranscript.find("Uppdatering klar!"), std::string::npos) << secondTranscript;
    EXPECT_GT(CountEntries(work_ / "Logs"), 0u);
    EXPECT_GT(CountEntries(temp_.Path()), 0u);
    for (const auto& entry : fs::recursive_directory_iterator(temp_.Path())) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(ReadWhole(entry.path()).find(kServiceCode), std::string::npos)
                << entry.path();
        }
    }
    for (const std::string& call : form_.Calls()) {
        EXPECT_EQ(call.find(kServiceCode), std::string::npos) << call;
    }
    for (const RecordingMessageBoxes::Shown& box : boxes_.ShownBoxes()) {
        EXPECT_EQ((box.caption + box.text).find(kServiceCode), std::string::npos) << box.text;
    }
    EXPECT_EQ((transcript + secondTranscript).find(kServiceCode), std::string::npos);
    EXPECT_EQ(printed.find(kServiceCode), std::string::npos) << printed;
}

}  // namespace
}  // namespace varnholt
