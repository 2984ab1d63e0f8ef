/*
 * Loads a real library through the system loader, calls one of its exports, and checks that an
 * unknown export and a missing file both give null.
 */
#include "platform/system_library_loader.h"

#include <gtest/gtest.h>

#include "platform/utf8_path.h"

namespace varnholt {
namespace {

// Through the companion library that the build embeds.
TEST(SystemLibraryLoaderTest, LoadsTheCompanionLibraryAndFindsItsExport) {
    SystemLibraryLoader loader;
    auto library =
        loader.Load(Utf8FromPath(std::filesystem::path(VARNHOLT_REPLUG_LIBRARY).make_preferred()));
    ASSERT_NE(library, nullptr);
    const auto replug = reinterpret_cast<int (*)(const char*)>(library->FindFunction("Replug"));
    ASSERT_NE(replug, nullptr);
    // The call itself proves that the address is usable.
    EXPECT_NE(replug("not a device text"), 0);
    EXPECT_EQ(library->FindFunction("Unplug"), nullptr);
    EXPECT_EQ(loader.Load(Utf8FromPath(
                  std::filesystem::path(VARNHOLT_REPLUG_LIBRARY).parent_path() / "Missing.lib")),
              nullptr);
}

}  // namespace
}  // namespace varnholt
