#pragma once

#include <cstdint>
#include <string>

namespace varnholt {

// Values as the Win32 message box takes them, so the front end passes them on unchanged.
enum class BoxIcon : uint32_t { Error = 0x10, Question = 0x20, Warning = 0x30, Information = 0x40 };
enum class BoxButtons : uint32_t { Ok = 0, OkCancel = 1, YesNo = 4 };
enum class BoxAnswer : int32_t { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

// How far down and to the right of the one before it each line's box lies, in pixels, in every
// window: the boxes of several lines then lie apart.
constexpr int kLineBoxStep = 28;

// Modal message boxes owned by the main frame. A job shows its own from its thread; the call
// returns when the operator has answered.
class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    virtual BoxAnswer Show(const std::string& text, const std::string& caption, BoxIcon icon,
                           BoxButtons buttons) = 0;
    // A box of one line's job among several lines: a window places it by its line, so that
    // the boxes of several lines lie apart. The caption names the line already.
    virtual BoxAnswer ShowOfLine(int /*line*/, const std::string& text, const std::string& caption,
                                 BoxIcon icon, BoxButtons buttons) {
        return Show(text, caption, icon, buttons);
    }
};

// A line's own boxes: with several lines each caption names its line ("Linje 3 – Fel").
class LineBoxes : public MessageBoxes {
  public:
    LineBoxes(int line, MessageBoxes*& boxes, const bool& nameLine)
        : line_(line), boxes_(boxes), nameLine_(nameLine) {}
    BoxAnswer Show(const std::string& text, const std::string& caption, BoxIcon icon,
                   BoxButtons buttons) override;

  private:
    const int line_;
    MessageBoxes*& boxes_;
    const bool& nameLine_;
};

// The one error box of the upgrade: "Fel" with the error icon.
void ShowUpgradeErrorBox(MessageBoxes& boxes);
// The success box, "Gratulerar" with the information icon.
void ShowSuccessBox(MessageBoxes& boxes, const std::string& text);

}  // namespace varnholt
