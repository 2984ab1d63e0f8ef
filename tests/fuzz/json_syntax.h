/*
 * Checks JSON by recursive descent, building no tree. Value looks at the next character and hands
 * over to the matching reader, and Sequence calls Value again for what it holds. All share one
 * cursor, which moves only forward, so a false result is final and must be passed straight up.
 */
#pragma once

#include <string_view>

namespace varnholt::fuzz {

// Whether the text is one JSON value and nothing else: RFC 8259's grammar with integers only, as
// the commands write numbers; the bytes inside strings are not checked for UTF-8.
class JsonSyntax {
  public:
    static bool Valid(std::string_view text) {
        JsonSyntax parser(text);
        // Whitespace may follow the value, nothing else: "{}{}" stops at 2 of 4 characters and
        // fails.
        return parser.Value() && (parser.Space(), parser.at_ == text.size());
    }

  private:
    explicit JsonSyntax(std::string_view text) : text_(text) {}

    bool Value() {
        Space();
        if (at_ >= text_.size())
            return false;
        switch (text_[at_]) {
            case '{':
                return Sequence('}', true);
            case '[':
                return Sequence(']', false);
            case '"':
                return String();
            case 't':
                return Word("true");
            case 'f':
                return Word("false");
            case 'n':
                return Word("null");
            default:
                return Number();
        }
    }
    // Reads objects and arrays alike; with members set, each value needs a string name and a colon
    // before it.
    bool Sequence(char close, bool members) {
        ++at_;
        Space();
        // Emptiness is settled before the loop, which demands a value after each comma, so "[]"
        // passes and "[1,]" fails.
        if (Take(close))
            return true;
        do {
            Space();
            if (members && !(String() && (Space(), Take(':'))))
                return false;
            if (!Value())
                return false;
            Space();
        } while (Take(','));
        return Take(close);
    }
    bool String() {
        if (!Take('"'))
            return false;
        while (at_ < text_.size()) {
            // Unsigned, so that bytes from 0x80 up are not negative and refused as control
            // characters below.
            const unsigned char c = static_cast<unsigned char>(text_[at_++]);
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (at_ >= text_.size())
                    return false;
                const char escaped = text_[at_++];
                if (escaped == 'u') {
                    for (int i = 0; i < 4; ++i)
                        if (at_ >= text_.size() || !IsHex(text_[at_++]))
                            return false;
                } else if (std::string_view("\"\\/bfnrt").find(escaped) == std::string_view::npos) {
                    return false;
                }
            }
        }
        // The text ended before the closing quote.
        return false;
    }
    bool Number() {
        Take('-');
        const size_t digits = at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
            ++at_;
        // Needs a digit and no leading zero: "0" and "-0" pass, "-" and "007" fail. "1.5" stops
        // before the point, and the caller then refuses the rest.
        return at_ > digits && (text_[digits] != '0' || at_ == digits + 1);
    }
    // Does not look past the word; in "truex" the leftover x fails in the caller.
    bool Word(std::string_view word) {
        if (text_.substr(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return true;
    }
    // Moves only on a match, so it serves for optional characters as well as required ones.
    bool Take(char c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    void Space() {
        while (at_ < text_.size() &&
               std::string_view(" \t\r\n").find(text_[at_]) != std::string_view::npos)
            ++at_;
    }
    static bool IsHex(char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    std::string_view text_;
    // Index of the next unread character, never beyond the text's size.
    size_t at_ = 0;
};

}  // namespace varnholt::fuzz
