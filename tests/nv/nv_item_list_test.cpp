/*
 * Pins the NV item list by its size, its two ends, a plain sum and a sum weighted by position, and
 * names the ids that repeat. The last test builds the expected bytes from the list itself, so it
 * checks how records are encoded and leaves the list's content to the tests before it.
 */
#include "nv/nv_item_list.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>

#include "nv/nv_backup_file.h"

namespace varnholt {
namespace {

TEST(NvItemList, HasTheModemMakersEntriesInTheirOrder) {
    const auto& list = NvItemList();
    ASSERT_EQ(list.size(), 715u);
    EXPECT_EQ(list.front(), 0);
    EXPECT_EQ(list.back(), 550);
    // Fingerprints of the ids and of their order, taken from the list as the maker gives it.
    EXPECT_EQ(std::accumulate(list.begin(), list.end(), 0ull), 1936629ull);
    uint64_t weighted = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        // The plain sum stays the same when two ids trade places; the weights catch that, as a, b
        // gives a + 2b but b, a gives b + 2a.
        weighted = (weighted + (i + 1) * list[i]) % 1000000007ull;
    }
    EXPECT_EQ(weighted, 939009780ull);
}

TEST(NvItemList, NineIdsOccurTwiceAtTheirPositions) {
    const auto& list = NvItemList();
    std::map<uint16_t, std::vector<size_t>> positions;
    for (size_t i = 0; i < list.size(); ++i) {
        positions[list[i]].push_back(i);
    }
    std::map<uint16_t, std::vector<size_t>> twice;
    for (const auto& [id, at] : positions) {
        if (at.size() > 1) {
            twice[id] = at;
        }
    }
    const std::map<uint16_t, std::vector<size_t>> expected = {
        {2724, {281, 439}}, {2725, {282, 440}}, {2726, {283, 441}},
        {2727, {284, 442}}, {2728, {285, 443}}, {2729, {286, 444}},
        {4965, {593, 601}}, {4970, {594, 602}}, {4975, {595, 603}},
    };
    EXPECT_EQ(twice, expected);
}

TEST(NvItemList, FreshRecordsHaveTheFileImageOfTheList) {
    const auto bytes = EncodeNvBackupRecords(*NewNvBackupRecords());
    ASSERT_EQ(bytes.size(), 98328u);
    std::vector<uint8_t> expected(98328, 0);
    for (size_t i = 0; i < NvItemList().size(); ++i) {
        // A record takes 136 bytes and starts with its id, low byte first. The 98328 bytes are 723
        // records: 715 listed, the end marker at byte 97240, and seven left zero.
        expected[i * 136] = static_cast<uint8_t>(NvItemList()[i]);
        expected[i * 136 + 1] = static_cast<uint8_t>(NvItemList()[i] >> 8);
    }
    expected[715 * 136] = 0x40;  // 8000, the end marker
    expected[715 * 136 + 1] = 0x1F;
    EXPECT_EQ(bytes, expected);
}

}  // namespace
}  // namespace varnholt
