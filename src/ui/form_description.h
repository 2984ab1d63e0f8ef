#pragma once

#include <array>
#include <span>
#include <string_view>

#include "worker/line_state.h"

namespace varnholt {

// The upgrade form as data: every front end lays out its window from this and nothing else.
enum class ControlKind { Picture, Text, CentredText, PushButton, ProgressBar };
enum class ControlFont { Default, Heading };

struct DialogRect {
    int left;
    int top;
    int width;
    int height;
};

struct ControlDescription {
    int id;  // kNoControlId for controls nothing refers to
    ControlKind kind;
    DialogRect rect;
    std::string_view text;
    ControlFont font;
    int bitmap;  // resource id of a picture's image, 0 for other kinds
    bool enabled;
};

constexpr int kNoControlId = -1;

struct FormDescription {
    int widthDu;
    int heightDu;
    std::string_view fontName;
    int fontPoints;
    std::string_view title;
    // The heading font: height in logical units, weight, swiss family.
    std::string_view headingFontName;
    int headingFontHeight;
    int headingFontWeight;
};

// Controls of one line; all of them exist on the form, only line 0's marked ones are visible.
struct LineControls {
    int startButton;
    int stopButton;
    int progressBar;
    int percentText;
    int statePicture;
    int diagPortText;
    int phoneText;
    int statusText;
    int dataText;
};

const FormDescription& UpgradeForm();
std::span<const ControlDescription> VisibleControls();
const LineControls& ControlsOfLine(int line);
// Bitmap resource of a line state's picture.
int StateBitmap(LineState state);

}  // namespace varnholt
