#include "ui/text_translations.h"

#include <gtest/gtest.h>

namespace varnholt {
namespace {

struct TranslationCase {
    const char* text;
    TextLanguage language;
    std::optional<std::string> expected;
};

TEST(TextTranslationsTest, TranslatesTheChineseTextsWithTheirValuesInPlace) {
    const TranslationCase cases[] = {
        {"备份NV区成功", TextLanguage::English, "The NV backup succeeded"},
        {"备份NV区成功", TextLanguage::Swedish, "Säkerhetskopieringen av NV-området lyckades"},
        {"在存取 /home/op/Channel1.nvm 时磁盘已满。", TextLanguage::English,
         "The disk was full while accessing /home/op/Channel1.nvm."},
        {"线路 1 失败,保存数据到 /a b/Channel1.nvm (13)", TextLanguage::Swedish,
         "Linje 1 misslyckades, data sparas i /a b/Channel1.nvm (13)"},
        // A number placeholder takes digits only.
        {"线路 x 失败,保存数据到 /n (13)", TextLanguage::English, std::nullopt},
        // A nested reason is translated piece by piece; other pieces stay as they are.
        {"NV backup failed, Since 对 /nv/Channel1.nvm 的存取被拒绝。", TextLanguage::English,
         "NV backup failed, Since Access to /nv/Channel1.nvm was denied."},
        {"Backup NV ID = 22", TextLanguage::English, std::nullopt},
        {"备份NV区成功!", TextLanguage::English, std::nullopt},  // only the whole text matches
    };
    for (const TranslationCase& c : cases) {
        EXPECT_EQ(TranslationOf(c.text, c.language), c.expected) << c.text;
    }
}

// What each face shows: the terminal in English beside the text, a window's box in Swedish below
// it.
TEST(TextTranslationsTest, TheTranslationStandsBesideTheTextThatKeepsItsOwnBytes) {
    const char* missing = "没有找到 /nv/Channel1.nvm。";
    EXPECT_EQ(WithTranslation(missing, TextLanguage::English),
              "没有找到 /nv/Channel1.nvm。  (/nv/Channel1.nvm was not found.)");
    EXPECT_EQ(WindowBoxText(missing),
              "没有找到 /nv/Channel1.nvm。\n\n(/nv/Channel1.nvm hittades inte.)");
    EXPECT_EQ(WindowBoxText("Uppdatering klar!"), "Uppdatering klar!");
}

}  // namespace
}  // namespace varnholt
