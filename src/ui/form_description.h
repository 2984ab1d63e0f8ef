#pragma once

#include <array>
#include <span>
#include <string_view>

#include "worker/line_state.h"

namespace varnholt {

// The upgrade form as data: every front end lays out its window from this and nothing else.
enum class ControlKind { Picture, Text, CentredText, PushButton, ProgressBar };
enum class ControlFont { Default, Heading };

// Details of a kind that change how a control looks, combined as bits.
enum ControlStyle : unsigned {
    kPlainStyle = 0,
    kFlatButton = 1u << 0,
    kSmoothProgress = 1u << 1,
    kBorderedProgress = 1u << 2,
};

struct DialogRect {
    int left;
    int top;
    int width;
    int height;
};

struct ControlDescription {
    int id;  // kNoControlId for controls nothing refers to
    ControlKind kind;
    DialogRect rect;  // all zero for hidden controls: the form never shows them
    std::string_view text = "";
    ControlFont font = ControlFont::Default;
    int bitmap = 0;  // resource id of a picture's image, 0 when none is shown at first
    bool enabled = true;
    unsigned style = kPlainStyle;  // ControlStyle bits
    bool visible = true;
};

constexpr int kNoControlId = -1;

// The main frame around the form: no menu bar, no scroll bars, no sizing border, no minimize or
// maximize box, the document name kept out of the title. The frame is sized to fit the form
// exactly; its tracking limits are zero by zero at least and the screen's size at most.
struct FrameDescription {
    bool menuBar;
    bool scrollBars;
    bool sizingBorder;
    bool minimizeBox;
    bool maximizeBox;
    bool documentNameInTitle;
};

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
    FrameDescription frame;
    // Range of every line's progress bar.
    int progressLow;
    int progressHigh;
};

// A picture the program carries as a bitmap resource, with the word it shows.
struct BitmapDescription {
    int id;
    int widthPx;
    int heightPx;
    std::string_view caption;
};

// Controls of one line; all of them exist on the form. The operator's layout shows line 0's marked
// ones only, the production layout every line's except line 0's DATA text.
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

// The two ways the form can be laid out: the operator's one line with its instructions, the
// default, or all eight lines one row each for a production bench.
enum class FormLayout { Operator, Production };
// Several lines need the production layout: the operator's shows line 0 alone.
constexpr FormLayout LayoutForLines(int lines) {
    return lines > 1 ? FormLayout::Production : FormLayout::Operator;
}

const FormDescription& UpgradeForm(FormLayout layout = FormLayout::Operator);
// Every control of the form in one order that both layouts share: the operator's visible ones
// first, then the hidden per-line ones; the production layout adds each row's line number.
std::span<const ControlDescription> FormControls(FormLayout layout = FormLayout::Operator);
// The operator layout's.
std::span<const ControlDescription> VisibleControls();
std::span<const ControlDescription> HiddenControls();
const LineControls& ControlsOfLine(int line);
// Bitmap resource of a line state's picture.
int StateBitmap(LineState state);
// The state pictures and the two logos.
std::span<const BitmapDescription> FormBitmaps();

}  // namespace varnholt
