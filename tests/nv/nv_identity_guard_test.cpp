/*
 * Checks when a restore asks the operator before writing a backup that seems to come from another
 * modem. A test plugs in a simulated modem, writes a backup with a chosen identity and calls the
 * guard with a callback that records the question and gives the answer. The guard's result says
 * whether the restore may go on; it sends no NV write itself.
 */
#include "nv/nv_identity_guard.h"

#include <gtest/gtest.h>

#include "nv/nv_sim_fixture.h"
#include "nv/sim_backup_records.h"

namespace varnholt {
namespace {

constexpr char kIdentityImei[] = "356938035643809";
constexpr char kOtherImei[] = "490154203237518";
constexpr uint32_t kIdentityEsn = 0x80A1B2C3;
constexpr uint32_t kOtherEsn = 0x1234ABCD;

struct GuardCase {
    const char* name;
    std::string fileImei;  // empty: the file holds no IMEI
    uint32_t fileEsn;      // 0: the file holds no ESN
    bool modemKeepsImei;   // false: a freshly flashed modem without its NV items
    uint32_t modemEsn;
    bool asked;
    std::string lastLogged;
};

void PrintTo(const GuardCase& c, std::ostream* out) {
    *out << c.name;
}

class NvIdentityGuardTest : public NvSimFixture, public testing::WithParamInterface<GuardCase> {
  protected:
    // A backup as the upgrade writes it, of a modem with this identity.
    std::string WriteBackup(const std::string& imei, uint32_t esn) {
        // An empty IMEI cannot be passed on to build a store, so a normal one is used and its
        // record, item 550 at position 714, is then made inactive.
        NvBackupRecords records =
            BackupRecordsOf(sim::DefaultNvStore(imei.empty() ? kIdentityImei : imei, esn));
        if (imei.empty()) {
            records[714] = {550, {}, NV_NOTACTIVE_S};
        }
        const std::string path = File("Channel1.nvm");
        WriteBytes(path, EncodeNvBackupRecords(records));
        return path;
    }

    std::vector<std::string> questions_;
};

TEST_P(NvIdentityGuardTest, RefusesAnotherModemsItemsUnlessConfirmed) {
    const GuardCase& c = GetParam();
    sim::NvStore store = sim::DefaultNvStore(kIdentityImei, c.modemEsn);
    if (!c.modemKeepsImei) {
        // Takes away the stored IMEI, while the ESN given to Plug remains, so the modem can be
        // told only by its ESN.
        store.Wipe();
    }
    Plug({.esn = c.modemEsn, .nv = store});
    const std::string path = WriteBackup(c.fileImei, c.fileEsn);
    // Both answers are tried on the same modem and file. Where no question is due, the guard has
    // to return true both times, whatever the callback would have said.
    for (bool confirmed : {false, true}) {
        SCOPED_TRACE(confirmed);
        questions_.clear();
        const bool goesOn = GuardNvIdentity(nv_, path, [&](int line, const std::string& question) {
            EXPECT_EQ(line, 0);
            questions_.push_back(question);
            return confirmed;
        });
        EXPECT_EQ(questions_.size(), c.asked ? 1u : 0u);
        EXPECT_EQ(goesOn, !c.asked || confirmed);
        if (c.asked && !confirmed) {
            EXPECT_EQ(Logged().back(), c.lastLogged);
        }
    }
    // Holds after the confirmed pass too: agreeing only lets the restore go on.
    EXPECT_EQ(CountRequests(sim::RequestKind::NvWrite), 0u);
}

// One differing number is enough to ask: OtherImei has the right ESN, and OtherEsnFreshlyFlashed
// has no IMEI in the modem to compare. A number absent on either side does not count as a
// difference, so a file without identity passes unasked.
INSTANTIATE_TEST_SUITE_P(
    Identities, NvIdentityGuardTest,
    testing::Values(
        GuardCase{"SameModem", kIdentityImei, kIdentityEsn, true, kIdentityEsn, false, ""},
        GuardCase{"SameModemFreshlyFlashed", kIdentityImei, kIdentityEsn, false, kIdentityEsn,
                  false, ""},
        GuardCase{"OtherImei", kOtherImei, kIdentityEsn, true, kIdentityEsn, true,
                  "NV restore refused: the NV backup file belongs to another modem; nothing was "
                  "written"},
        GuardCase{"OtherEsnFreshlyFlashed", kIdentityImei, kOtherEsn, false, kIdentityEsn, true,
                  "NV restore refused: the NV backup file belongs to another modem; nothing was "
                  "written"},
        GuardCase{"FileWithoutIdentity", "", 0, true, kIdentityEsn, false, ""}),
    [](const testing::TestParamInfo<GuardCase>& info) { return info.param.name; });

TEST_F(NvIdentityGuardTest, NamesBothModemsInItsQuestionAndTheTranscript) {
    Plug();
    const std::string path = WriteBackup(kOtherImei, kOtherEsn);
    std::string asked;
    EXPECT_TRUE(GuardNvIdentity(nv_, path, [&](int, const std::string& question) {
        asked = question;
        return true;
    }));
    EXPECT_EQ(asked, "The NV backup file " + path +
                         " belongs to another modem (IMEI 490154203237518, ESN 1234abcd) than the "
                         "one on line 1 (IMEI 356938035643809, ESN 80a1b2c3). Writing it would "
                         "give this modem another modem's calibration and identity. Write it all "
                         "the same?");
    const auto logged = Logged();
    EXPECT_EQ(std::vector<std::string>(logged.end() - 2, logged.end()),
              (std::vector<std::string>{
                  "NV backup of IMEI 490154203237518, ESN 1234abcd; this modem: IMEI "
                  "356938035643809, ESN 80a1b2c3",
                  "The operator confirmed: the NV items of another modem are written"}));
}

TEST_F(NvIdentityGuardTest, AMissingFileIsLeftToTheRestore) {
    Plug();
    // The null callback shows that no question is asked: calling an empty std::function would
    // throw. The guard returns true without a log line or box, so the restore is the one to report
    // the missing file.
    EXPECT_TRUE(GuardNvIdentity(nv_, File("missing.nvm"), nullptr));
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_TRUE(Logged().empty());
}

}  // namespace
}  // namespace varnholt
