// A rerun after an upgrade cut off between its post-flash restart and the end of its restore,
// against a plain upgrade of the same modem, in virtual time on the built image set. The rerun
// reads the journal and only restores; it must cost at most 1.2 times the plain upgrade. Prints
// one line per run (name and virtual milliseconds) and their ratio.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "upgrade/upgrade_journal.h"
#include "upgrade_job_fixture.h"

namespace varnholt {
namespace {

struct Cut {};

class RerunAfterCut : public UpgradeJobFixture {
  protected:
    void SetUp() override {
        UpgradeJobFixture::SetUp();
        for (const auto& image : std::filesystem::directory_iterator(VARNHOLT_IMAGE_SET_DIR)) {
            std::filesystem::copy_file(image.path(), images_ / image.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        sim::ModemConfig config;
        config.replyLatencyMs = 2;
        PlugInReady(config);
    }

    uint64_t TimedRun() {
        const uint64_t started = clock_.Now();
        Run();
        return clock_.Now() - started;
    }
};

TEST_F(RerunAfterCut, CostsAtMostATenthAndAHalfMoreThanAPlainUpgrade) {
    const uint64_t plain = TimedRun();
    ASSERT_EQ(exit_.exits, std::vector<int>{0});

    // The same modem again, cut off late in its restore, where the most is left behind it.
    Line().SetBusy(true);
    Line().Wait(60000);
    ASSERT_TRUE(FindModemPorts(Line()));
    ASSERT_TRUE(OpenDiagPort(Line(), Line().DiagPort()));
    ASSERT_TRUE(ProbeModem(Line()));
    view_.onLog = [](const std::string& text) {
        if (text == "Restore NV items ID = 6324 ...") {
            throw Cut{};
        }
    };
    const uint64_t cutStarted = clock_.Now();
    EXPECT_THROW(Run(), Cut);
    const uint64_t cutRun = clock_.Now() - cutStarted;
    view_.onLog = nullptr;

    Line().SetBusy(true);
    Line().Wait(60000);
    ASSERT_TRUE(FindModemPorts(Line()));
    ASSERT_TRUE(OpenDiagPort(Line(), Line().DiagPort()));
    ASSERT_TRUE(ProbeModem(Line()));
    const uint64_t rerun = TimedRun();
    // The process ends once: the rerun's success is its last text.
    ASSERT_TRUE(view_.finished_.empty()) << view_.finished_.back().text;
    ASSERT_EQ(view_.Texts().back(), "Uppdatering klar!");

    std::cout << "plain_upgrade_ms " << plain << "\n"
              << "cut_run_ms " << cutRun << "\n"
              << "rerun_ms " << rerun << "\n"
              << "rerun_ratio " << static_cast<double>(rerun) / static_cast<double>(plain)
              << std::endl;
    EXPECT_LE(rerun * 10, plain * 12);
}

}  // namespace
}  // namespace varnholt
