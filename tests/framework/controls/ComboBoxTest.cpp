/*
 * Fills combo boxes in code and checks which entry is selected, what text is read back and which
 * colours the palette takes on. No window is shown and no event loop runs, so each result comes
 * straight from the calls.
 */
#include "framework/controls/KepComboBox.h"
#include "framework/controls/KepValueComboBox.h"

#include <gtest/gtest.h>

#include "platform/core/MulDiv.h"

namespace {

TEST(ValueComboBox, CustomValuesAreInsertedInOrderBehindTheirPrefix) {
    CKepValueComboBox box;
    box.FillValues({"1", "2", "4"}, nullptr, nullptr, " ?? ");
    struct Step {
        const char* value;
        int count;
        int selected;
        const char* read;
    };
    const Step steps[] = {
        {"3", 4, 0, "3"},  // " ?? 3" sorts before the digits
        {"2", 3, 1, "2"},  // the custom item goes
        {"5", 4, 0, "5"},  // beyond every item: still shown, not lost
        {"1", 3, 0, "1"},
    };
    for (const Step& s : steps) {
        box.SetValueText(s.value);
        EXPECT_EQ(box.count(), s.count) << s.value;
        EXPECT_EQ(box.currentIndex(), s.selected) << s.value;
        EXPECT_EQ(box.GetValueText(), s.read) << s.value;
    }
    EXPECT_EQ(box.itemText(0), "1");
}

TEST(ValueComboBox, TheEmptyItemStandsForNoValue) {
    CKepValueComboBox box;
    box.FillValues({"Bass", "Piano"}, "(none)", "- ", nullptr);
    EXPECT_EQ(box.itemText(0), "- (none)");
    EXPECT_EQ(box.itemData(0).toInt(), KEP_NONE);
    // The match ignores case, and the value reads back in the list's own spelling. Index 2 is
    // "Piano", because the empty item takes index 0.
    box.SetValueText("piano");
    EXPECT_EQ(box.currentIndex(), 2);
    EXPECT_EQ(box.GetValueText(), "Piano");
    box.SetValueText("");
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(box.GetValueText(), "");
}

TEST(ComboBox, ColoursFollowTheEnabledState) {
    CKepComboBox box;
    EXPECT_TRUE(box.SetColors(0x0000FF, 0xFFFFFF, 0x808080, 0xC0C0C0));
    // Setting the same four colours again reports no change.
    EXPECT_FALSE(box.SetColors(0x0000FF, 0xFFFFFF, 0x808080, 0xC0C0C0));
    // Colours hold red in the low byte, so 0x0000FF is pure red.
    EXPECT_EQ(box.palette().color(QPalette::Text), QColor(255, 0, 0));
    box.setEnabled(false);
    EXPECT_EQ(box.palette().color(QPalette::Disabled, QPalette::Text), QColor(128, 128, 128));
    EXPECT_EQ(box.palette().color(QPalette::Disabled, QPalette::Base), QColor(192, 192, 192));
}

}  // namespace
