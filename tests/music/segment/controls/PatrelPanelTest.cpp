/*
 * Tests the panel that names the chord and the scale over a span, offers buttons to play or set
 * them up and draws their notes on a staff. A PanelFixture builds the segments, links them into
 * spans and puts the panel into a PanelHost window; a test then describes a cell with SetCell and
 * reads back texts, button states, positions, pixels or pitches. Button presses go the other way:
 * the panel sends a command to the host, which stores its code, and KepDeliverPosted has to run
 * before the stored codes are compared.
 */
#include <gtest/gtest.h>

#include "framework/controls/KepButton.h"
#include "music/events/RynChordSegment.h"
#include "music/events/RynScaleSegment.h"
#include "music/segment/controls/RynPatrelPanel.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynStandardFormulas.h"
#include "music/tools/dialogs/RynPatternStaffCtrl.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepWnd.h"
#include "platform/ui/VrxApp.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

namespace {

constexpr int kPanelId = 11;
constexpr int32_t kBar = 576;

class PanelHost : public KepWnd {
public:
    std::vector<uint16_t> codes;

protected:
    bool OnCommand(int id, uint16_t code, LPARAM) override
    {
        // Commands with another id are passed back as not handled, so codes holds just the panel's
        // own, in order of arrival.
        if (id != kPanelId)
            return false;
        codes.push_back(code);
        return true;
    }
};

// Member order matters: members are destroyed in reverse, so the host goes first, then the links,
// then the segments and formula settings that were passed on by address.
struct PanelFixture {
    CRynFormulaSettings chords;
    CRynFormulaSettings scales;
    CRynChordSegment c;
    CRynChordSegment f;
    CRynScaleSegment cMajor;
    CRynLinkContext oneChord;
    CRynLinkContext twoChords;
    CRynLinkContext scale;
    PanelHost host;
    CRynPatrelPanel* panel = new CRynPatrelPanel;

    PanelFixture()
    {
        RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
                                    g_rynStandardScales);
        chords.Init(1, 3);
        scales.Init(0, 3);
        // The list's type is spelled out because chord and scale segment pointers would not deduce
        // to one common type.
        for (CRynSegment* s : std::initializer_list<CRynSegment*>{&c, &f, &cMajor})
            s->SetLength(kBar, 144);
        // The high half is a set of semitones above the root, read from the top bit: 0x8900 has
        // bits 0, 4 and 7, a major triad. The low digit counts roots from 1 for C, so 6 below is
        // F.
        c.SetPattern(0x89000001);
        f.SetPattern(0x89000006);
        cMajor.SetPattern(0xAD500001);
        oneChord.LinkSegment(0x0100, 0, kBar, &c, nullptr);
        twoChords.LinkSegment(0x0100, 0, 2 * kBar, &c, nullptr);
        // The second chord starts at 576, halfway through the span of 1152, so no single chord
        // covers the whole span.
        twoChords.AddItem(kBar, 1, &f, nullptr);
        scale.LinkSegment(0x0300, 0, kBar, &cMajor, nullptr);
        host.resize(700, 500);
        panel->Create(&host, kPanelId);
        panel->SetFormulas(&chords, &scales);
        panel->setGeometry(0, 0, 700, 500);
        host.show();
    }
    // isVisibleTo asks whether the button would show along with the host, so the answer doesn't
    // depend on the window system having mapped the window yet.
    bool Shown(int id) const { return panel->Button(id)->isVisibleTo(&host); }
    bool Enabled(int id) const { return panel->Button(id)->isEnabled(); }
};

TEST(RelationPanel, OneChordAndOneScaleAreNamedAndPlayable)
{
    PanelFixture f;
    // The four flags are, in order: chord cell rather than scale cell, chord on the left, playing,
    // read-only. A null link means that harmony is missing over the span.
    f.panel->SetCell(true, false, false, false, 9704, &f.oneChord, &f.scale);
    EXPECT_EQ(f.panel->GetBoxText(true), " Cmaj");
    EXPECT_FALSE(f.panel->GetBoxText(false).empty());
    for (int id : {CRynPatrelPanel::kPlayChord, CRynPatrelPanel::kPlayScale, CRynPatrelPanel::kRaiseInversion,
                   CRynPatrelPanel::kLowerInversion, CRynPatrelPanel::kSetup}) {
        EXPECT_TRUE(f.Shown(id)) << id;
        EXPECT_TRUE(f.Enabled(id)) << id;
    }
    // Both clicks are made before one delivery, so the comparison also checks that the codes
    // arrive in click order.
    QTest::mouseClick(f.panel->Button(CRynPatrelPanel::kRaiseInversion), Qt::LeftButton);
    QTest::mouseClick(f.panel->Button(CRynPatrelPanel::kLowerInversion), Qt::LeftButton);
    KepDeliverPosted();
    EXPECT_EQ(f.host.codes, (std::vector<uint16_t>{CRynPatrelPanel::kRaise, CRynPatrelPanel::kLower}));
    // Read-only: the inversion buttons stay disabled.
    f.panel->SetCell(true, false, false, true, 9704, &f.oneChord, &f.scale);
    EXPECT_FALSE(f.Enabled(CRynPatrelPanel::kRaiseInversion));
    // Read-only blocks changing the chord, not listening to it.
    EXPECT_TRUE(f.Enabled(CRynPatrelPanel::kPlayChord));
}

TEST(RelationPanel, TwoChordsOverTheSpanShowMultipleAndDisableChordButtons)
{
    PanelFixture f;
    f.panel->SetCell(true, false, false, false, 0, &f.twoChords, nullptr);
    EXPECT_EQ(f.panel->GetBoxText(true), " (multiple)");
    EXPECT_FALSE(f.Enabled(CRynPatrelPanel::kPlayChord));
    EXPECT_FALSE(f.Enabled(CRynPatrelPanel::kRaiseInversion));
    EXPECT_FALSE(f.Enabled(CRynPatrelPanel::kLowerInversion));
    // No scale over the span: nothing named, nothing to play.
    EXPECT_EQ(f.panel->GetBoxText(false), "");
    EXPECT_FALSE(f.Enabled(CRynPatrelPanel::kPlayScale));
}

TEST(RelationPanel, ScaleCellsHideTheInversionButtonsAndPlacementSwapsTheHalves)
{
    PanelFixture f;
    f.panel->SetCell(false, false, false, false, 0, &f.oneChord, &f.scale);
    EXPECT_FALSE(f.Shown(CRynPatrelPanel::kRaiseInversion));
    EXPECT_FALSE(f.Shown(CRynPatrelPanel::kLowerInversion));
    EXPECT_EQ(f.panel->Button(CRynPatrelPanel::kSetup)->toolTip().toStdString(), "Setup Scales");
    // Chord on the right by default; the scale cell's buttons left of the scale's play button.
    const int chordX = f.panel->Button(CRynPatrelPanel::kPlayChord)->x();
    // Positions are read straight after SetCell, so the buttons must already be placed when it
    // returns.
    const int scaleX = f.panel->Button(CRynPatrelPanel::kPlayScale)->x();
    EXPECT_GT(chordX, scaleX);
    EXPECT_LT(f.panel->Button(CRynPatrelPanel::kSetup)->x(), scaleX);
    f.panel->SetCell(true, true, false, false, 0, &f.oneChord, &f.scale);
    EXPECT_EQ(f.panel->Button(CRynPatrelPanel::kSetup)->toolTip().toStdString(), "Setup Chords");
    EXPECT_LT(f.panel->Button(CRynPatrelPanel::kPlayChord)->x(), f.panel->Button(CRynPatrelPanel::kPlayScale)->x());
    // The setup button moves with the cell's own kind: left of the scale's play button for a scale
    // cell, left of the chord's for this chord cell.
    EXPECT_LT(f.panel->Button(CRynPatrelPanel::kSetup)->x(), f.panel->Button(CRynPatrelPanel::kPlayChord)->x());
    // While playing every button is hidden.
    f.panel->SetCell(true, true, true, false, 0, &f.oneChord, &f.scale);
    for (int id : {CRynPatrelPanel::kPlayChord, CRynPatrelPanel::kPlayScale, CRynPatrelPanel::kSetup})
        EXPECT_FALSE(f.Shown(id)) << id;
}

TEST(RelationPanel, AMissingHarmonyIsAnEmptyBoxInTheSchemesColours)
{
    PanelFixture f;
    // The chord on the right, no scale over the span: the scale's box on the left is empty.
    f.panel->SetCell(true, false, false, false, 0, &f.oneChord, nullptr);
    const QImage picture = f.panel->grab().toImage();
    // Given in design units, in which the header band of the next test is 1400 wide; 40 to 655
    // therefore lies left of the middle at 700.
    const KepRect box = f.panel->DesignToPixelRect({40, 135, 655, 210});
    // Packs a pixel the way scheme colours are stored, red in the lowest byte: red 0x12, green
    // 0x34, blue 0x56 gives 0x563412.
    const auto colour = [&](int x, int y) {
        const QColor c = picture.pixelColor(x, y);
        return KepColor(c.red() | c.green() << 8 | c.blue() << 16);
    };
    // The middle row avoids the corners: its centre must be plain fill, with no text, and both
    // ends the frame colour. The right edge is exclusive, hence the minus one.
    EXPECT_EQ(colour((box.left + box.right) / 2, (box.top + box.bottom) / 2), f.panel->SchemeColor(3));
    EXPECT_EQ(colour(box.left, (box.top + box.bottom) / 2), f.panel->SchemeColor(30));
    EXPECT_EQ(colour(box.right - 1, (box.top + box.bottom) / 2), f.panel->SchemeColor(30));
}

TEST(RelationPanel, TheHeaderGradientSpansTheHeaderBandAtEverySize)
{
    PanelFixture f;
    f.panel->SetCell(true, false, false, false, 0, &f.oneChord, &f.scale);
    for (QSize size : {QSize(700, 500), QSize(1400, 1000), QSize(350, 250)}) {
        f.panel->resize(size);
        const std::vector<KepColor>& gradient = f.panel->GetHeaderGradient();
        const KepRect band = f.panel->DesignToPixelRect({0, 0, 1400, 250});
        // A wrong length stops the test here, before front() could be called on an empty gradient.
        ASSERT_EQ(int(gradient.size()), band.Height()) << size.width();
        EXPECT_EQ(gradient.front(), f.panel->SchemeColor(23));
    }
}

TEST(RelationPanel, TheStaffShowsTheChordAndTheScaleOnTheirSidesBelowTheBoxes)
{
    PanelFixture f;
    f.panel->SetCell(true, false, false, false, 0, &f.oneChord, &f.scale);
    CRynPatternStaffCtrl* staff = f.panel->GetStaff();
    ASSERT_NE(staff, nullptr);
    EXPECT_TRUE(staff->isVisibleTo(&f.host));
    EXPECT_GT(staff->geometry().top(), f.panel->height() / 4) << "under the header and the boxes";
    EXPECT_GT(staff->height(), f.panel->height() / 2);
    const CRynPitchArray& chord = f.panel->GetPitches(true);
    const CRynPitchArray& scale = f.panel->GetPitches(false);
    // Without notes the pitch-class checks below would prove nothing, so empty arrays end the
    // test.
    ASSERT_FALSE(chord.IsEmpty());
    ASSERT_FALSE(scale.IsEmpty());
    EXPECT_TRUE(chord.AllInPitchClasses(0x8900, true)) << "C, E and G";
    EXPECT_TRUE(scale.AllInPitchClasses(0xAD50, true)) << "the notes of C major";
    const CRynPatternStaffLayout& layout = staff->GetLayout();
    ASSERT_EQ(layout.GetRowCount(), 2);
    // The chord stands right (slot 1) unless the placement puts it left.
    EXPECT_EQ(layout.GetRow(1).kind, CRynPatternStaffLayout::kChord);
    EXPECT_EQ(layout.GetRow(1).notes.size(), size_t(chord.GetCount()));
    EXPECT_EQ(layout.GetRow(0).kind, CRynPatternStaffLayout::kScale);
    EXPECT_EQ(layout.GetRow(0).notes.size(), size_t(scale.GetCount()));
    f.panel->SetCell(true, true, false, false, 0, &f.oneChord, &f.scale);
    EXPECT_EQ(staff->GetLayout().GetRow(0).kind, CRynPatternStaffLayout::kChord);

    // Without a scale over the span only the chord is drawn.
    f.panel->SetCell(true, true, false, false, 0, &f.oneChord, nullptr);
    EXPECT_TRUE(f.panel->GetPitches(false).IsEmpty());
    // The missing scale still has its row on the right; the row just holds no notes.
    EXPECT_TRUE(staff->GetLayout().GetRow(1).notes.empty());
}

} // namespace

namespace {

// Every button's tip is written in the small interface font, whatever font another window's
// tip left behind.
TEST(RelationPanel, ButtonTipsAreInTheSmallInterfaceFont)
{
    PanelFixture f;
    for (int id : {CRynPatrelPanel::kPlayChord, CRynPatrelPanel::kPlayScale, CRynPatrelPanel::kSetup,
                   CRynPatrelPanel::kRaiseInversion, CRynPatrelPanel::kLowerInversion}) {
        // The foreign font is set again for each button. Set once, it would be replaced by the
        // first tip, and the other buttons would pass without doing anything.
        QFont other("Serif", 21);
        QToolTip::setFont(other);
        QWidget* button = f.panel->Button(id);
        // sendEvent runs the handler before it returns, so the tip's font can be read at once,
        // without waiting for a hover delay.
        QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(button, &tip);
        EXPECT_EQ(QToolTip::font(), VrxGetAppFont(false, false)) << id;
    }
    // The tip window is shared by the whole application and would otherwise stay open into later
    // tests.
    QToolTip::hideText();
}

} // namespace
