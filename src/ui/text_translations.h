#pragma once

#include <optional>
#include <string>

namespace varnholt {

enum class TextLanguage { Swedish, English };

// A translation, for the operator to read beside the text, of the system's texts that are given
// in Chinese (file and disk errors, NV job results, flash steps); the text itself is logged and
// shown unchanged. Texts with values (a file name, a line number) are matched with the values in
// place, and a nested reason (", Since ...") is translated piece by piece. Nothing when no piece
// of the text is in the catalogue.
std::optional<std::string> TranslationOf(const std::string& text, TextLanguage language);

// The text as the operator reads it: the text, then what comes between, then its translation in
// parentheses. The text alone when it has no translation. Every face composes its texts here.
std::string WithTranslation(const std::string& text, TextLanguage language,
                            const std::string& between = "  ");

// The text of a window's message box: the Swedish translation below the text, after an empty
// line.
std::string WindowBoxText(const std::string& text);

}  // namespace varnholt
