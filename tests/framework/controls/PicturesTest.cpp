/*
 * Renders controls at a fixed size and state and compares each picture with a stored one by name.
 * CKepScrollCtrl and CKepForm paint through virtual hooks, so Stripes and Panel supply something
 * visible for the base class to scroll or lay out, and PaintedFace returns the result. The
 * controls of the second test are captured with grab() and pass two further numbers to
 * MatchesGolden.
 */
#include "framework/controls/KepComboBox.h"
#include "framework/controls/KepValueComboBox.h"
#include "framework/controls/KepForm.h"
#include "framework/controls/KepListBox.h"
#include "framework/controls/KepScrollCtrl.h"
#include "framework/controls/VrxEditCtrl.h"

#include <gtest/gtest.h>

#include <QPainter>

#include "GoldenImage.h"

namespace {

// Pictures of the controls that other tests drive but do not look at.
class Stripes : public CKepScrollCtrl {
public:
    Stripes() : CKepScrollCtrl(false) {}

protected:
    void PaintContent(KepDC& dc, const KepRect& rect, int32_t x, int32_t) override {
        // The band follows px + x, so scrolling shifts the stripes: at x = 35, pixels 0 to 4 fall
        // in band 3 (odd, 0x806040) and pixel 5 starts band 4 (0xE0E0E0).
        for (int32_t px = rect.left; px < rect.right; ++px)
            dc.FillSolidRect(KepRect{px, rect.top, px + 1, rect.bottom}, ((px + x) / 10) % 2 ? 0x806040 : 0xE0E0E0);
    }
};

class Panel : public CKepForm {
public:
    Panel() : CKepForm(200, 100, 10, 8, 0) {
        AddItem(nullptr, KepRect{10, 10, 90, 90}, false);
        AddItem(nullptr, KepRect{110, 10, 190, 50}, false);
    }

protected:
    void PaintDecoration(KepDC& dc, const KepRect& rect) override {
        // The base decoration goes first, so that the frame stays visible on top of it.
        CKepForm::PaintDecoration(dc, rect);
        dc.FrameRect(rect, KepBrush::Solid(0x404040));
    }
};

TEST(Pictures, ScrolledSurfaceAndScaledPanel) {
    Stripes stripes;
    stripes.resize(120, 20);
    stripes.SetScrollSizes(1000, 20, 5, 5);
    stripes.ScrollTo(35, 0);
    EXPECT_TRUE(MatchesGolden(stripes.PaintedFace(), "scroll_ctrl"));
    Panel panel;
    panel.resize(220, 120);
    EXPECT_TRUE(MatchesGolden(panel.PaintedFace(), "form_panel"));
}

TEST(Pictures, StandardBasedControls) {
    CVrxEditCtrl edit;
    edit.resize(100, 22);
    edit.SetTextCp("120");
    EXPECT_TRUE(MatchesGolden(edit.grab().toImage(), "edit_ctrl", 32, 60));

    CKepValueComboBox combo;
    combo.resize(100, 22);
    combo.FillValues({"1", "2", "4"}, nullptr, nullptr, " ?? ");
    // 3 is not among the values filled in, so the picture shows a value from outside the list.
    combo.SetValueText("3");
    EXPECT_TRUE(MatchesGolden(combo.grab().toImage(), "value_combo", 32, 60));

    CKepListBox list;
    list.resize(100, 60);
    list.SetColors(0xFFFFFF, 0x604020);
    list.addItems({"Pop", "Rock", "Swing"});
    EXPECT_TRUE(MatchesGolden(list.grab().toImage(), "list_box", 32, 60));

    CKepIconListBox icons([](uint32_t id) {
        QPixmap pixmap(32, 32);
        // Each id gets its own solid colour, so swapped icons would show in the picture.
        pixmap.fill(id == 1 ? Qt::yellow : Qt::cyan);
        return QIcon(pixmap);
    });
    icons.resize(100, 150);
    icons.AddItem("Song", 1);
    icons.AddItem("Style", 2);
    icons.setCurrentRow(1);
    EXPECT_TRUE(MatchesGolden(icons.grab().toImage(), "icon_list", 32, 80));
}

}  // namespace
