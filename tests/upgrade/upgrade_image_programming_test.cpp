#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "sim/fault.h"
#include "support/upgrade_verdict.h"
#include "upgrade_fixture.h"
#include "worker/image_programming.h"

namespace varnholt {
namespace {

using sim::FaultAction;
using sim::RequestKind;
using ProgrammingStep = std::function<bool(LineContext&)>;

// The code with which the ladder tests refuse requests. In the StreamWrite cases it comes back as
// kWriteFailedText; the open and close cases end with a text of the step instead.
constexpr uint32_t kWriteVerifyFailed = 10;
constexpr char kWriteFailedText[] =
    "Write a Block of Data to Memory Failed, Since Write-verify failed";

class ImageProgrammingTest : public UpgradeFixture {
  protected:
    // Every later image needs the partition table in place.
    void ProgramPartitionFirst() { ASSERT_TRUE(ProgramPartitionTable(Line())); }

    void FailEvery(RequestKind kind, uint32_t code) {
        // With times at 0 the fault does not wear off: the ladder tests see as many as nine
        // requests in a row refused.
        Modem().AddFault(
            {.kind = kind, .times = 0, .action = FaultAction::StreamError, .value = code});
    }

    // Counts attempts to open, failed ones included, since the fixture was built. The opens made
    // by PlugIn() are among them, so the tests use differences.
    int DiagOpens() { return factory_.Opens(Line().DiagPort()); }
    int AtOpens() { return factory_.Opens(Line().DataPort()); }

    std::optional<sim::FlashedImage> Flashed(const std::string& file) {
        auto flashed = Modem().Report().flashed;
        auto found = flashed.find(file);
        if (found == flashed.end()) {
            return std::nullopt;
        }
        return found->second;
    }
};

TEST_F(ImageProgrammingTest, TheSixStepsFlashEveryImageByteForByte) {
    PlugInProgrammer();
    const ProgrammingStep steps[] = {ProgramPartitionTable, ProgramBootHeader,    ProgramSecondBoot,
                                     ProgramOemBoot,        ProgramModemSoftware, ProgramEfs};
    for (const ProgrammingStep& step : steps) {
        ASSERT_TRUE(step(Line())) << testing::PrintToString(Logged());
    }
    EXPECT_TRUE(FlashedTheImageSet(Modem().Report()));
    EXPECT_TRUE(Logged().empty());
}

struct FileCheckCase {
    const char* name;
    ProgrammingStep step;
    const char* file;
    int size;  // -1: the file is missing
    const char* text;
    // StreamOpen requests the modem should see during the step: 0 when the file is refused first,
    // 1 when an earlier part of the same step has already been opened.
    size_t opensSent;
};

TEST_F(ImageProgrammingTest, FilesThatCannotBeUsedAreRefusedBeforeTheirImageIsSent) {
    // The files of 1,025 bytes are one byte over 1,024 and are refused with the same text as empty
    // ones. The texts differ between steps, down to the form of the exclamation mark, and are
    // compared whole.
    const FileCheckCase cases[] = {
        {"partition missing", ProgramPartitionTable, "partition.mbn", -1, "open file fail!", 0},
        {"partition empty", ProgramPartitionTable, "partition.mbn", 0,
         "The length of file is not correct", 0},
        {"partition of 1025 bytes", ProgramPartitionTable, "partition.mbn", 1025,
         "The length of file is not correct", 0},
        {"boot header missing", ProgramBootHeader, "qcsblhd_cfgdata.mbn", -1, "open file fail!", 0},
        {"boot header empty", ProgramBootHeader, "qcsblhd_cfgdata.mbn", 0,
         "The length of file is not correct", 0},
        {"second boot empty", ProgramSecondBoot, "qcsbl.mbn", 0,
         "The length of file is not correct", 0},
        {"oem header of 1025 bytes", ProgramOemBoot, "oemsblhd.mbn", 1025,
         "The length of file is not correct", 0},
        // The OEM image is opened with its header before its own file is looked at.
        {"oem image empty", ProgramOemBoot, "oemsbl.mbn", 0, "The length of file is not correct",
         1},
        {"amss header missing", ProgramModemSoftware, "amsshd.mbn", -1, "打开文件失败！", 0},
        {"amss header empty", ProgramModemSoftware, "amsshd.mbn", 0, "文件长度不正确", 0},
        {"amss header of 1025 bytes", ProgramModemSoftware, "amsshd.mbn", 1025, "文件长度不正确",
         0},
        {"amss missing", ProgramModemSoftware, "amss.mbn", -1, "打开文件失败!", 1},
        {"efs missing", ProgramEfs, "efs.mbn", -1, "Open file fail", 0},
    };
    PlugInProgrammer();
    ProgramPartitionFirst();
    // Taken after the table has been programmed once, so the partition cases must not add a second
    // request.
    const size_t partitionsBefore = Seen(RequestKind::StreamPartition);
    for (const FileCheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = images_ / c.file;
        const std::filesystem::path kept = temp_.Path() / "kept";
        // The real image is set aside and put back at the end of the round, so that each case
        // starts from a complete set. The EXPECT checks in between let the loop reach that line
        // even when one of them fails.
        std::filesystem::rename(path, kept);
        if (c.size >= 0) {
            WriteImage(c.file, static_cast<size_t>(c.size));
        }
        const size_t opensBefore = Seen(RequestKind::StreamOpen);
        // Texts of earlier cases stay in the log. Comparing everything after this point as one
        // list also catches a text too many.
        const size_t logsBefore = Logged().size();

        EXPECT_FALSE(c.step(Line()));

        const std::vector<std::string> logged = Logged();
        EXPECT_EQ(std::vector<std::string>(logged.begin() + logsBefore, logged.end()),
                  std::vector<std::string>{c.text});
        EXPECT_EQ(Seen(RequestKind::StreamOpen) - opensBefore, c.opensSent);
        EXPECT_EQ(Seen(RequestKind::StreamPartition), partitionsBefore);
        // In a case with a missing file there is nothing to remove; remove() then returns false
        // and does not throw.
        std::filesystem::remove(path);
        std::filesystem::rename(kept, path);
    }
}

struct LadderCase {
    const char* name;
    ProgrammingStep step;
    RequestKind refused;
    size_t requests;  // the step's tries times the link's own attempts
    uint64_t waitsMs;
    int diagReopens;
    int atReopens;
    const char* text;
};

// GoogleTest finds this function by argument-dependent lookup and prints the name; without it a
// parameter would be shown as raw bytes.
void PrintTo(const LadderCase& c, std::ostream* out) {
    *out << c.name;
}

class ImageProgrammingLadderTest : public ImageProgrammingTest,
                                   public testing::WithParamInterface<LadderCase> {};

// Every request of one kind is refused; the step goes through its ladder and gives up.
TEST_P(ImageProgrammingLadderTest, RefusedRequestsAreTriedAsTheStepSays) {
    const LadderCase& c = GetParam();
    PlugInProgrammer();
    ProgramPartitionFirst();
    // Added after the partition table is programmed, so that the fault meets the step under test
    // and not the setup.
    FailEvery(c.refused, kWriteVerifyFailed);
    const size_t requestsBefore = Seen(c.refused);
    const int diagBefore = DiagOpens();
    const int atBefore = AtOpens();

    bool result = true;
    const uint64_t elapsed = TimeOf([&] { result = c.step(Line()); });

    EXPECT_FALSE(result);
    // The last text is the one compared, because the tries before it may log texts of their own.
    EXPECT_EQ(Logged().back(), c.text);
    EXPECT_EQ(Seen(c.refused) - requestsBefore, c.requests);
    EXPECT_EQ(DiagOpens() - diagBefore, c.diagReopens);
    EXPECT_EQ(AtOpens() - atBefore, c.atReopens);
    // The modem's replies add a few milliseconds to the fixed waits.
    EXPECT_GE(elapsed, c.waitsMs);
    // OemBootOpen, for example, has to end between 2,000 and 2,499 ms, so a long wait too many
    // shows as well as one too few.
    EXPECT_LT(elapsed, c.waitsMs + 500);
}

// The link makes each open twice and each close three times by itself. Before a close the small
// images take their progress pauses: five amss blocks of 50 ms, two efs blocks of 500 ms.
INSTANTIATE_TEST_SUITE_P(
    Steps, ImageProgrammingLadderTest,
    testing::Values(LadderCase{"BootHeaderOpen", ProgramBootHeader, RequestKind::StreamOpen, 6,
                               4000, 1, 0, "进入Secondbootloaderheader模式失败!"},
                    LadderCase{"SecondBootOpen", ProgramSecondBoot, RequestKind::StreamOpen, 6,
                               2500, 1, 0, "enter Secondbootloader mode fail!"},
                    LadderCase{"OemBootOpen", ProgramOemBoot, RequestKind::StreamOpen, 4, 2000, 0,
                               0, "enter DownloadOEMbootloader mode fail!"},
                    LadderCase{"ModemSoftwareOpen", ProgramModemSoftware, RequestKind::StreamOpen,
                               6, 94000, 0, 0, "进入DownloadOEMbootloader模式失败!"},
                    LadderCase{"EfsOpen", ProgramEfs, RequestKind::StreamOpen, 6, 4000, 0, 0,
                               "Enter Download EFS mode fail!"},
                    LadderCase{"SecondBootBlock", ProgramSecondBoot, RequestKind::StreamWrite, 3,
                               2500, 1, 0, kWriteFailedText},
                    LadderCase{"ModemSoftwareBlock", ProgramModemSoftware, RequestKind::StreamWrite,
                               4, 8000, 0, 2, kWriteFailedText},
                    LadderCase{"EfsBlock", ProgramEfs, RequestKind::StreamWrite, 3, 8000, 0, 2,
                               kWriteFailedText},
                    LadderCase{"OemBootClose", ProgramOemBoot, RequestKind::StreamClose, 9, 2500, 1,
                               0, "ClosePacket error"},
                    LadderCase{"ModemSoftwareClose", ProgramModemSoftware, RequestKind::StreamClose,
                               9, 2500 + 5 * 50, 0, 1, "ClosePackert error"},
                    LadderCase{"EfsClose", ProgramEfs, RequestKind::StreamClose, 9, 400 + 2 * 500,
                               0, 0, "ClosePackert error"}),
    [](const testing::TestParamInfo<LadderCase>& info) { return info.param.name; });

struct ProgressCase {
    const char* name;
    ProgrammingStep step;
    const char* file;
    size_t blocks;
    std::vector<int> progress;
    uint64_t pausesMs;
};

void PrintTo(const ProgressCase& c, std::ostream* out) {
    *out << c.name;
}

// Both ends are included: Range(37, 57) has 21 values, the starting one and 20 steps.
std::vector<int> Range(int first, int last) {
    std::vector<int> values;
    for (int value = first; value <= last; ++value) {
        values.push_back(value);
    }
    return values;
}

class ImageProgressTest : public ImageProgrammingTest,
                          public testing::WithParamInterface<ProgressCase> {
  protected:
    // The base SetUp() has to run first, as it writes the image set that PlugIn() hands to the
    // modem and that WriteImage() then changes. The progress count is read last, so that
    // StepProgress() leaves out whatever was shown before the step.
    void SetUp() override {
        ImageProgrammingTest::SetUp();
        PlugInProgrammer();
        ProgramPartitionFirst();
        WriteImage(GetParam().file, GetParam().blocks * 1024);
        progressBefore_ = Progress().size();
    }

    std::vector<int> StepProgress() {
        const std::vector<int> all = Progress();
        return std::vector<int>(all.begin() + progressBefore_, all.end());
    }

    size_t progressBefore_ = 0;
};

TEST_P(ImageProgressTest, TheBarAdvancesByBlocksWithItsPauses) {
    const ProgressCase& c = GetParam();
    bool result = false;
    const uint64_t elapsed = TimeOf([&] { result = c.step(Line()); });

    EXPECT_TRUE(result);
    EXPECT_EQ(StepProgress(), c.progress);
    // Each block waits a little for its acknowledgement.
    EXPECT_GE(elapsed, c.pausesMs);
    // The margin is 30 ms a block plus 500 ms: Amss20Blocks pauses for 3,000 ms and has to end
    // before 4,100 ms.
    EXPECT_LT(elapsed, c.pausesMs + c.blocks * 30 + 500);
    EXPECT_EQ(Flashed(c.file)->matchesFile, true);
}

TEST_P(ImageProgressTest, AStopRequestEndsTheStepAtItsFirstProgressStep) {
    const ProgressCase& c = GetParam();
    // Clearing the busy flag is the stop request. It is made before the step begins, yet the step
    // looks at it no earlier than its first progress step, so the image does get started.
    Line().SetBusy(false);

    EXPECT_FALSE(c.step(Line()));

    EXPECT_EQ(Logged().back(), "downloading is stopped by manual!");
    // The starting value and one step on, 37 and 38 for the amss cases and 61 and 62 for efs, and
    // then no more.
    EXPECT_EQ(StepProgress(), std::vector<int>(c.progress.begin(), c.progress.begin() + 2));
    // The image is left open on the modem.
    auto image = Flashed(c.file);
    // Holds both when the modem has no entry for the image and when it has one that was not
    // closed.
    EXPECT_FALSE(image && image->closed);
    EXPECT_EQ(Seen(RequestKind::StreamClose), 0u);
}

// The ranges follow from the block counts: 230 blocks at ten a step make 23 steps, 37 to 60, with
// 23 * 50 + 4,000 = 5,150 ms of pauses. For efs, 38 blocks over the 19 steps from 61 to 80 are two
// a step, with 19 * 500 = 9,500 ms.
INSTANTIATE_TEST_SUITE_P(
    Steps, ImageProgressTest,
    testing::Values(
        // Fewer blocks than progress steps: one step per block, and 45 pauses 2,000 ms.
        ProgressCase{"Amss20Blocks", ProgramModemSoftware, "amss.mbn", 20, Range(37, 57),
                     20 * 50 + 2000},
        // One step per ten blocks, with the pauses at 45 and 60.
        ProgressCase{"Amss230Blocks", ProgramModemSoftware, "amss.mbn", 230, Range(37, 60),
                     23 * 50 + 2 * 2000},
        ProgressCase{"Efs38Blocks", ProgramEfs, "efs.mbn", 38, Range(61, 80), 19 * 500}),
    [](const testing::TestParamInfo<ProgressCase>& info) { return info.param.name; });

// Unlike the boot images, for which an empty file is refused, an empty efs image is programmed:
// opened, written once with no data and closed.
TEST_F(ImageProgrammingTest, AnEmptyEfsImageIsOneEmptyBlock) {
    PlugInProgrammer();
    ProgramPartitionFirst();
    WriteImage("efs.mbn", 0);

    EXPECT_TRUE(ProgramEfs(Line()));

    EXPECT_EQ(Seen(RequestKind::StreamWrite), 1u);
    auto image = Flashed("efs.mbn");
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->closed);
    EXPECT_EQ(image->size, 0u);
}

}  // namespace
}  // namespace varnholt
