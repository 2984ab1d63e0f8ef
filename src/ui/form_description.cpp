#include "ui/form_description.h"

namespace varnholt {

namespace {

constexpr FormDescription kForm{426, 263, "宋体", 9, "Installationsanvisningar", "Arial", 15, 700};

using enum ControlKind;
using enum ControlFont;

constexpr std::array kVisibleControls{
    ControlDescription{kNoControlId, Picture, {4, 4, 88, 19}, "", Default, 168, false},
    ControlDescription{kNoControlId, Picture, {355, 0, 69, 35}, "", Default, 169, true},
    ControlDescription{1174, Text, {19, 31, 375, 9}, "Innan installation:", Heading, 0, true},
    ControlDescription{
        1175,
        Text,
        {19, 44, 375, 8},
        ".Uppgradering ska ske på en dator med operativsystem Microsoft XP eller Vista",
        Default,
        0,
        true},
    ControlDescription{1176,
                       Text,
                       {19, 58, 375, 8},
                       ".Se till att SIM-kortet är urtaget ur modemet",
                       Default,
                       0,
                       true},
    ControlDescription{
        1177,
        Text,
        {19, 72, 375, 8},
        ".Modemet behöver vara installerat på den dator uppgraderingen ska göras på. ",
        Default,
        0,
        true},
    ControlDescription{1178, Text, {19, 98, 375, 8}, ".Under installation:", Heading, 0, true},
    ControlDescription{1179,
                       Text,
                       {19, 110, 375, 8},
                       ".Använd laddare/nätströmsadapter till datorn under uppgradering - ej bara "
                       "batteridrift.",
                       Default,
                       0,
                       true},
    ControlDescription{1180,
                       Text,
                       {19, 123, 375, 8},
                       ".Avbryt inte uppgraderingsprocessen då det kan skada ditt modem ",
                       Default,
                       0,
                       true},
    ControlDescription{1181,
                       Text,
                       {19, 136, 332, 8},
                       ".Starta uppgraderingen genom att trycka på START-knappen i "
                       "uppgraderingsverktyget.",
                       Default,
                       0,
                       true},
    ControlDescription{1182, Text, {19, 165, 301, 8}, "Efter installation:", Heading, 0, true},
    ControlDescription{
        1183, Text, {19, 180, 321, 8}, ".Ta ur modemet från datorn", Default, 0, true},
    ControlDescription{1184,
                       Text,
                       {19, 193, 321, 8},
                       ".Sätt in modemet igen och följ instruktionerna",
                       Default,
                       0,
                       true},
    ControlDescription{
        1185,
        Text,
        {19, 206, 345, 8},
        ".Omstart av datorn kan behövas (ta då ur modemet under omstarten samt sätt i "
        "efteråt)",
        Default,
        0,
        true},
    ControlDescription{1008, PushButton, {363, 149, 44, 36}, "START", Default, 0, true},
    ControlDescription{kNoControlId, Text, {19, 224, 73, 8}, "Current  Version:", Default, 0, true},
    ControlDescription{1167, Text, {112, 224, 106, 10}, "Searching...", Default, 0, true},
    ControlDescription{1024, ProgressBar, {19, 239, 367, 14}, "", Default, 0, true},
    ControlDescription{1101, CentredText, {387, 241, 34, 8}, "0%", Default, 0, true},
};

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

constexpr std::array<int, 4> kStateBitmaps{151, 152, 150, 149};

}  // namespace

const FormDescription& UpgradeForm() {
    return kForm;
}

std::span<const ControlDescription> VisibleControls() {
    return kVisibleControls;
}

const LineControls& ControlsOfLine(int line) {
    return kLineControls.at(line);
}

int StateBitmap(LineState state) {
    return kStateBitmaps.at(static_cast<size_t>(state));
}

}  // namespace varnholt
