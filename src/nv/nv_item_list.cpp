/*
 * Holds the NV items the program works with, written as ranges and expanded at compile time into
 * one flat array of ids. NewNvBackupRecords copies that order into a fresh set of records and
 * closes it with the end marker. Because some ranges overlap, an id can occur more than once, and
 * code that looks items up by id must allow for it.
 */
#include "nv/nv_item_list.h"

namespace varnholt {
namespace {

// Both ends are included: {519, 525} stands for 7 items.
struct IdRange {
    uint16_t first;
    uint16_t last;
};

// The order is the modem maker's and is kept as it stands, overlaps included.
constexpr IdRange kRanges[] = {
    {0, 0},       {22, 22},     {90, 90},     {141, 141},   {148, 148},   {453, 453},
    {519, 525},   {529, 545},   {569, 573},   {724, 735},   {740, 816},   {819, 822},
    {856, 876},   {878, 878},   {916, 917},   {1058, 1097}, {1102, 1105}, {1143, 1144},
    {1152, 1158}, {1161, 1161}, {1168, 1169}, {1173, 1176}, {1181, 1184}, {1186, 1188},
    {1196, 1200}, {1284, 1284}, {1297, 1298}, {1323, 1323}, {1336, 1337}, {1345, 1348},
    {1795, 1798}, {1801, 1802}, {1814, 1815}, {1823, 1829}, {1832, 1832}, {1839, 1840},
    {1844, 1847}, {1861, 1864}, {1866, 1868}, {1971, 1976}, {2009, 2020}, {2724, 2729},
    {2030, 2041}, {2055, 2066}, {2521, 2552}, {2585, 2592}, {2553, 2584}, {2593, 2648},
    {2724, 2741}, {2743, 2743}, {2745, 2745}, {2749, 2749}, {2770, 2777}, {3059, 3062},
    {3502, 3505}, {3650, 3651}, {3675, 3675}, {3659, 3665}, {3676, 3676}, {3680, 3683},
    {3688, 3689}, {3691, 3691}, {3693, 3695}, {3706, 3709}, {3714, 3717}, {3746, 3751},
    {3759, 3759}, {3767, 3767}, {3765, 3765}, {3778, 3780}, {3766, 3766}, {3781, 3783},
    {3789, 3790}, {3804, 3812}, {3815, 3817}, {3819, 3848}, {3969, 3984}, {4179, 4182},
    {4403, 4403}, {4401, 4401}, {4408, 4408}, {4406, 4406}, {4423, 4423}, {4421, 4421},
    {4413, 4413}, {4411, 4411}, {4965, 4965}, {4970, 4970}, {4975, 4975}, {4969, 4969},
    {4974, 4974}, {4979, 4979}, {4871, 4872}, {4965, 4965}, {4970, 4970}, {4975, 4975},
    {4990, 4990}, {4161, 4164}, {4169, 4172}, {4994, 4994}, {5570, 5594}, {5800, 5824},
    {6000, 6024}, {6300, 6324}, {550, 550},
};

constexpr size_t CountIds() {
    size_t count = 0;
    for (const IdRange& range : kRanges) {
        count += range.last - range.first + 1u;
    }
    return count;
}

// A range table that no longer adds up to the declared size fails to compile here, instead of
// leaving zeros at the end of the expanded array.
static_assert(CountIds() == kNvItemListSize);

constexpr std::array<uint16_t, kNvItemListSize> ExpandRanges() {
    std::array<uint16_t, kNvItemListSize> ids{};
    size_t position = 0;
    for (const IdRange& range : kRanges) {
        // The counter is wider than an id, so even a range ending at 65535 would end the loop. The
        // first six ranges hold one id each, so 519 lands at position 6.
        for (uint32_t id = range.first; id <= range.last; ++id) {
            ids[position++] = static_cast<uint16_t>(id);
        }
    }
    return ids;
}

constexpr std::array<uint16_t, kNvItemListSize> kNvItemList = ExpandRanges();

}  // namespace

const std::array<uint16_t, kNvItemListSize>& NvItemList() {
    return kNvItemList;
}

std::unique_ptr<NvBackupRecords> NewNvBackupRecords() {
    auto records = std::make_unique<NvBackupRecords>();
    // The slot right behind the last id takes the end marker, so the record count must exceed the
    // list size.
    for (size_t i = 0; i < kNvItemListSize; ++i) {
        (*records)[i].item = kNvItemList[i];
    }
    (*records)[kNvItemListSize].item = kNvEndMarkerId;
    return records;
}

}  // namespace varnholt
