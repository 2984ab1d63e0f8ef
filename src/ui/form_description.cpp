#include "ui/form_description.h"

#include <algorithm>

namespace varnholt {

namespace {

constexpr FrameDescription kFrame{.menuBar = false,
                                  .scrollBars = false,
                                  .sizingBorder = false,
                                  .minimizeBox = false,
                                  .maximizeBox = false,
                                  .documentNameInTitle = false};

constexpr FormDescription kForm{426, 263,    "宋体", 9,  "Installationsanvisningar", "Arial", 15,
                                700, kFrame, 0,      100};

using enum ControlKind;
using enum ControlFont;

constexpr std::array kVisibleControls{
    ControlDescription{kNoControlId, Picture, {4, 4, 88, 19}, "", Default, 168, false},
    ControlDescription{kNoControlId, Picture, {355, 0, 69, 35}, "", Default, 169},
    ControlDescription{1174, Text, {19, 31, 375, 9}, "Innan installation:", Heading},
    ControlDescription{
        1175,
        Text,
        {19, 44, 375, 8},
        ".Uppgradering ska ske på en dator med operativsystem Microsoft XP eller Vista"},
    ControlDescription{
        1176, Text, {19, 58, 375, 8}, ".Se till att SIM-kortet är urtaget ur modemet"},
    ControlDescription{
        1177,
        Text,
        {19, 72, 375, 8},
        ".Modemet behöver vara installerat på den dator uppgraderingen ska göras på. "},
    ControlDescription{1178, Text, {19, 98, 375, 8}, ".Under installation:", Heading},
    ControlDescription{1179,
                       Text,
                       {19, 110, 375, 8},
                       ".Använd laddare/nätströmsadapter till datorn under uppgradering - ej bara "
                       "batteridrift."},
    ControlDescription{1180,
                       Text,
                       {19, 123, 375, 8},
                       ".Avbryt inte uppgraderingsprocessen då det kan skada ditt modem "},
    ControlDescription{1181,
                       Text,
                       {19, 136, 332, 8},
                       ".Starta uppgraderingen genom att trycka på START-knappen i "
                       "uppgraderingsverktyget."},
    ControlDescription{1182, Text, {19, 165, 301, 8}, "Efter installation:", Heading},
    ControlDescription{1183, Text, {19, 180, 321, 8}, ".Ta ur modemet från datorn"},
    ControlDescription{
        1184, Text, {19, 193, 321, 8}, ".Sätt in modemet igen och följ instruktionerna"},
    ControlDescription{1185,
                       Text,
                       {19, 206, 345, 8},
                       ".Omstart av datorn kan behövas (ta då ur modemet under omstarten samt sätt "
                       "i efteråt)"},
    ControlDescription{.id = 1008,
                       .kind = PushButton,
                       .rect = {363, 149, 44, 36},
                       .text = "START",
                       .style = kFlatButton},
    ControlDescription{kNoControlId, Text, {19, 224, 73, 8}, "Current  Version:"},
    // Up to the percent text's column, so that the repair text and the longer build identifiers
    // fit on the one line the control has.
    ControlDescription{1167, Text, {112, 224, 270, 10}, "Searching..."},
    ControlDescription{.id = 1024,
                       .kind = ProgressBar,
                       .rect = {19, 239, 367, 14},
                       .style = kSmoothProgress | kBorderedProgress},
    ControlDescription{1101, CentredText, {387, 241, 34, 8}, "0%"},
};

// One row per line, in the member order of LineControls. In rows 1 to 7 the seventh and ninth ids
// are equal, because phone text and DATA text share a control; row 0 has 1167 and 1047 for them.
constexpr std::array<LineControls, kLineCount> kLineControls{{
    {1008, 1016, 1024, 1101, 1123, 1166, 1167, 1168, 1047},
    {1009, 1017, 1025, 1102, 1124, 1001, 1052, 1033, 1052},
    {1010, 1018, 1026, 1103, 1125, 1002, 1074, 1034, 1074},
    {1011, 1019, 1027, 1104, 1126, 1003, 1075, 1035, 1075},
    {1012, 1020, 1028, 1105, 1127, 1004, 1076, 1036, 1076},
    {1013, 1021, 1029, 1106, 1128, 1005, 1077, 1037, 1077},
    {1014, 1022, 1030, 1107, 1129, 1006, 1078, 1038, 1078},
    {1015, 1023, 1031, 1108, 1130, 1007, 1079, 1039, 1079},
}};

// Pairs a member of LineControls with the kind of control it names, so that one loop can walk the
// nine ids of a line.
struct LineRole {
    int LineControls::*control;
    ControlKind kind;
};

constexpr std::array kLineRoles{
    LineRole{&LineControls::startButton, PushButton},
    LineRole{&LineControls::stopButton, PushButton},
    LineRole{&LineControls::progressBar, ProgressBar},
    LineRole{&LineControls::percentText, CentredText},
    LineRole{&LineControls::statePicture, Picture},
    LineRole{&LineControls::diagPortText, Text},
    LineRole{&LineControls::phoneText, Text},
    LineRole{&LineControls::statusText, Text},
    LineRole{&LineControls::dataText, Text},
};

constexpr bool IsVisible(int id) {
    return std::ranges::any_of(kVisibleControls,
                               [id](const ControlDescription& shown) { return shown.id == id; });
}

// Every per-line control not on the visible list, once each (lines 1 to 7 share the phone text
// control with the DATA text), so that each display operation addresses a real control.
template <size_t N>
constexpr std::array<ControlDescription, N> HiddenLineControls() {
    // Filled from the front; count is the number of entries in use. The search below stops at
    // count, since the rest are still zeroed.
    std::array<ControlDescription, N> hidden{};
    size_t count = 0;
    for (const LineControls& line : kLineControls) {
        for (const LineRole& role : kLineRoles) {
            const int id = line.*role.control;
            const bool listed = std::ranges::any_of(
                hidden.begin(), hidden.begin() + count,
                [id](const ControlDescription& control) { return control.id == id; });
            // The listed test drops the second use of a shared id: in row 1, 1052 is added as the
            // phone text and skipped as the DATA text. IsVisible drops 1008, 1024, 1101 and 1167
            // in row 0.
            if (!listed && !IsVisible(id)) {
                hidden.at(count++) = ControlDescription{
                    .id = id,
                    .kind = role.kind,
                    .rect = {0, 0, 0, 0},
                    .style = role.kind == ProgressBar ? kSmoothProgress | kBorderedProgress
                                                      : kPlainStyle,
                    .visible = false};
            }
        }
    }
    // This runs during constant evaluation, where reaching a throw is a compile error. Too large
    // an N ends here, too small an N already fails in hidden.at, so a wrong kHiddenCount cannot
    // build.
    return count == N ? hidden : throw "the hidden control count is wrong";
}

// Line 0 hides five of its nine controls, lines 1 to 7 all eight of theirs.
constexpr size_t kHiddenCount = 5 + 7 * 8;

// The visible controls must come first, as VisibleControls and HiddenControls split the list at
// that point. With 19 visible and 61 hidden controls it has 80 entries.
constexpr auto kControls = [] {
    std::array<ControlDescription, kVisibleControls.size() + kHiddenCount> all{};
    std::ranges::copy(kVisibleControls, all.begin());
    std::ranges::copy(HiddenLineControls<kHiddenCount>(), all.begin() + kVisibleControls.size());
    return all;
}();

// The production layout: the logos where the operator's form has them, then one row per line,
// its controls on two text lines, the line's number in front. Offsets are from the row's top.
struct RowPlace {
    int LineControls::*control;
    DialogRect rect;
    std::string_view text;  // for a control that has none of its own
};

constexpr int kFirstRowTop = 40;
// The lower text line of a row ends at 16 + 8 = 24, which leaves 4 units before the next row.
constexpr int kRowPitch = 28;
constexpr DialogRect kLineNumberPlace{4, 3, 12, 8};
constexpr std::array<std::string_view, kLineCount> kLineNumbers{"1", "2", "3", "4",
                                                                "5", "6", "7", "8"};

constexpr std::array kRowPlaces{
    RowPlace{&LineControls::startButton, {18, 0, 40, 13}, "START"},
    RowPlace{&LineControls::stopButton, {60, 0, 40, 13}, "STOP"},
    RowPlace{&LineControls::statePicture, {104, 1, 29, 10}, ""},
    RowPlace{&LineControls::progressBar, {138, 1, 240, 11}, ""},
    RowPlace{&LineControls::percentText, {382, 3, 34, 8}, "0%"},
    RowPlace{&LineControls::diagPortText, {18, 16, 40, 8}, ""},
    // Wide enough for the whole build identifier the new firmware reports.
    RowPlace{&LineControls::phoneText, {60, 16, 180, 8}, ""},
    RowPlace{&LineControls::statusText, {244, 16, 178, 8}, ""},
};

constexpr FormDescription kProductionForm = [] {
    FormDescription form = kForm;
    // 40 + 8 * 28 = 264, against 263 for the operator's form. Everything else is taken over from
    // kForm.
    form.heightDu = kFirstRowTop + kLineCount * kRowPitch;
    return form;
}();

constexpr DialogRect InRow(DialogRect rect, int line) {
    rect.top += kFirstRowTop + line * kRowPitch;
    return rect;
}

// Takes the control by value and returns the changed copy, so the operator's table stays as it is.
// Id, kind, font and style are kept, whichever way the control goes.
constexpr ControlDescription PlacedForProduction(ControlDescription control) {
    for (int line = 0; line < kLineCount; ++line) {
        for (const RowPlace& place : kRowPlaces) {
            if (kLineControls.at(line).*place.control == control.id) {
                control.rect = InRow(place.rect, line);
                control.visible = true;
                // A text from the operator's form wins, so 1167 keeps "Searching..." while the
                // hidden stop buttons get "STOP".
                control.text = control.text.empty() ? place.text : control.text;
                return control;
            }
        }
    }
    // State pictures have already returned from the loop above. The logos have kNoControlId, which
    // matches no line, and keep their operator positions.
    if (control.kind == Picture && control.visible) {
        return control;  // the logos
    }
    // What is left, such as the instructions and the version label, is hidden but not removed,
    // because removal would shift the positions both layouts share.
    control.rect = {0, 0, 0, 0};
    control.visible = false;
    return control;
}

// The transform keeps each control at its index, and the line numbers follow from index 80 on, 88
// entries in all. They carry kNoControlId, so they cannot be addressed by id.
constexpr auto kProductionControls = [] {
    std::array<ControlDescription, kControls.size() + kLineCount> all{};
    std::ranges::transform(kControls, all.begin(), PlacedForProduction);
    for (int line = 0; line < kLineCount; ++line) {
        all.at(kControls.size() + line) = ControlDescription{
            kNoControlId, Text, InRow(kLineNumberPlace, line), kLineNumbers.at(line)};
    }
    return all;
}();

// Indexed by the numeric value of LineState, so the order here must follow that enum: value 0
// gives 151, the READY picture, and value 3 gives 149, FAIL.
constexpr std::array<int, 4> kStateBitmaps{151, 152, 150, 149};

// The logos are drawn at the size of their pictures on a 96-DPI screen with the form's font.
constexpr std::array kBitmaps{
    BitmapDescription{149, 50, 16, "FAIL"},      BitmapDescription{150, 50, 16, "PASS"},
    BitmapDescription{151, 50, 16, "READY"},     BitmapDescription{152, 50, 16, "RUNNING"},
    BitmapDescription{168, 132, 28, "VARNHOLT"}, BitmapDescription{169, 104, 52, "MSM6246"},
};

}  // namespace

const FormDescription& UpgradeForm(FormLayout layout) {
    return layout == FormLayout::Production ? kProductionForm : kForm;
}

std::span<const ControlDescription> FormControls(FormLayout layout) {
    if (layout == FormLayout::Production) {
        return kProductionControls;
    }
    return kControls;
}

std::span<const ControlDescription> VisibleControls() {
    // The count fits the operator's list, which FormControls returns by default. In the production
    // list the same range also contains controls that are hidden.
    return FormControls().first(kVisibleControls.size());
}

std::span<const ControlDescription> HiddenControls() {
    return FormControls().subspan(kVisibleControls.size());
}

const LineControls& ControlsOfLine(int line) {
    // Lines count from 0; at throws std::out_of_range for a negative line or one past the last.
    return kLineControls.at(line);
}

int StateBitmap(LineState state) {
    return kStateBitmaps.at(static_cast<size_t>(state));
}

std::span<const BitmapDescription> FormBitmaps() {
    return kBitmaps;
}

}  // namespace varnholt
