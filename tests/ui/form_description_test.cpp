/*
 * Checks the form's static description without opening a window: that control ids are unique and
 * complete, which controls each layout shows, that they fit the form without covering each other,
 * and that pictures have bitmaps. The tests index controls by id and reach a line's controls
 * through ControlsOfLine, the same ids that display operations use.
 */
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
            // The emplace fails on a repeated id, which is how duplicates are found; controls
            // without an id may repeat. The map keeps addresses, so the control list must outlive
            // this loop.
            EXPECT_TRUE(byId.emplace(control.id, &control).second) << "twice: " << control.id;
        }
    }
    // Only the keys count, since the test asks contains and never reads the value: an entry set to
    // false would still be expected visible.
    const std::map<int, bool> visibleOfLine0{
        {1008, true}, {1024, true}, {1101, true}, {1167, true}};
    for (int line = 0; line < kLineCount; ++line) {
        const LineControls& c = ControlsOfLine(line);
        for (int id : {c.startButton, c.stopButton, c.progressBar, c.percentText, c.statePicture,
                       c.diagPortText, c.phoneText, c.statusText, c.dataText}) {
            // Stops before the lookup below, which would insert a null pointer for a missing id
            // and then read through it.
            ASSERT_TRUE(byId.contains(id)) << "line " << line << " lacks " << id;
            EXPECT_EQ(byId[id]->visible, line == 0 && visibleOfLine0.contains(id)) << id;
        }
        EXPECT_EQ(byId[c.startButton]->kind, ControlKind::PushButton);
        EXPECT_EQ(byId[c.progressBar]->kind, ControlKind::ProgressBar);
        EXPECT_EQ(byId[c.statePicture]->kind, ControlKind::Picture);
    }
    // The sizes alone would also add up with a control in the wrong list, so the next two checks
    // look at each list's contents.
    EXPECT_EQ(HiddenControls().size() + VisibleControls().size(), FormControls().size());
    EXPECT_TRUE(std::ranges::all_of(VisibleControls(), &ControlDescription::visible));
    EXPECT_TRUE(std::ranges::none_of(HiddenControls(), &ControlDescription::visible));
}

TEST(FormDescriptionTest, VisibleControlsLieInsideTheForm) {
    for (FormLayout layout : {FormLayout::Operator, FormLayout::Production}) {
        SCOPED_TRACE(static_cast<int>(layout));
        const FormDescription& form = UpgradeForm(layout);
        for (const ControlDescription& control : FormControls(layout)) {
            if (!control.visible) {
                continue;
            }
            const DialogRect& r = control.rect;
            EXPECT_GE(r.left, 0);
            EXPECT_GE(r.top, 0);
            EXPECT_GT(r.width, 0);
            EXPECT_GT(r.height, 0);
            // Touching the edge is allowed: a control at 10 with a width of 20 needs a form at
            // least 30 wide.
            EXPECT_LE(r.left + r.width, form.widthDu) << control.id << " " << control.text;
            EXPECT_LE(r.top + r.height, form.heightDu) << control.id << " " << control.text;
        }
    }
}

// Strict comparisons let neighbours share an edge: a control spanning 0 to 10 and one starting at
// 10 do not overlap.
bool Overlap(const DialogRect& a, const DialogRect& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

// Every line usable at once: its own controls shown, in its own row, covering no other control;
// the same controls as the operator's form, so that every display operation finds its control.
TEST(FormDescriptionTest, TheProductionLayoutShowsEveryLineInItsOwnRow) {
    const auto operatorControls = FormControls(FormLayout::Operator);
    const auto production = FormControls(FormLayout::Production);
    ASSERT_EQ(production.size(), operatorControls.size() + kLineCount) << "a number per line";
    for (size_t i = 0; i < operatorControls.size(); ++i) {
        // The first entries must match the operator's list position by position, so the additional
        // number labels have to come after them.
        EXPECT_EQ(production[i].id, operatorControls[i].id);
        EXPECT_EQ(production[i].kind, operatorControls[i].kind);
    }
    std::map<int, const ControlDescription*> byId;
    for (const ControlDescription& control : production) {
        // Keeps the first control for a repeated id, so labels sharing an id do not replace one
        // another.
        byId.emplace(control.id, &control);
    }
    int rowTop = -1;
    for (int line = 0; line < kLineCount; ++line) {
        SCOPED_TRACE(line);
        const LineControls& c = ControlsOfLine(line);
        // Starts above any real coordinate so that the first control sets it; the row's top is
        // then the smallest top among its controls.
        int top = 1 << 30;
        for (int id : {c.startButton, c.stopButton, c.progressBar, c.percentText, c.statePicture,
                       c.diagPortText, c.phoneText, c.statusText}) {
            EXPECT_TRUE(byId[id]->visible) << id;
            top = std::min(top, byId[id]->rect.top);
        }
        // Starting from -1 lets the first row begin at 0. Equal tops fail, so two lines cannot
        // share a row.
        EXPECT_GT(top, rowTop) << "rows in line order";
        rowTop = top;
        EXPECT_EQ(byId[c.startButton]->text, "START");
        EXPECT_EQ(byId[c.stopButton]->text, "STOP");
        EXPECT_EQ(byId[c.percentText]->text, "0%");
    }
    EXPECT_FALSE(byId[ControlsOfLine(0).dataText]->visible);
    for (const ControlDescription& a : production) {
        for (const ControlDescription& b : production) {
            // Comparing addresses takes each pair once and never a control with itself. Labels
            // without an id are included.
            if (&a < &b && a.visible && b.visible) {
                EXPECT_FALSE(Overlap(a.rect, b.rect))
                    << a.id << " " << a.text << " covers " << b.id << " " << b.text;
            }
        }
    }
    EXPECT_EQ(UpgradeForm(FormLayout::Production).title, UpgradeForm().title);
    // The switch lies between one line and two: a single line keeps the operator's form.
    EXPECT_EQ(LayoutForLines(1), FormLayout::Operator);
    EXPECT_EQ(LayoutForLines(2), FormLayout::Production);
}

TEST(FormDescriptionTest, EveryPictureHasItsBitmap) {
    std::vector<int> pictures;
    for (const ControlDescription& control : VisibleControls()) {
        if (control.kind == ControlKind::Picture) {
            pictures.push_back(control.bitmap);
        }
    }
    // The state picture changes while the program runs, so the bitmaps of these four states are
    // checked besides those the visible pictures start with.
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
