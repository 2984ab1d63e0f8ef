/*
 * Checks the simulated modem's NV items at two levels: the store itself, where an item's access
 * mode decides what reads and writes do, and the default population built on it from an IMEI and
 * an ESN. The population has to be the same on every run, because other tests rely on the state of
 * particular items.
 */
#include "sim/nv_store.h"

#include <gtest/gtest.h>

#include "sim/nv_item_list.h"

namespace varnholt::sim {
namespace {

TEST(NvStoreTest, DefaultPopulationHoldsEveryListedItem) {
    const NvStore store = DefaultNvStore("356938035643809", 0x80A1B2C3);
    size_t inactive = 0, readOnly = 0;
    for (uint16_t item : FactoryNvItems()) {
        // Fatal on purpose: the lookup below would throw for a missing item.
        ASSERT_TRUE(store.Items().contains(item)) << item;
        auto access = store.Items().at(item).access;
        inactive += access == NvItem::Access::Inactive;
        readOnly += access == NvItem::Access::ReadOnly;
    }
    EXPECT_EQ(FactoryNvItems().size(), 715u);
    EXPECT_EQ(FactoryNvItems().front(), 0);
    // This is the last entry in list order, not necessarily the largest number: 715 entries cannot
    // all be different and lie within 0 to 550.
    EXPECT_EQ(FactoryNvItems().back(), 550);
    EXPECT_GT(inactive, 0u);
    EXPECT_GT(readOnly, 0u);
    // The same contents on every run, different per item.
    EXPECT_EQ(store, DefaultNvStore("356938035643809", 0x80A1B2C3));
    EXPECT_NE(store.Read(22).data, store.Read(90).data);
}

// The IMEI as BCD behind the type nibble, the ESN little-endian.
TEST(NvStoreTest, IdentityIsStoredAsTheModemKeepsIt) {
    const NvBytes data = EncodeImei("356938035643809");
    // The first digit, 3, sits in the high nibble of 0x3A. The others follow in pairs with the
    // earlier digit low, so 5 and 6 give 0x65, and 9 and 3 give 0x39. The rest of the array is
    // zero.
    const NvBytes expected = {0x08, 0x3A, 0x65, 0x39, 0x08, 0x53, 0x46, 0x83, 0x90};
    EXPECT_EQ(data, expected);
    const NvStore store = DefaultNvStore("356938035643809", 0x80A1B2C3);
    EXPECT_EQ(store.Read(550).data, expected);
    EXPECT_EQ(store.Read(0).data, (NvBytes{0xC3, 0xB2, 0xA1, 0x80}));
}

TEST(NvStoreTest, AccessDecidesWhatReadsAndWritesDo) {
    NvStore store;
    NvBytes data{};
    data[0] = 0x42;
    store.Set(1, {data, NvItem::Access::Active});
    store.Set(2, {data, NvItem::Access::Inactive});
    store.Set(3, {data, NvItem::Access::ReadOnly});

    EXPECT_EQ(store.Read(1).status, kNvDone);
    EXPECT_EQ(store.Read(1).data, data);
    EXPECT_EQ(store.Read(2).status, kNvNotActive);
    // The stored data stays hidden: an inactive item reads as zeros, with the same status as item
    // 9, which was never set.
    EXPECT_EQ(store.Read(2).data, NvBytes{});
    EXPECT_EQ(store.Read(3).status, kNvDone);
    EXPECT_EQ(store.Read(9).status, kNvNotActive);

    NvBytes other{};
    other[0] = 0x17;
    EXPECT_EQ(store.Write(3, other), kNvReadOnly);
    EXPECT_EQ(store.Read(3).data, data);
    EXPECT_EQ(store.Write(2, other), kNvDone);  // a write activates
    EXPECT_EQ(store.Read(2).data, other);
    EXPECT_EQ(store.Write(9, other), kNvDone);

    store.Wipe();
    EXPECT_EQ(store.Read(1).status, kNvNotActive);
}

}  // namespace
}  // namespace varnholt::sim
