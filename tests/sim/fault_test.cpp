#include "sim/fault.h"

#include <gtest/gtest.h>

namespace varnholt::sim {
namespace {

TEST(FaultTextTest, ParsesEveryPart) {
    // first is the occurrence where the fault begins, counted from 1, and times is how many it
    // hits from there, with 0 for no end. So "@3" gives 3 and 1, "@2+3" gives 2 and 3, and "@5*"
    // gives 5 and 0.
    struct Case {
        const char* text;
        RequestKind kind;
        std::optional<uint16_t> item;
        uint32_t first, times;
        FaultAction action;
        uint32_t value, value2;
    };
    const Case cases[] = {
        {"nvread#22@3=nvstatus:5", RequestKind::NvRead, 22, 3, 1, FaultAction::NvStatus, 5, 0},
        {"hello*=silence", RequestKind::StreamHello, {}, 1, 0, FaultAction::Silence, 0, 0},
        {"streamwrite@5*=delay:3500",
         RequestKind::StreamWrite,
         {},
         5,
         0,
         FaultAction::Delay,
         3500,
         0},
        {"esn@2+3=diagerror:0x13", RequestKind::DiagEsn, {}, 2, 3, FaultAction::DiagError, 0x13, 0},
        {"restart=renumber:20,21", RequestKind::Restart, {}, 1, 1, FaultAction::Renumber, 20, 21},
        {"dloadwrite=nak:2", RequestKind::DloadWrite, {}, 1, 1, FaultAction::Nak, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto fault = ParseFault(c.text);
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->kind, c.kind);
        EXPECT_EQ(fault->item, c.item);
        EXPECT_EQ(fault->first, c.first);
        EXPECT_EQ(fault->times, c.times);
        EXPECT_EQ(fault->action, c.action);
        EXPECT_EQ(fault->value, c.value);
        EXPECT_EQ(fault->value2, c.value2);
    }
}

TEST(FaultTextTest, RefusesMalformedText) {
    // Occurrences start at 1, which rules out "@0"; "*" and "+1" exclude each other; 70000 does
    // not fit a 16-bit item number; and a comma demands a second value.
    for (const char* text :
         {"", "nvread", "nvread=", "bogus=silence", "esn=bogus", "esn@0=silence", "esn@=silence",
          "esn@2*+1=silence", "nvread#70000=silence", "esn=delay:x", "esn=delay:5,"}) {
        EXPECT_FALSE(ParseFault(text)) << text;
    }
}

// A fault whose action the request kind's replies do not have would change nothing in a run
// that was meant to test it.
TEST(FaultTextTest, TellsAFaultThatCanNeverFire) {
    const struct {
        const char* text;
        const char* reason;  // empty: it can fire
    } cases[] = {
        {"partition@1+9=nak", "nak never hits partition: only the boot loader's DLOAD requests"},
        {"esn=streamerror:1", "streamerror never hits esn"},
        {"dloadwrite=diagerror:0x13", "diagerror never hits dloadwrite"},
        {"gmr=badcrc", "badcrc never hits gmr: it has no framed reply"},
        {"esn=noopenflag", "noopenflag never hits esn"},
        {"version=nvstatus:5", "nvstatus never hits version"},
        {"nvread=checkresult:1", "checkresult never hits nvread"},
        {"hello=aterror", "aterror never hits hello"},
        {"esn=neverreturn", "neverreturn never hits esn: it acts on restarts only"},
        {"restart=delay:100", "delay never hits restart: a restart has no reply"},
        {"esn#22=silence", "only NV reads and writes name an item"},
        {"nvread#22@3=nvstatus:5", ""},
        {"nvwrite#90@1+12=nvstatus:4", ""},
        {"esn*=diagerror:0x13", ""},
        {"downloadcheck=checkresult:2", ""},
        {"dloadwrite=nak:2", ""},
        {"open=noopenflag", ""},
        {"streamwrite@5*=delay:3500", ""},
        {"kcdrun=aterror", ""},
        {"qcdmg=twice:10", ""},
        {"restart=replug", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto fault = ParseFault(c.text);
        ASSERT_TRUE(fault);
        const std::string never = FaultNeverFires(*fault);
        if (*c.reason == '\0') {
            EXPECT_EQ(never, "");
        } else {
            EXPECT_NE(never.find(c.reason), std::string::npos) << never;
        }
    }
}

TEST(FaultPlanTest, CountsOccurrencesPerKindAndPerItem) {
    FaultPlan plan;
    plan.Add({.kind = RequestKind::NvRead, .item = 22, .first = 2, .action = FaultAction::Silence});
    plan.Add({.kind = RequestKind::DiagEsn, .first = 2, .times = 2, .action = FaultAction::Delay});
    plan.Add({.kind = RequestKind::StreamHello, .times = 0, .action = FaultAction::Silence});

    // Reads of item 23 must not advance the count for item 22.
    EXPECT_TRUE(plan.Hit(RequestKind::NvRead, 23).empty());
    EXPECT_TRUE(plan.Hit(RequestKind::NvRead, 22).empty());  // first read of item 22
    EXPECT_TRUE(plan.Hit(RequestKind::NvRead, 23).empty());
    EXPECT_EQ(plan.Hit(RequestKind::NvRead, 22).size(), 1u);  // second read of item 22
    EXPECT_TRUE(plan.Hit(RequestKind::NvRead, 22).empty());

    std::vector<size_t> esnHits;
    for (int i = 0; i < 5; ++i) {
        esnHits.push_back(plan.Hit(RequestKind::DiagEsn, std::nullopt).size());
    }
    // Starting at 2 for 2 times, the fault hits the second and third requests only.
    EXPECT_EQ(esnHits, (std::vector<size_t>{0, 1, 1, 0, 0}));

    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(plan.Hit(RequestKind::StreamHello, std::nullopt).size(), 1u);
    }
}

}  // namespace
}  // namespace varnholt::sim
