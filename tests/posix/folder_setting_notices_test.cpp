#include "platform/folder_setting_notices.h"

#include <gtest/gtest.h>

#include "posix/scoped_environment.h"

namespace varnholt {
namespace {

// The folder named here follows from the HOME that the loop sets, /home/op, so the two have to
// change together.
constexpr const char* kIgnoredData =
    "XDG_DATA_HOME is not an absolute path (rel/data) and is ignored, as the XDG rules ask; the "
    "data folder is /home/op/.local/share/varnholt";
constexpr const char* kIgnoredState =
    "XDG_STATE_HOME is not an absolute path (rel/state) and is ignored, as the XDG rules ask; "
    "the state folder is /home/op/.local/state/varnholt";

TEST(FolderSettingNoticesTest, ARelativeXdgFolderIsIgnoredWithANoticeNamingTheFolderUsed) {
    struct Case {
        const char* what;
        std::optional<std::string> dataHome;
        std::optional<std::string> stateHome;
        std::optional<std::string> stateOverride;
        std::vector<std::string> notices;
    };
    // The first row fixes the order, data before state. In the last row the state home is relative
    // too, yet no notice comes, because VARNHOLT_STATE_DIR already decides the state folder.
    const Case cases[] = {
        {"both relative", "rel/data", "rel/state", std::nullopt, {kIgnoredData, kIgnoredState}},
        {"relative state home", std::nullopt, "rel/state", std::nullopt, {kIgnoredState}},
        {"absolute and empty", "/data", "", std::nullopt, {}},
        {"unset", std::nullopt, std::nullopt, std::nullopt, {}},
        {"state folder given outright", "/data", "rel/state", "/state", {}},
    };
    for (const Case& c : cases) {
        ScopedEnvironment environment({{"HOME", "/home/op"},
                                       {"XDG_DATA_HOME", c.dataHome},
                                       {"XDG_STATE_HOME", c.stateHome},
                                       {"VARNHOLT_STATE_DIR", c.stateOverride}});
        EXPECT_EQ(FolderSettingNotices(), c.notices) << c.what;
    }
}

}  // namespace
}  // namespace varnholt
