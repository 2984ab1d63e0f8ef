/*
 * Fixes the caption, icon and buttons of two standard boxes; both offer only Ok, so the answer is
 * dropped.
 */
#include "worker/message_boxes.h"

namespace varnholt {

void ShowUpgradeErrorBox(MessageBoxes& boxes) {
    boxes.Show("Fel i nedladdningsprocessen. Var god, försök igen!", "Fel", BoxIcon::Error,
               BoxButtons::Ok);
}

void ShowSuccessBox(MessageBoxes& boxes, const std::string& text) {
    boxes.Show(text, "Gratulerar", BoxIcon::Information, BoxButtons::Ok);
}

}  // namespace varnholt
