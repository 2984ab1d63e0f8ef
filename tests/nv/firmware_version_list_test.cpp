/*
 * Checks that a version text counts as listed when the whole of it matches an entry, whatever its
 * case.
 */
#include "nv/firmware_version_list.h"

#include <gtest/gtest.h>

namespace varnholt {
namespace {

TEST(IsListedVersionText, ComparesTheWholeTextInCapitals) {
    struct Case {
        const char* version;
        bool listed;
    };
    // The refused texts around B06 have a blank or a digit too many or a digit too few, so neither
    // a prefix nor a trimmed text may match.
    const Case cases[] = {
        {"BD_BRISADASTELV1.0.0B01", true},
        {"bd_nordvikdastelv1.0.0b06", true},
        {"Bd_ClNordvikDastelV1.0.0B01_t20080927", true},
        {"BD_NORDVIKDASTELV1.0.0B09", true},
        {"BD_NORDVIKDASTELV1.0.0B06 ", false},
        {"BD_NORDVIKDASTELV1.0.0B066", false},
        {"BD_NORDVIKDASTELV1.0.0B0", false},
        {"BD_NORDVIKDASTELV1.0.0B05", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsListedVersionText(c.version), c.listed) << c.version;
    }
}

}  // namespace
}  // namespace varnholt
