#pragma once

#include <cstdint>
#include <string>

namespace varnholt {

// Values as the Win32 message box takes them, so the front end passes them on unchanged.
enum class BoxIcon : uint32_t { Error = 0x10, Question = 0x20, Warning = 0x30, Information = 0x40 };
enum class BoxButtons : uint32_t { Ok = 0, OkCancel = 1, YesNo = 4 };
enum class BoxAnswer : int32_t { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

// Modal message boxes owned by the main frame. A job shows its own from its thread; the call
// returns when the operator has answered.
class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    virtual BoxAnswer Show(const std::string& text, const std::string& caption, BoxIcon icon,
                           BoxButtons buttons) = 0;
};

// The one error box of the upgrade: "Fel" with the error icon.
void ShowUpgradeErrorBox(MessageBoxes& boxes);
// The success box, "Gratulerar" with the information icon.
void ShowSuccessBox(MessageBoxes& boxes, const std::string& text);

}  // namespace varnholt
