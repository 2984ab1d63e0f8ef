#include "worker/message_boxes.h"

namespace varnholt {

BoxAnswer LineBoxes::Show(const std::string& text, const std::string& caption, BoxIcon icon,
                          BoxButtons buttons) {
    if (!nameLine_) {
        return boxes_->Show(text, caption, icon, buttons);
    }
    return boxes_->ShowOfLine(line_, text, "Linje " + std::to_string(line_ + 1) + " – " + caption,
                              icon, buttons);
}

void ShowUpgradeErrorBox(MessageBoxes& boxes) {
    boxes.Show("Fel i nedladdningsprocessen. Var god, försök igen!", "Fel", BoxIcon::Error,
               BoxButtons::Ok);
}

void ShowSuccessBox(MessageBoxes& boxes, const std::string& text) {
    boxes.Show(text, "Gratulerar", BoxIcon::Information, BoxButtons::Ok);
}

}  // namespace varnholt
