#include <gtest/gtest.h>

#include "SegmentEditorHarness.h"

#include "framework/drawing/KepColors.h"
#include "music/basics/MusicValueTypes.h"
#include "music/events/ChordHitTiming.h"
#include "music/events/RynRhythmSegment.h"
#include "music/events/SegmentEventKinds.h"
#include "music/segment/controls/RynRhythmDataCtrl.h"
#include "music/theory/RynDynamic.h"

#include <QApplication>

namespace {

using segtest::Host;
using segtest::kRes;
using segtest::TestEditor;
using segtest::TextOf;

// A rhythm cell over bars 1-2 of a part with four chord voices, as the Track view shows it.
struct RhythmHarness {
    CRynTimeSigArray sigs;
    RynPartRecord part;
    CRynRhythmSegment segment;
    CKepEventKernel setting;
    SegmentPlacement placement;
    Host host;
    TestEditor* editor = nullptr;
    CRynSegmentDataCtrl* grid = nullptr;

    RhythmHarness()
    {
        sigs.Reset(kRes);
        sigs.AppendBars(0x0404, 4);
        CRynSegmentEvent maker;
        setting.Copy(*maker.MakeChordRange(4, 48, 0, 0, 0));
        part.trackId = 0x0200;
        segment.SetLength(sigs.GetBarsLength(1, 2), kRes);
        placement.resolution = kRes;
        placement.segmentKind = 2;
        placement.firstBar = 1;
        placement.lastBar = 2;
        placement.timeSigs = &sigs;
        host.resize(800, 400);
        grid = new CRynRhythmDataCtrl();
        editor = new TestEditor(new CRynSegmentHeaderCtrl(), grid, &host);
        KepSetControlId(editor, segtest::kEditorId);
        editor->setGeometry(0, 0, 800, 400);
        host.editor = editor;
        host.show();
        (void)QTest::qWaitForWindowExposed(&host);
        editor->SetSegment(&segment, &part, &setting, placement, 1, nullptr, false, 0x8000);
        KepDeliverPosted();
    }
    QPoint At(int32_t tick, int32_t voice) const
    {
        const CRynSegmentLayout& layout = editor->GetLayout();
        return QPoint(layout.TickToViewX(tick, grid->GetScrollX()),
                      layout.RowToViewY(voice, grid->GetScrollY()) - layout.GetRowHeight() / 2);
    }
    void Drag(QPoint from, QPoint to)
    {
        QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, from);
        for (QPoint p : {(from + to) / 2, to}) {
            QMouseEvent move(QEvent::MouseMove, p, grid->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(grid, &move);
        }
        QTest::mouseRelease(grid, Qt::LeftButton, Qt::NoModifier, to);
        KepDeliverPosted();
    }
    // Low and high voice of the one hit.
    std::pair<int32_t, int32_t> Voices() const
    {
        CRynSegmentEvent facade;
        facade.AttachKernel(const_cast<CKepEventKernel*>(editor->GetSegment()->GetEvent(0)));
        const std::pair<int32_t, int32_t> voices{facade.GetLowTone(), facade.GetHighTone()};
        facade.AttachKernel(nullptr);
        return voices;
    }
};

// A hit with the Human balance plays each voice at a velocity seeded by the hit's tick in the
// track, so two hits on the first beat of different bars sound different balances; their bands
// are drawn in the shades of the velocities that play.
TEST(RhythmGrid, HumanBalanceBandsShowTheVelocitiesThatPlay)
{
    RhythmHarness h;
    const int32_t bar = kRes * 4;
    CRynRhythmSegment cell;
    cell.SetLength(h.sigs.GetBarsLength(1, 2), kRes);
    CRynSegmentEvent maker;
    constexpr int32_t kVelocity = 64;
    constexpr int32_t kHuman = 5;
    constexpr int32_t kDepth = 127;
    for (const int32_t tick : {0, bar})
        cell.Insert(tick, maker.MakeChordHit(kRes * 2, 0, 3, kVelocity, kHuman, kDepth), false);
    h.editor->ReplaceSegment(&cell, nullptr);
    KepDeliverPosted();
    const QImage picture = h.grid->grab().toImage();
    const uint16_t hue = uint16_t(ColorToHls(h.editor->GetLayout().GetForeColour()) & 0xFFFF);
    const int32_t cellStart = h.sigs.GetBarStart(1);
    std::vector<std::vector<int>> balances;
    for (const int32_t tick : {0, bar}) {
        CRynDynamic plays;
        plays.BuildAround(kHuman, 4, kVelocity, uint16_t(GetHumanSeed(cellStart + tick)), 127,
                          VelocityToPercent(kDepth));
        balances.emplace_back();
        for (int32_t voice = 0; voice < 4; ++voice) {
            balances.back().push_back(plays.GetValue(voice));
            KepColor main = 0, light = 0, dark = 0;
            CRynSegmentEvent::GetSymbolColors(main, light, dark, hue, plays.GetValue(voice), false, 16);
            const QPoint at = h.At(tick + kRes, voice);
            EXPECT_EQ(picture.pixelColor(at).name(), QColor(int(KepRed(main)), int(KepGreen(main)), int(KepBlue(main))).name())
                << "tick " << tick << " voice " << voice;
        }
    }
    EXPECT_NE(balances[0], balances[1]) << "the two hits must play different balances to show anything";
}

TEST(RhythmGrid, AHitDrawnOnAVoiceMovesUpAVoiceByDragAndEachStepUndoes)
{
    RhythmHarness h;
    const std::string empty = TextOf(*h.editor->GetSegment());
    const uint32_t tool = RYN_SEG_CHORD_HIT;
    h.editor->SetToolState(&tool, nullptr);
    h.Drag(h.At(30, 1), h.At(100, 1));
    ASSERT_EQ(h.editor->GetSegment()->GetCount(), 1);
    EXPECT_EQ(h.editor->GetSegment()->GetTime(0), 24);
    EXPECT_EQ(h.Voices(), (std::pair<int32_t, int32_t>{1, 1}));
    ASSERT_EQ(h.host.steps.size(), 1u);
    EXPECT_EQ(h.host.steps[0].before, empty);
    const std::string drawn = TextOf(*h.editor->GetSegment());

    // Back to the selection tool: a press selects, a drag one row up moves it to voice 2.
    const uint32_t select = 0;
    h.editor->SetToolState(&select, nullptr);
    QTest::mouseClick(h.grid, Qt::LeftButton, Qt::NoModifier, h.At(60, 1));
    KepDeliverPosted();
    h.Drag(h.At(60, 1), h.At(60, 2));
    EXPECT_EQ(h.Voices(), (std::pair<int32_t, int32_t>{2, 2}));
    EXPECT_EQ(h.editor->GetSegment()->GetTime(0), 24);
    ASSERT_EQ(h.host.steps.size(), 2u);
    EXPECT_EQ(h.host.steps[1].before, drawn);
    EXPECT_EQ(h.host.steps[1].after, TextOf(*h.editor->GetSegment()));

    // Undo as the Track view does it: the text before goes back in, byte for byte.
    for (const char* expected : {drawn.c_str(), empty.c_str()}) {
        CRynRhythmSegment before;
        before.SetLength(0, kRes);
        int dropped = 0;
        ASSERT_TRUE(before.FromText(dropped, h.host.steps.back().before));
        h.editor->ReplaceSegment(&before, nullptr);
        h.host.steps.pop_back();
        EXPECT_EQ(TextOf(*h.editor->GetSegment()), expected);
    }
}

// A chord hit grows from the voice the press started on down to the voice under the pointer; a
// pointer above the starting voice holds the hit on that voice, so the grid never makes a hit it
// would itself refuse.
TEST(RhythmGrid, ACreatingDragAboveItsStartingVoiceStaysOnThatVoice)
{
    const struct {
        int32_t from;
        int32_t to;
        std::pair<int32_t, int32_t> voices;
    } cases[] = {
        {1, 3, {1, 1}},
        {2, 3, {2, 2}},
        {2, 0, {0, 2}},
        {3, 1, {1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "voice " << c.from << " to " << c.to);
        RhythmHarness h;
        const uint32_t tool = RYN_SEG_CHORD_HIT;
        h.editor->SetToolState(&tool, nullptr);
        h.Drag(h.At(30, c.from), h.At(100, c.to));
        ASSERT_EQ(h.editor->GetSegment()->GetCount(), 1);
        EXPECT_EQ(h.Voices(), c.voices);
        EXPECT_TRUE(h.grid->Model().AcceptsEvent(*h.editor->GetSegment()->GetEvent(0)));
    }
}

// A hit drawn into an autostyle cell joins the hits the style played there.
TEST(RhythmGrid, AHitDrawnIntoAnAutostyleCellKeepsTheStylesHits)
{
    RhythmHarness h;
    CRynRhythmSegment style;
    style.SetLength(h.segment.GetLength(), kRes);
    CRynSegmentEvent maker;
    for (int32_t tick : {0, 0x240})
        style.Insert(tick, maker.MakeChordHit(0x48, 0, 3, 100, 0, 0), false);
    h.placement.autostyleSource = &style;
    h.segment.SetFillMode(CRynSegment::kFillAutostyle);
    h.editor->SetSegment(&h.segment, &h.part, &h.setting, h.placement, 1, nullptr, false, 0x8000);
    KepDeliverPosted();
    const uint32_t tool = RYN_SEG_CHORD_HIT;
    h.editor->SetToolState(&tool, nullptr);
    h.Drag(h.At(0x90, 2), h.At(0xA0, 2));
    const CRynSegment& cell = *h.editor->GetSegment();
    EXPECT_EQ(cell.GetFillMode(), CRynSegment::kFillEvents);
    ASSERT_EQ(cell.GetCount(), 3);
    EXPECT_EQ(cell.GetTime(0), 0);
    EXPECT_EQ(cell.GetTime(1), 0x90);
    EXPECT_EQ(cell.GetTime(2), 0x240);
    EXPECT_EQ(h.editor->GetSelection(), (std::vector<int32_t>{1}));
}

} // namespace
