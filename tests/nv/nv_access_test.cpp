/*
 * Tests two steps that talk to a simulated phone: asking for its firmware version and sending it
 * the version block of an image. Faults given to Plug make the phone silent or make it refuse, and
 * the tests count the requests that reached it. Time comes from the fixture's clock, so the waits
 * between tries can be checked as numbers. Neither step may hang or give up on a phone that
 * answers late or refuses.
 */
#include <gtest/gtest.h>

#include "nv/firmware_version_list.h"
#include "nv/image_version_block.h"
#include "nv/nv_sim_fixture.h"
#include "nv/prepare_nv_access.h"

namespace varnholt {
namespace {

using sim::Fault;
using sim::FaultAction;
using sim::RequestKind;

class IsListedFirmwareVersionTest : public NvSimFixture {};

TEST_F(IsListedFirmwareVersionTest, AsksUpToThreeTimesAndComparesTheAnswer) {
    struct Case {
        const char* name;
        std::string version;
        std::vector<Fault> faults;
        bool listed;
        size_t queries;
        uint64_t waitedMs;
    };
    // With times = 2 the first two queries stay unanswered and the third succeeds; times = 0
    // leaves all of them unanswered.
    const Case cases[] = {
        {"listed", "BD_NORDVIKDASTELV1.0.0B06", {}, true, 1, 0},
        {"not listed", "BD_NORDVIKDASTELV1.0.0B05", {}, false, 1, 0},
        {"answers late",
         "bd_nordvikdastelv1.0.0b07",
         {{.kind = RequestKind::DiagVersion, .times = 2}},
         true,
         3,
         2000},
        {"silent",
         "BD_NORDVIKDASTELV1.0.0B06",
         {{.kind = RequestKind::DiagVersion, .times = 0}},
         false,
         3,
         3000},
    };
    int port = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The port of the previous case is closed first, and each phone gets new numbers: 10 and
        // 11, then 12 and 13.
        link_.Port().Close();
        Plug({.factoryVersion = c.version,
              .diagPort = port,
              .atPort = port + 1,
              .faults = c.faults});
        port += 2;
        const uint64_t start = clock_.Now();
        EXPECT_EQ(IsListedFirmwareVersion(link_, clock_), c.listed);
        EXPECT_EQ(CountRequests(RequestKind::DiagVersion), c.queries);
        // Each unanswered query also waits out its 300 ms time-out.
        EXPECT_GE(clock_.Now() - start, c.waitedMs);
        // The silent case takes 3 * (1000 + 300) = 3900, under its limit of 4000; a fourth round
        // would break it.
        EXPECT_LT(clock_.Now() - start, c.waitedMs + 1000);
    }
}

class PrepareNvAccessTest : public NvSimFixture {
  protected:
    // Writes the image to disk and puts its path into the record; a test that skips this has no
    // image to search.
    void UseImage(const std::string& image) {
        const std::string path = File("amss.mbn");
        WriteBytes(path, {image.begin(), image.end()});
        std::copy(path.begin(), path.end(), record_.amssImagePath);
    }
};

TEST_F(PrepareNvAccessTest, SendsTheBlockOnceWhenTheModemAcceptsIt) {
    std::string image(4096, '\x11');
    std::copy(kImageVersionMarker.begin(), kImageVersionMarker.end(), image.begin() + 1024);
    UseImage(image);
    Plug();
    PrepareNvAccess(nv_);
    EXPECT_EQ(CountRequests(RequestKind::DownloadCheck), 1u);
    EXPECT_EQ(Logged(), std::vector<std::string>{"Search  data...."});
}

TEST_F(PrepareNvAccessTest, SendsItOnceMoreWhenRefusedAndGoesOnWhatever) {
    Plug({.faults = {{.kind = RequestKind::DownloadCheck,
                      .times = 0,
                      .action = FaultAction::CheckResult,
                      .value = 2}}});
    PrepareNvAccess(nv_);  // no amss image at all
    // A refusal is an answer, so each of the two checks writes one request; DownloadCheck repeats
    // itself only on silence.
    EXPECT_EQ(CountRequests(RequestKind::DownloadCheck), 2u);
    // The image is opened once, although the check is sent twice.
    EXPECT_EQ(Logged(), std::vector<std::string>{"open file fail"});
    EXPECT_EQ(link_.LastError(), "Cannot pass the download check, Since main ver error");
}

}  // namespace
}  // namespace varnholt
