// A program that carries the generated image set upgrades the simulated modem only: a real modem
// would get random bytes as its boot loaders and modem software.
#include <gtest/gtest.h>

#include <fstream>

#include "imageset/generated_image_set.h"
#include "upgrade/repair_job.h"
#include "upgrade_job_fixture.h"

namespace varnholt {
namespace {

class GeneratedImageSetTest : public UpgradeJobFixture {
  protected:
    // A programmer of a real firmware folder: anything but the generated set's mark.
    void UseRealProgrammer() {
        std::ofstream(images_ / "armprg.bin", std::ios::binary | std::ios::trunc)
            << "\x7F" << std::string(2000, 'p');
    }
};

struct RealModemRefusalCase {
    const char* name;
    sim::StartIn startIn;  // in its firmware the upgrade, stuck the repair
};

void PrintTo(const RealModemRefusalCase& c, std::ostream* out) {
    *out << c.name;
}

class GeneratedImageSetRefusalTest : public GeneratedImageSetTest,
                                     public testing::WithParamInterface<RealModemRefusalCase> {};

// The repair writes the same images as the upgrade, to a modem that no longer even says what it
// is: it is held back by the same check.
TEST_P(GeneratedImageSetRefusalTest, ARealModemIsRefusedBeforeAnythingIsSent) {
    const RealModemRefusalCase& c = GetParam();
    registryView_.SetRealDrivers(true);
    const bool upgrade = c.startIn == sim::StartIn::Firmware;
    if (upgrade) {
        PlugInReady();
    } else {
        modem_.emplace(bus_.AddModem({.imageSet = images_, .startIn = c.startIn}));
    }
    const size_t requestsBefore = Modem().Report().requests.size();

    if (upgrade) {
        Run();
    } else {
        RunRepairJob(Line(), services_);
    }

    EXPECT_EQ(Modem().Report().requests.size(), requestsBefore);
    ASSERT_EQ(view_.finished_.size(), 1u);
    EXPECT_EQ(view_.finished_[0].text,
              "This program carries the generated image set, which is test data and not firmware: "
              "it upgrades only the simulated modem, and the modem on COM5 is not the simulated "
              "one. Nothing was sent to it.");
    EXPECT_EQ(view_.finished_[0].outcome, Outcome::Failed);
    EXPECT_FALSE(Line().IsBusy());
    EXPECT_TRUE(exit_.exits.empty());
    EXPECT_EQ(bench_.Runs().ExitCode(), kExitStartRefused) << "START refused, not a failed job";
    ASSERT_EQ(boxes_.ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes_.ShownBoxes()[0].caption, "Fel");
    EXPECT_EQ(ActionLogFiles().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, GeneratedImageSetRefusalTest,
    testing::Values(RealModemRefusalCase{"Upgrade", sim::StartIn::Firmware},
                    RealModemRefusalCase{"RepairFromDownloadMode", sim::StartIn::Download},
                    RealModemRefusalCase{"RepairFromTheFlashProgrammer", sim::StartIn::Programmer}),
    [](const testing::TestParamInfo<RealModemRefusalCase>& info) { return info.param.name; });

TEST_F(GeneratedImageSetTest, OnlyTheGeneratedSetIsHeldBack) {
    PlugInReady();
    EXPECT_EQ(GeneratedImageSetRefusal(Line()), "") << "the simulated modem";
    registryView_.SetRealDrivers(true);
    EXPECT_NE(GeneratedImageSetRefusal(Line()), "") << "a real modem";
    UseRealProgrammer();
    EXPECT_EQ(GeneratedImageSetRefusal(Line()), "") << "a real modem, a real firmware folder";
}

TEST_F(GeneratedImageSetTest, ADataPortOfAnotherModemIsRefusedToo) {
    PlugInReady();
    Line().SetDataPort(40);
    EXPECT_NE(GeneratedImageSetRefusal(Line()).find("COM40 is not"), std::string::npos);
}

}  // namespace
}  // namespace varnholt
