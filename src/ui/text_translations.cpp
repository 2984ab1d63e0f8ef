#include "ui/text_translations.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "worker/modem_stage.h"

namespace varnholt {
namespace {

// One pattern with its two translations. Values are carried over by position alone, so a
// translation with its placeholders in another order would show them in the wrong places.
struct CatalogueEntry {
    // The system's own text; %1 and %s stand for a text, %d for a number.
    const char* text;
    // With the same placeholders in the same order.
    const char* swedish;
    const char* english;
};

constexpr CatalogueEntry kCatalogue[] = {
    {kNeedsRestoreText.data(), kNeedsRestoreText.data(),
     "The modem's NV items must be restored – press START"},
    {"Data端口不能为 0 !", "DATA-porten får inte vara 0!", "The DATA port must not be 0!"},
    {"进入Secondbootloaderheader模式失败!", "Kunde inte gå över till läget Secondbootloaderheader!",
     "Could not enter the Secondbootloaderheader mode!"},
    {"进入DownloadOEMbootloader模式失败!", "Kunde inte gå över till läget DownloadOEMbootloader!",
     "Could not enter the DownloadOEMbootloader mode!"},
    {"打开文件失败！", "Filen kunde inte öppnas!", "The file could not be opened!"},
    {"打开文件失败!", "Filen kunde inte öppnas!", "The file could not be opened!"},
    {"文件长度不正确", "Filens längd är fel", "The file's length is wrong"},
    {"无错误发生。", "Inget fel inträffade.", "No error occurred."},
    {"在对 %1 进行访问时发生了一个不明错误。", "Ett okänt fel inträffade vid åtkomst till %1.",
     "An unknown error occurred while accessing %1."},
    {"没有找到 %1。", "%1 hittades inte.", "%1 was not found."},
    {"%1 中包含无效的路径。", "%1 innehåller en ogiltig sökväg.", "%1 contains an invalid path."},
    {"无法打开 %1 因为太多文件已被打开。", "%1 kan inte öppnas eftersom för många filer är öppna.",
     "%1 cannot be opened because too many files are open."},
    {"对 %1 的存取被拒绝。", "Åtkomst till %1 nekades.", "Access to %1 was denied."},
    {"一个无效的文件柄与 %1 相关联。", "Ett ogiltigt filhandtag hör till %1.",
     "An invalid file handle belongs to %1."},
    {"无法删除 %1 因为它是当前目录。", "%1 kan inte tas bort eftersom den är aktuell mapp.",
     "%1 cannot be removed because it is the current folder."},
    {"该目录已满，无法创建 %1。", "Mappen är full, %1 kan inte skapas.",
     "The folder is full, %1 cannot be created."},
    {"对 %1 进行查找失败。", "Sökningen i %1 misslyckades.", "Seeking in %1 failed."},
    {"在存取 %1 时一个硬件输入/输出错误被报告。", "Ett maskinvarufel (in/ut) vid åtkomst till %1.",
     "A hardware input/output error was reported while accessing %1."},
    {"在存取 %1 时发生共享违例。", "Delningsfel vid åtkomst till %1.",
     "A sharing violation occurred while accessing %1."},
    {"在存取 %1 时发生锁违例。", "Låsningsfel vid åtkomst till %1.",
     "A lock violation occurred while accessing %1."},
    {"在存取 %1 时磁盘已满。", "Disken blev full vid åtkomst till %1.",
     "The disk was full while accessing %1."},
    {"试图越过其尾端对 %1 进行读写。", "Försök att läsa eller skriva förbi slutet av %1.",
     "An attempt was made to read or write past the end of %1."},
    {"不能建立NV区目录，请检查备份路径设置是否正确!",
     "NV-mappen kunde inte skapas, kontrollera att säkerhetskopians sökväg är rätt!",
     "The NV folder could not be created, check that the backup path is right!"},
    {"NV区备份目录建立成功", "NV-mappen för säkerhetskopian har skapats",
     "The NV backup folder has been created"},
    {"现在开始备份NV区", "Säkerhetskopieringen av NV-området börjar nu",
     "The NV backup starts now"},
    {"备份NV区成功", "Säkerhetskopieringen av NV-området lyckades", "The NV backup succeeded"},
    {"重载NV区参数", "NV-parametrarna skrivs tillbaka", "Writing the NV parameters back"},
    {"重载NV区参数失败", "NV-parametrarna kunde inte skrivas tillbaka",
     "The NV parameters could not be written back"},
    {"装载缺省NV区", "Standard-NV-området skrivs in", "Writing the default NV area"},
    {"装载缺省NV区失败", "Standard-NV-området kunde inte skrivas in",
     "The default NV area could not be written"},
    {"恢复NV区成功", "Återställningen av NV-området lyckades", "The NV restore succeeded"},
    {"线路 %d 失败,保存数据到 %s (%d)", "Linje %d misslyckades, data sparas i %s (%d)",
     "Line %d failed, saving the data to %s (%d)"},
};

// Texts are cut here before the catalogue is searched, so an entry that contained this separator
// could not match.
constexpr const char* kNestedReason = ", Since ";

// A placeholder is two bytes long. The size test comes first, so a percent sign at the very end
// counts as an ordinary character.
bool IsPlaceholder(std::string_view text, size_t at) {
    return at + 1 < text.size() && text[at] == '%' &&
           (text[at + 1] == '1' || text[at + 1] == 's' || text[at + 1] == 'd');
}

bool IsNumber(std::string_view text) {
    const size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    // all_of is true for an empty range, so the size test is what refuses an empty text and a lone
    // minus sign. "-12" is a number, "+12" is not.
    return text.size() > digits && std::all_of(text.begin() + digits, text.end(),
                                               [](char c) { return c >= '0' && c <= '9'; });
}

// Whether the text is the catalogue's text with values in place of its placeholders; the values
// in order. Each text placeholder takes the shortest value that lets the rest match.
bool Matches(std::string_view pattern, std::string_view text, std::vector<std::string>& values) {
    if (pattern.empty()) {
        return text.empty();
    }
    if (!IsPlaceholder(pattern, 0)) {
        // Compares single bytes, which also works for multi-byte characters because each of their
        // bytes has to agree in turn. One call handles one byte, so the recursion grows with the
        // length of the pattern.
        return !text.empty() && pattern[0] == text[0] &&
               Matches(pattern.substr(1), text.substr(1), values);
    }
    const bool number = pattern[1] == 'd';
    // Tries longer and longer values until the rest of the pattern fits. For "%s (%d)" and the
    // text "a (1) (2)", the value "a" with the number 1 leaves " (2)" over and fails; the search
    // goes on to "a (1)" with the number 2, which uses up the whole text.
    for (size_t length = 0; length <= text.size(); ++length) {
        const std::string_view value = text.substr(0, length);
        if (number && !IsNumber(value)) {
            // Goes on to the next length and does not give up, since a longer value may be a
            // number where a shorter one is not: "-" fails, "-3" passes.
            continue;
        }
        values.emplace_back(value);
        if (Matches(pattern.substr(2), text.substr(length), values)) {
            return true;
        }
        // Takes back the value of a failed try, so that after a false result the list is as it was
        // on entry and after a true one it holds exactly one value per placeholder.
        values.pop_back();
    }
    return false;
}

std::string WithValues(std::string_view translation, const std::vector<std::string>& values) {
    std::string text;
    size_t next = 0;
    for (size_t at = 0; at < translation.size(); ++at) {
        // The kind of placeholder does not matter here: the first takes the first value, the
        // second the next. Inserted values are not scanned again, so a file name that contains
        // "%1" stays as it is. A placeholder with no value left is copied literally.
        if (IsPlaceholder(translation, at) && next < values.size()) {
            text += values[next++];
            // Steps over the placeholder's second character; the loop steps over the first.
            ++at;
        } else {
            text += translation[at];
        }
    }
    return text;
}

std::optional<std::string> TranslationOfPiece(const std::string& piece, TextLanguage language) {
    for (const CatalogueEntry& entry : kCatalogue) {
        std::vector<std::string> values;
        if (Matches(entry.text, piece, values)) {
            return WithValues(language == TextLanguage::Swedish ? entry.swedish : entry.english,
                              values);
        }
    }
    return std::nullopt;
}

}  // namespace

// In English, "打开文件失败!, Since 没有找到 a.bin。" becomes "The file could not be opened!, Since a.bin was
// not found."
std::optional<std::string> TranslationOf(const std::string& text, TextLanguage language) {
    const std::string separator = kNestedReason;
    std::string translated;
    bool anyPiece = false;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        // For the last piece end is npos, and the huge length that results is cut by substr to
        // what remains of the text.
        const std::string piece = text.substr(start, end - start);
        const std::optional<std::string> translation = TranslationOfPiece(piece, language);
        anyPiece = anyPiece || translation.has_value();
        // A piece that is not in the catalogue stays in its own language, so a partly known text
        // still gives a translation with nothing dropped.
        translated += translation.value_or(piece);
        if (end == std::string::npos) {
            break;
        }
        translated += separator;
        start = end + separator.size();
    }
    // Without this the caller would get the unchanged text as its translation, and WithTranslation
    // would show it twice.
    if (!anyPiece) {
        return std::nullopt;
    }
    return translated;
}

std::string WithTranslation(const std::string& text, TextLanguage language,
                            const std::string& between) {
    const std::optional<std::string> translation = TranslationOf(text, language);
    // A Swedish text is in the catalogue for its English translation only.
    return translation && *translation != text ? text + between + "(" + *translation + ")" : text;
}

std::string WindowBoxText(const std::string& text) {
    return WithTranslation(text, TextLanguage::Swedish, "\n\n");
}

}  // namespace varnholt
