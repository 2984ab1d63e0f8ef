#pragma once

#include <QFont>
#include <QRect>

#include "ui/form_description.h"

namespace varnholt {

// A font's dialog base units in pixels, as Windows takes them for a dialog: the average width of
// the 52 Latin letters, rounded, and the character height.
struct DialogBaseUnits {
    int x;
    int y;
};

DialogBaseUnits BaseUnitsOf(const QFont& font);
// A dialog-unit rectangle in pixels: a quarter of the base width and an eighth of the base height
// per unit, rounded to the nearest pixel.
QRect PixelRect(const DialogRect& rect, DialogBaseUnits units);

// The form's font: its own face when the system has it, else a CJK-capable one, at the size its
// points give on a 96 dpi screen.
QFont FormFont();
// The heading font: bold, the height in pixels taken as the character cell's height; its face or
// the system's substitute for it.
QFont HeadingFont();

}  // namespace varnholt
