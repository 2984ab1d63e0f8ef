#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "ui/form_description.h"

namespace varnholt {

// The upgrade form in one of its layouts as an in-memory dialog template (DLGTEMPLATEEX), every
// control of the form description in it, so that the dialog manager converts dialog units with
// the form's font the way the platform always does. The result is DWORD-aligned and ready for
// CreateDialogIndirectParamW.
std::vector<uint32_t> BuildFormTemplate(FormLayout layout);

// Window class and style of a control as the template gives them.
struct ControlClass {
    const wchar_t* className;
    DWORD style;
};
ControlClass ClassOfControl(const ControlDescription& control);

}  // namespace varnholt
