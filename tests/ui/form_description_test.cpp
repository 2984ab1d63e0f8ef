#include "ui/form_description.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace varnholt {
namespace {

// A display operation addressing an id the form lacks would change nothing on the screen.
TEST(FormDescriptionTest, EveryLineControlExistsOnceAndOnlyLineZerosShownOnesAreVisible) {
    std::map<int, const ControlDescription*> byId;
    for (const ControlDescription& control : FormControls()) {
        if (control.id != kNoControlId) {
            EXPECT_TRUE(byId.emplace(control.id, &control).second) << "twice: " << control.id;
        }
    }
    const std::map<int, bool> visibleOfLine0{
        {1008, true}, {1024, true}, {1101, true}, {1167, true}};
    for (int line = 0; line < kLineCount; ++line) {
        const LineControls& c = ControlsOfLine(line);
        for (int id : {c.startButton, c.stopButton, c.progressBar, c.percentText, c.statePicture,
                       c.diagPortText, c.phoneText, c.statusText, c.dataText}) {
            ASSERT_TRUE(byId.contains(id)) << "line " << line << " lacks " << id;
            EXPECT_EQ(byId[id]->visible, line == 0 && visibleOfLine0.contains(id)) << id;
        }
        EXPECT_EQ(byId[c.startButton]->kind, ControlKind::PushButton);
        EXPECT_EQ(byId[c.progressBar]->kind, ControlKind::ProgressBar);
        EXPECT_EQ(byId[c.statePicture]->kind, ControlKind::Picture);
    }
    EXPECT_EQ(HiddenControls().size() + VisibleControls().size(), FormControls().size());
    EXPECT_TRUE(std::ranges::all_of(VisibleControls(), &ControlDescription::visible));
    EXPECT_TRUE(std::ranges::none_of(HiddenControls(), &ControlDescription::visible));
}

TEST(FormDescriptionTest, VisibleControlsLieInsideTheForm) {
    const FormDescription& form = UpgradeForm();
    for (const ControlDescription& control : VisibleControls()) {
        const DialogRect& r = control.rect;
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_GT(r.width, 0);
        EXPECT_GT(r.height, 0);
        EXPECT_LE(r.left + r.width, form.widthDu) << control.text;
        EXPECT_LE(r.top + r.height, form.heightDu) << control.text;
    }
}

TEST(FormDescriptionTest, EveryPictureHasItsBitmap) {
    std::vector<int> pictures;
    for (const ControlDescription& control : VisibleControls()) {
        if (control.kind == ControlKind::Picture) {
            pictures.push_back(control.bitmap);
        }
    }
    for (LineState state :
         {LineState::Ready, LineState::Running, LineState::Passed, LineState::Failed}) {
        pictures.push_back(StateBitmap(state));
    }
    for (int bitmap : pictures) {
        EXPECT_TRUE(std::ranges::any_of(FormBitmaps(), [bitmap](const BitmapDescription& b) {
            return b.id == bitmap;
        })) << bitmap;
    }
}

}  // namespace
}  // namespace varnholt
