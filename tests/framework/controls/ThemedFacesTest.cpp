/*
 * Checks how controls look when a visual-styles object and an icon manager are installed for all
 * of them through CKepCtrl::SetGlobals. Some tests render into a recording device context and
 * examine the list of drawing calls; others take the painted face as an image and compare pixels,
 * either with another image or with a stored picture. The fixture installs its own theme and a
 * fake icon manager before each test and removes both afterwards, and single tests swap or remove
 * them midway to compare the results. Controls must be rendered while the wanted globals are in
 * place, since the same control paints differently once they change.
 */
#include "framework/controls/KepButton.h"
#include "framework/controls/KepDropCtrl.h"
#include "framework/controls/KepListBox.h"
#include "framework/controls/KepToolBoxCtrl.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepIcon.h"
#include "framework/drawing/KepThemeXP.h"
#include "platform/gdi/KepRecordingDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QtMath>

#include <cmath>

#include <map>

#include "ControlTestSupport.h"
#include "GoldenImage.h"

namespace {

// An icon manager that notes what it is asked and paints a swatch.
class FakeIcons : public KepIconProvider {
public:
    struct Draw {
        uint32_t id;
        KepRect rect;
        int state;
        int position;
    };
    // Grows with every request, so a test that renders twice clears it in between.
    std::vector<Draw> draws;
    // Notes the request before painting, and returns true to report the icon as drawn.
    bool DrawIcon(KepDC& dc, uint32_t iconId, const KepRect& rect, int state, int position) override {
        draws.push_back({iconId, rect, state, position});
        dc.FillSolidRect(rect, 0x123456);
        return true;
    }
    // Width and height differ on purpose of the checks: a control that swapped them, or used a
    // size of its own, would not give 16 x 12.
    void GetIconSize(int32_t& width, int32_t& height, uint32_t, int32_t, int32_t) const override {
        width = 16;
        height = 12;
    }
};

// Icons straight from the program's icon resources, as the icon manager draws them.
class ResourceIcons : public KepIconProvider {
public:
    // Loads an icon the first time its id is asked for and finds it in the map later. Returns
    // false if the load fails, no image suits the rectangle, or preparing or drawing fails.
    bool DrawIcon(KepDC& dc, uint32_t iconId, const KepRect& rect, int state, int position) override {
        // The index operator adds an empty icon for a new id; its image count of 0 is what
        // triggers the load below.
        CKepIcon& icon = icons_[iconId];
        if (icon.GetImageCount() == 0 && !icon.Load(iconId, 0x808080, 0xFFFFFF, 0x808080, 0xFFFFFF))
            return false;
        const int index = icon.FindBestImage(rect.Width(), rect.Height(), 32);
        // The order matters: a negative index must stop the chain before it is used to prepare or
        // draw an image.
        return index >= 0 && icon.PrepareImage(index) && icon.Draw(index, dc, rect, state, position);
    }
    void GetIconSize(int32_t& width, int32_t& height, uint32_t, int32_t, int32_t) const override {
        width = height = 16;
    }

private:
    std::map<uint32_t, CKepIcon> icons_;
};

// Controls drawn with the application's visual-styles object and icon manager installed.
class ThemedFacesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without an active style the faces would be classic ones and the tests meaningless. A
        // failure here keeps the test body from running.
        ASSERT_TRUE(theme.IsAppThemed()) << "widget tests run under a Qt style";
        CKepCtrl::SetGlobals(&theme, &icons);
        sink.resize(300, 100);
    }
    // The globals point at members of the fixture, so they are reset before those members are
    // destroyed.
    void TearDown() override { CKepCtrl::SetGlobals(nullptr, nullptr); }
    // Reduces the recorded calls to their names in drawing order, for tests that care about the
    // sequence and not the arguments.
    static std::vector<std::string> Ops(const KepRecordingDC& dc) {
        std::vector<std::string> ops;
        for (const KepDrawCall& call : dc.Calls())
            ops.push_back(call.op);
        return ops;
    }
    CKepThemeXP theme;
    FakeIcons icons;
    NotifySink sink;
};

TEST_F(ThemedFacesTest, FlatButtonsTakeTheSchemeFace) {
    CKepButton button(&sink);
    button.Create("Loop", BS_AUTOCHECKBOX, 32801);
    button.setGeometry(0, 0, 60, 20);
    button.SetFlat(true);
    button.SetColorScheme(1);
    button.SetCheck(true);
    KepRecordingDC dc;
    button.Render(dc);
    const auto& calls = dc.Calls();
    // Guards the indexing of the first three calls below.
    ASSERT_GE(calls.size(), 3u);
    // Background, the checked frame in element 12, then the inner fill in element 14.
    EXPECT_EQ(calls[0].op, "FillSolidRect");
    EXPECT_EQ(calls[0].args, (std::vector<int32_t>{0, 0, 60, 20}));
    EXPECT_EQ(calls[1].op, "Draw3dRect");
    EXPECT_EQ(calls[1].color, GetSchemeElementColor(12, 1));
    EXPECT_EQ(calls[2].op, "FillSolidRect");
    // The arguments are left, top, right and bottom. The fill is one pixel smaller on each side
    // than the 60 x 20 button, which leaves the frame visible.
    EXPECT_EQ(calls[2].args, (std::vector<int32_t>{1, 1, 59, 19}));
    EXPECT_EQ(calls[2].color, GetSchemeElementColor(14, 1));
}

TEST_F(ThemedFacesTest, ButtonImagesComeFromTheIconManager) {
    CKepButton button(&sink);
    button.Create("Save", BS_PUSHBUTTON, 32802);
    button.setGeometry(0, 0, 80, 24);
    button.SetLayout(5);
    // INT32_MIN for both sizes gives none of its own, so the size comes from the icon manager.
    button.SetImage(5395, INT32_MIN, INT32_MIN);
    button.SetColorScheme(2);
    KepRecordingDC dc;
    button.Render(dc);
    ASSERT_EQ(icons.draws.size(), 1u);
    EXPECT_EQ(icons.draws[0].id, 5395u);
    EXPECT_EQ(icons.draws[0].state, 1);
    // The manager's own size (16 x 12), at the left margin of the content rectangle.
    EXPECT_EQ(icons.draws[0].rect.Width(), 16);
    EXPECT_EQ(icons.draws[0].rect.Height(), 12);
    EXPECT_EQ(icons.draws[0].rect.left, 4 + 5);

    // Disabled with a scheme under a style: state 4, and the text is not embossed.
    button.setEnabled(false);
    // Both records are emptied so that the checks below see the second rendering alone.
    icons.draws.clear();
    dc.Clear();
    button.Render(dc);
    ASSERT_EQ(icons.draws.size(), 1u);
    EXPECT_EQ(icons.draws[0].state, 4);
    int texts = 0;
    for (const KepDrawCall& call : dc.Calls()) {
        // Calls with DT_CALCRECT only measure the text and put nothing on the surface, so they are
        // not counted.
        if (call.op != "DrawText" || (call.flags & DT_CALCRECT) != 0)
            continue;
        ++texts;
        EXPECT_EQ(call.textColor, GetSchemeElementColor(30, 2));
    }
    // Embossed text would be drawn twice, once for the highlight and once for the grey, so a
    // single drawing shows a plain text.
    EXPECT_EQ(texts, 1);
}

TEST_F(ThemedFacesTest, AButtonWithItsStyleTurnedOffIsClassicAgain) {
    CKepButton button(&sink);
    button.Create("Stop", BS_PUSHBUTTON, 32803);
    button.SetLayout(1);
    button.setGeometry(0, 0, 60, 20);
    button.setEnabled(false);
    // Switches the style off for this button while the theme object stays installed, so the button
    // itself has to ask whether it is themed.
    theme.DisableWindowTheme(&button);
    KepRecordingDC dc;
    button.Render(dc);
    // The classic raised face, and the embossed disabled text (highlight, then grey).
    EXPECT_EQ(Ops(dc)[0], "FillSolidRect");
    EXPECT_EQ(Ops(dc)[1], "Draw3dRect");
    std::vector<KepColor> inks;
    for (const KepDrawCall& call : dc.Calls())
        if (call.op == "DrawText" && (call.flags & DT_CALCRECT) == 0)
            inks.push_back(call.textColor);
    // Two drawings in this order make the embossing. The grey is looked up with scheme 0 because
    // the button was given no scheme.
    EXPECT_EQ(inks, (std::vector<KepColor>{KepGetSysColor(COLOR_BTNHIGHLIGHT), GetSchemeElementColor(30, 0)}));
}

TEST_F(ThemedFacesTest, RaisedButtonAndDropButtonAreDrawnByTheStyle) {
    // The same controls painted with and without the visual-styles object differ in the
    // face only: the style draws it, not the classic bevel.
    CKepButton button(&sink);
    button.Create("Play", BS_PUSHBUTTON, 32804);
    button.setGeometry(0, 0, 60, 24);
    CKepDropCtrl drop(false, false, true, &sink);
    drop.setGeometry(0, 30, 120, 22);
    // Deep copies, so that repainting the same controls below cannot alter the themed pictures.
    const QImage themedButton = button.PaintedFace().copy();
    const QImage themedDrop = drop.PaintedFace().copy();
    // Takes the theme away in the middle of the test; the two controls then paint themselves
    // classic. TearDown clearing the globals once more does no harm.
    CKepCtrl::SetGlobals(nullptr, nullptr);
    const QImage classicButton = button.PaintedFace().copy();
    const QImage classicDrop = drop.PaintedFace().copy();
    EXPECT_NE(themedButton, classicButton);
    // The x where the drop button begins. Right of it the two pictures must differ, left of it
    // they must be equal pixel for pixel.
    const int b = 120 - drop.GetButtonWidth(22);
    EXPECT_NE(themedDrop.copy(b, 0, 120 - b, 22), classicDrop.copy(b, 0, 120 - b, 22));
    EXPECT_EQ(themedDrop.copy(0, 0, b, 22), classicDrop.copy(0, 0, b, 22)) << "the text area is the program's own";
}

// A face that leaves pixels unpainted (the style's rounded corners of a drop button) shows
// what stands behind the control there, never whatever the new bitmap's memory held.
class BlankFace : public CKepCtrl {
public:
    using CKepCtrl::CKepCtrl;

protected:
    void OnDraw(KepDC&) override {}
};

TEST_F(ThemedFacesTest, PixelsAFaceLeavesUnpaintedShowTheBackgroundBehindTheControl) {
    for (const QSize size : {QSize(120, 22), QSize(37, 19)}) {
        BlankFace face(&sink);
        face.setGeometry(0, 0, size.width(), size.height());
        // In this format each pixel reads as opaque, the same form as the palette colour's rgb(),
        // so the two values can be compared directly.
        const QImage painted = face.PaintedFace().convertToFormat(QImage::Format_RGB32);
        const QRgb behind = face.palette().color(face.backgroundRole()).rgb();
        // Counts the differing pixels first, so a bad face gives one failure with a number instead
        // of one failure per pixel.
        int stray = 0;
        for (int y = 0; y < painted.height(); ++y)
            for (int x = 0; x < painted.width(); ++x)
                stray += painted.pixel(x, y) != behind ? 1 : 0;
        EXPECT_EQ(stray, 0) << size.width() << "x" << size.height();
    }
}

// A face of one colour, to see where on the screen a control's face ends.
class GreenFace : public CKepCtrl {
public:
    using CKepCtrl::CKepCtrl;

protected:
    // Pure green reads the same whether red or blue comes first in the colour value, so the check
    // against Qt::green does not depend on the byte order.
    void OnDraw(KepDC& dc) override { dc.FillSolidRect(KepRect{0, 0, width(), height()}, 0x00FF00); }
};

// A desktop font one step larger scales the screen by 1.25: a control whose bottom or right
// edge falls inside a screen pixel still paints that pixel, so nothing left behind shows as a
// line along the edge (the mixer's tempo and volume values had one).
TEST_F(ThemedFacesTest, AtAFractionalScaleTheFaceCoversTheScreenPixelItsEdgeEndsIn) {
    QWidget panel;
    panel.setGeometry(0, 0, 120, 160);
    panel.setAutoFillBackground(true);
    QPalette red = panel.palette();
    // Three colours tell the cases apart: green is the face, red the panel behind it, and blue a
    // part of the image that nothing painted.
    red.setColor(QPalette::Window, Qt::red);
    panel.setPalette(red);
    GreenFace face(&panel);
    // At 1.25 both edges end in the middle of a screen pixel: 10 + 132 = 142 at 177.5 and
    // 5 + 61 = 66 at 82.5.
    face.setGeometry(5, 10, 61, 132);
    for (const qreal ratio : {1.25, 1.5}) {
        QImage screen(QSize(qCeil(120 * ratio), qCeil(160 * ratio)), QImage::Format_RGB32);
        // From here painting on the image uses logical coordinates and Qt scales them, as on a
        // scaled screen.
        screen.setDevicePixelRatio(ratio);
        screen.fill(Qt::blue);
        panel.render(&screen);
        // The last screen row the face touches. At 1.25 the edge is at 177.5, which gives row 177.
        // At 1.5 it is exactly 213, and taking off 0.01 gives 212 rather than the row after the
        // face.
        const int bottom = int(std::floor(142 * ratio - 0.01));
        // The same for the column: 82.5 gives 82, and 99 gives 98.
        const int right = int(std::floor(66 * ratio - 0.01));
        // A point well inside the face on the other axis, so that only the edge under test decides
        // the colour.
        const int middleX = int(35 * ratio);
        const int middleY = int(70 * ratio);
        EXPECT_EQ(QColor(screen.pixel(middleX, bottom)), QColor(Qt::green)) << "bottom row at " << ratio;
        EXPECT_EQ(QColor(screen.pixel(right, middleY)), QColor(Qt::green)) << "right column at " << ratio;
        // The face must not grow past that pixel either: the next row still shows the panel.
        EXPECT_EQ(QColor(screen.pixel(middleX, bottom + 1)), QColor(Qt::red)) << "below the face at " << ratio;
    }
}

TEST_F(ThemedFacesTest, ToolBoxFacesAndIconsGoThroughTheThemeAndTheIconManager) {
    CKepToolBoxCtrl box(nullptr, &sink);
    box.setGeometry(0, 0, 63, 24);
    CKepToolList tools;
    for (uint32_t i = 0; i < 3; ++i) {
        // Ids and image numbers differ here, so the check for 5400 below proves that the icon is
        // chosen by image and not by tool id.
        tools.ids.push_back(100 + i);
        tools.images.push_back(5400 + i);
        tools.names.push_back("Tool");
    }
    box.SetTools(tools, 0);
    box.SetFlat(true);
    box.SetColorScheme(3);
    KepRecordingDC dc;
    box.Render(dc);
    // The current tool (0) has the checked flat face: frame in 12, fill in 14.
    const KepRect face = box.GetToolRect(0);
    bool framed = false;
    bool filled = false;
    for (const KepDrawCall& call : dc.Calls()) {
        // Only a frame around exactly this tool's rectangle counts; if there were several, the
        // last one would decide.
        if (call.op == "Draw3dRect" && call.args == std::vector<int32_t>{face.left, face.top, face.right, face.bottom})
            framed = call.color == GetSchemeElementColor(12, 3);
        if (call.op == "FillSolidRect" && call.color == GetSchemeElementColor(14, 3))
            filled = true;
    }
    EXPECT_TRUE(framed);
    EXPECT_TRUE(filled);
    ASSERT_EQ(icons.draws.size(), 3u);
    EXPECT_EQ(icons.draws[0].id, 5400u);
    EXPECT_EQ(icons.draws[0].rect.left, face.left + 1) << "the current tool's icon moves one pixel";
    // Tool 1 is not the current one and is drawn in the normal state, 1.
    EXPECT_EQ(icons.draws[1].state, 1);

    struct Case {
        uint16_t scheme;
        int state;
    };
    box.setEnabled(false);
    // A disabled tool's icon state depends on the scheme: 4 with scheme 3, but 3 with scheme 0.
    for (const Case c : {Case{3, 4}, Case{0, 3}}) {
        box.SetColorScheme(c.scheme);
        // Only the icon record is cleared, because the drawing calls are not looked at in this
        // part.
        icons.draws.clear();
        box.Render(dc);
        ASSERT_FALSE(icons.draws.empty());
        EXPECT_EQ(icons.draws[0].state, c.state) << c.scheme;
    }
}

TEST_F(ThemedFacesTest, Picture) {
    // Declared before the controls, so it outlives them while they paint with it. The fixture's
    // fake manager would give plain swatches instead of icons.
    ResourceIcons programIcons;
    CKepCtrl::SetGlobals(&theme, &programIcons);
    QImage sheet(250, 84, QImage::Format_RGB32);
    sheet.fill(QColor(0xD4, 0xD0, 0xC8));
    QPainter painter(&sheet);
    const uint16_t schemes[] = {0, 1, 2};
    for (int i = 0; i < 3; ++i) {
        CKepButton raised(&sink);
        raised.Create("Open", BS_PUSHBUTTON, 1);
        raised.SetLayout(5);
        raised.SetImage(5394, 16, 16);
        raised.SetColorScheme(schemes[i]);
        raised.setGeometry(0, 0, 76, 24);
        // Each button is 76 wide and placed 82 further on, so they start at 4, 86 and 168 and the
        // last ends at 244, inside the 250 of the sheet.
        painter.drawImage(4 + 82 * i, 4, raised.PaintedFace());
    }
    CKepButton flat(&sink);
    flat.Create("Loop", BS_AUTOCHECKBOX, 2);
    flat.SetLayout(1);
    flat.SetFlat(true);
    flat.SetColorScheme(2);
    flat.SetCheck(true);
    flat.setGeometry(0, 0, 60, 22);
    painter.drawImage(4, 32, flat.PaintedFace());
    CKepDropCtrl combo(false, false, true, &sink);
    combo.SetText("Swing");
    combo.SetColorScheme(1);
    combo.setGeometry(0, 0, 90, 22);
    painter.drawImage(70, 32, combo.PaintedFace());
    CKepDropCtrl push(false, false, false, &sink);
    push.SetText("120");
    push.setGeometry(0, 0, 70, 22);
    painter.drawImage(166, 32, push.PaintedFace());
    CKepToolBoxCtrl box(nullptr, &sink);
    box.setGeometry(0, 0, 104, 24);
    CKepToolList tools;
    for (uint32_t id : {5397u, 5398u, 5399u, 5400u, 5401u}) {
        // One number serves as both tool id and image, as the picture depends only on the image.
        tools.ids.push_back(id);
        tools.images.push_back(id);
        tools.names.push_back("Tool");
    }
    box.SetTools(tools, 0);
    box.SetFlat(true);
    box.SetColorScheme(3);
    painter.drawImage(4, 58, box.PaintedFace());
    // Painting must be finished before the sheet is compared.
    painter.end();
    EXPECT_TRUE(MatchesGolden(sheet, "themed_faces", 32, 120));
}

TEST_F(ThemedFacesTest, IconListItemsDrawTheirIconAtTheTopCentre) {
    // This list is handed its icon manager directly and does not rely on the installed globals.
    CKepIconListBox list(&icons);
    list.resize(120, 150);
    list.AddItem("Drums", 5385);
    (void)list.grab();
    ASSERT_FALSE(icons.draws.empty());
    // The list may paint more than once, so the latest request is the one examined.
    const FakeIcons::Draw& draw = icons.draws.back();
    EXPECT_EQ(draw.id, 5385u);
    EXPECT_EQ(draw.state, 1);
    EXPECT_EQ(draw.position, 2);
    // A quarter of the height left over by the icon and one line of text, rounded down. The icon
    // begins two such quarters below the top of the item.
    const int g = (CKepIconListBox::kItemHeight - CKepIconListBox::kIconSize - list.fontMetrics().height()) / 4;
    EXPECT_EQ(draw.rect.top, list.visualItemRect(list.item(0)).top() + 2 * g);
}

}  // namespace
