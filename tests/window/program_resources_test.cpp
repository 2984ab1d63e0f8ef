// What varnholt.exe itself carries: nothing else opens the shipped program's resources, and one
// left out of its link would go unnoticed (no elevation, old common controls, empty pictures).
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "imageset/image_set_table.h"
#include "platform/win32/wide_text.h"
#include "ui/form_description.h"

namespace varnholt {
namespace {

// The W forms of RT_MANIFEST and RT_VERSION.
const LPCWSTR kManifestType = MAKEINTRESOURCEW(24);
// Resource types are numbers wrapped in a pointer, so these constants are passed on as they are
// and must not be read as text.
const LPCWSTR kVersionType = MAKEINTRESOURCEW(16);

class ProgramResourcesTest : public testing::Test {
  protected:
    // Maps the program as data: its resources can be read, but none of its code runs and it needs
    // no elevation.
    ProgramResourcesTest()
        : program_(LoadLibraryExW(WideFromUtf8(VARNHOLT_PROGRAM).c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~ProgramResourcesTest() override {
        if (program_ != nullptr) {
            FreeLibrary(program_);
        }
    }

    // The view points into the mapped program and is valid only while program_ stays loaded. A
    // resource that is not there gives an empty view, the same as one of zero length.
    std::string_view Resource(LPCWSTR type, int id) const {
        HRSRC found = FindResourceW(program_, MAKEINTRESOURCEW(id), type);
        if (found == nullptr) {
            return {};
        }
        return {static_cast<const char*>(LockResource(LoadResource(program_, found))),
                SizeofResource(program_, found)};
    }

    const HMODULE program_;
};

TEST_F(ProgramResourcesTest, TheManifestAsksForAdministratorCommonControls6AndPerMonitorDpi) {
    // A null module would make FindResourceW search the test program itself, so the test must stop
    // here.
    ASSERT_NE(program_, nullptr) << VARNHOLT_PROGRAM;
    const std::string_view manifest = Resource(kManifestType, 1);
    for (const char* wanted :
         {R"(level="requireAdministrator")", R"(uiAccess="false")",
          R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")", "PerMonitorV2"}) {
        EXPECT_NE(manifest.find(wanted), std::string_view::npos) << "the manifest lacks " << wanted;
    }
}

TEST_F(ProgramResourcesTest, ItCarriesItsVersionThePicturesAtTheirSizesAndTheImageSet) {
    ASSERT_NE(program_, nullptr) << VARNHOLT_PROGRAM;
    // The signature is searched for with an explicit length of 4, as raw bytes in little-endian
    // order.
    const std::string_view version = Resource(kVersionType, 1);
    EXPECT_NE(version.find(std::string_view("\xBD\x04\xEF\xFE", 4)), std::string_view::npos)
        << "no fixed file information";

    for (const BitmapDescription& picture : FormBitmaps()) {
        SCOPED_TRACE(picture.caption);
        // Zero width and height without LR_DEFAULTSIZE load the picture at its stored size, so the
        // checks below measure the resource and not a scaled copy.
        auto bitmap = static_cast<HBITMAP>(LoadImageW(program_, MAKEINTRESOURCEW(picture.id),
                                                      IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS));
        ASSERT_NE(bitmap, nullptr);
        BITMAP size{};
        GetObjectW(bitmap, sizeof size, &size);
        EXPECT_EQ(size.bmWidth, picture.widthPx);
        EXPECT_EQ(size.bmHeight, picture.heightPx);
        // A bitmap loaded without LR_SHARED belongs to the caller.
        DeleteObject(bitmap);
    }

    const auto sourceType = L"SOURCEMBN";
    for (const ImageSetEntry& entry : kFirmwareFiles) {
        // Checks presence and a length above zero; the contents are not compared.
        EXPECT_FALSE(Resource(sourceType, entry.resourceId).empty()) << entry.fileName;
    }
    EXPECT_FALSE(Resource(sourceType, kCompanionLibraryResourceId).empty()) << "ResetUSB.dll";
}

// Explorer, the taskbar and the title bar each take the size they show from the program's first
// icon; a size that is missing is scaled from another and blurs.
TEST_F(ProgramResourcesTest, ItsIconCarriesTheSizesWindowsShows) {
    ASSERT_NE(program_, nullptr) << VARNHOLT_PROGRAM;
    const std::string_view group = Resource(MAKEINTRESOURCEW(14), 1);  // RT_GROUP_ICON
    ASSERT_GE(group.size(), 6u) << "no icon";
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(group[at]); };
    const size_t count = byte(4) | byte(5) << 8;
    ASSERT_GE(group.size(), 6 + 14 * count);
    std::set<int> widths;
    for (size_t entry = 0; entry < count; ++entry) {
        const int width = byte(6 + 14 * entry);
        widths.insert(width == 0 ? 256 : width);  // 0 stands for 256
    }
    for (int wanted : {16, 24, 32, 48, 256}) {
        EXPECT_TRUE(widths.count(wanted)) << "no " << wanted << " pixel icon";
    }
}

}  // namespace
}  // namespace varnholt
