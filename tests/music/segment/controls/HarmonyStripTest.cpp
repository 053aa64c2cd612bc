// The strips that show the linked harmony in the segment editor: the rhythm grid's chord
// strip with its tone labels and the lyric grid's link strip. A click on either reports its
// song tick to the host and edits nothing; pictures at 100 % and 200 % show both.
#include <functional>
#include <gtest/gtest.h>
#include "DisplayApp.h"

#include "SegmentEditorHarness.h"

#include "GoldenImage.h"
#include "common/VrxTrace.h"
#include "music/events/RynChordSegment.h"
#include "music/events/RynLyricSegment.h"
#include "music/events/RynRhythmSegment.h"
#include "music/events/SegmentEventKinds.h"
#include "music/segment/controls/RynLyricDataCtrl.h"
#include "music/segment/controls/RynMelodyDataCtrl.h"
#include "music/segment/controls/RynRhythmDataCtrl.h"
#include "music/segment/model/RynRhythmGridModel.h"
#include "music/tracks/RynLinkContext.h"
#include "framework/app/KepApp.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepDisplaySettings.h"
#include "music/settings/RynDisplaySettings.h"
#include "music/settings/RynGeneralSettings.h"
#include "platform/gdi/KepRecordingDC.h"

#include <QApplication>
#include <QTest>

namespace {

using segtest::Host;
using segtest::kRes;
using segtest::TestEditor;
using segtest::TextOf;

CRynPitchArray Voicing(std::initializer_list<int> pitches)
{
    CRynPitchArray voicing;
    for (int pitch : pitches)
        voicing.Add(uint8_t(pitch));
    return voicing;
}

// A rhythm or lyric cell over bars 1-2 of four 4/4 bars, linked to a chord track that plays
// C major (voiced 48 52 55 60) in bar 1 and nothing in bar 2.
struct StripHarness {
    CRynTimeSigArray sigs;
    RynPartRecord part;
    std::unique_ptr<CRynSegment> segment;
    CKepEventKernel setting;
    SegmentPlacement placement;
    CRynChordSegment chord;
    CRynMelodySegment melody;
    CRynLinkContext link;
    Host host;
    TestEditor* editor = nullptr;
    CRynSegmentDataCtrl* grid = nullptr;

    explicit StripHarness(bool lyric, uint16_t flags = 0x08, int width = 640, int height = 320)
    {
        sigs.Reset(kRes);
        sigs.AppendBars(0x0404, 4);
        CRynSegmentEvent maker;
        const int32_t bar = sigs.GetBarsLength(1, 1);
        if (lyric) {
            segment = std::make_unique<CRynLyricSegment>();
            setting.Copy(*maker.MakeLyricLayout(4, 0x00010004, 0, 15));
            part.trackId = 0x0600;
            // The lyric follows a melody: its cells are what the strip shows.
            melody.SetLength(2 * bar, kRes);
            for (int32_t tick : {0, 144, 288, 432, 576, 864})
                melody.Insert(tick, maker.MakeNote(120, 64 + tick / 144, 100), false);
            link.LinkSegment(0x0400, sigs.GetBarStart(1), 2 * bar, &melody, nullptr);
            link.SetLinkFlags(uint16_t(flags | 0x80));
        } else {
            segment = std::make_unique<CRynRhythmSegment>();
            setting.Copy(*maker.MakeChordRange(4, 48, 0, 0, 0));
            part.trackId = 0x0200;
            chord.SetLength(bar, kRes);
            chord.SetPattern(0x89000001);
            const CRynPitchArray voicing = Voicing({48, 52, 55, 60});
            link.LinkSegment(0x0100, sigs.GetBarStart(1), 2 * bar, &chord, &voicing);
            link.AddItem(bar, 1, nullptr, nullptr);
            link.SetLinkFlags(flags);
        }
        segment->SetLength(2 * bar, kRes);
        placement.resolution = kRes;
        placement.segmentKind = uint8_t(lyric ? 6 : 2);
        placement.firstBar = 1;
        placement.lastBar = 2;
        placement.timeSigs = &sigs;
        host.resize(width, height);
        grid = lyric ? static_cast<CRynSegmentDataCtrl*>(new CRynLyricDataCtrl())
                     : static_cast<CRynSegmentDataCtrl*>(new CRynRhythmDataCtrl());
        editor = new TestEditor(new CRynSegmentHeaderCtrl(), grid, &host);
        KepSetControlId(editor, segtest::kEditorId);
        editor->setGeometry(0, 0, width, height);
        host.editor = editor;
        host.show();
        (void)QTest::qWaitForWindowExposed(&host);
    }
    void Load()
    {
        editor->SetSegment(segment.get(), &part, &setting, placement, 1, &link, false, 0x8000);
        editor->ApplyViewSettings(DefaultSegmentView(), 0x303060, 0xF0F4F8);
        KepDeliverPosted();
        host.codes.clear();
    }
    KepRect Strip() const
    {
        return grid->Model().GetStripRect(KepRect{0, 0, grid->width(), grid->height()}, grid->GetScrollX(),
                                          grid->GetScrollY());
    }
    QPoint StripAt(int32_t tick) const
    {
        const KepRect strip = Strip();
        return QPoint(editor->GetLayout().TickToViewX(tick, grid->GetScrollX()), (strip.top + strip.bottom) / 2);
    }
};

TEST(HarmonyStrip, AClickOnTheStripReportsTheSongTickAndEditsNothing)
{
    for (bool lyric : {false, true}) {
        StripHarness h(lyric);
        h.Load();
        const KepRect strip = h.Strip();
        ASSERT_GT(strip.Height(), 0) << lyric;
        EXPECT_EQ(strip.left, h.editor->GetLayout().TickToViewX(0, h.grid->GetScrollX()));
        EXPECT_EQ(strip.right, h.editor->GetLayout().TickToViewX(h.segment->GetLength(), h.grid->GetScrollX()));
        // With a creation tool a click elsewhere would make an event; on the strip it does not.
        const uint32_t tool = lyric ? RYN_SEG_TEXT : RYN_SEG_CHORD_HIT;
        h.editor->SetToolState(&tool, nullptr);
        const std::string before = TextOf(*h.editor->GetSegment());
        QTest::mouseClick(h.grid, Qt::LeftButton, Qt::NoModifier, h.StripAt(300));
        EXPECT_EQ(std::count(h.host.codes.begin(), h.host.codes.end(), CRynSegmentCtrl::kStripClicked), 0)
            << "posted, not sent";
        KepDeliverPosted();
        EXPECT_EQ(std::count(h.host.codes.begin(), h.host.codes.end(), CRynSegmentCtrl::kStripClicked), 1) << lyric;
        const int32_t tick = h.editor->TakeClickedTick();
        // Within a pixel's ticks of 300, counted from the song's start (bar 1 starts at 576).
        EXPECT_NEAR(tick, 576 + 300, h.editor->GetLayout().PixelsToTicks(1) + 1) << lyric;
        EXPECT_EQ(h.editor->TakeClickedTick(), KEP_NONE) << "taken once";
        EXPECT_EQ(TextOf(*h.editor->GetSegment()), before);
        EXPECT_TRUE(h.host.steps.empty());
    }
}

TEST(HarmonyStrip, TheEditorKeepsTheLinkedTracksColourElements)
{
    StripHarness h(true);
    h.link.SetColorElements(221, 222);
    h.Load();
    const CRynLinkContext& kept = *h.editor->GetLayout().GetHarmony();
    EXPECT_EQ(kept.GetColorElement(true), 221);
    EXPECT_EQ(kept.GetColorElement(false), 222);
}

TEST(HarmonyStrip, NoStripWithoutTheLinkedHarmonysDisplayFlag)
{
    for (bool lyric : {false, true}) {
        StripHarness h(lyric, 0);
        h.Load();
        EXPECT_EQ(h.Strip().Height(), 0) << lyric;
    }
}

TEST(HarmonyStrip, TheChordStripSitsInTheSpaceBesideTheRows)
{
    // Three strip heights or less beside the rows: the strip is centred in that space.
    StripHarness h(false);
    h.Load();
    const CRynSegmentLayout& layout = h.editor->GetLayout();
    const int32_t s = static_cast<CRynRhythmDataCtrl*>(h.grid)->RhythmModel().GetStripHeight();
    ASSERT_GT(s, 0);
    const KepRect strip = h.Strip();
    EXPECT_EQ(strip.Height(), s);
    ASSERT_TRUE(layout.IsRulerOnTop());
    const int32_t y0 = layout.RowToViewY(0, h.grid->GetScrollY());
    const int32_t bottom = h.grid->height();
    EXPECT_EQ(strip.top, bottom - y0 < 3 * s ? y0 + (bottom - s - y0) / 2 : y0 + s);
}

TEST(HarmonyStrip, ToneLabelsNameEachVoiceAndAnEmptyVoiceIsAnX)
{
    StripHarness h(false);
    const CRynPitchArray gapped = Voicing({48, 128, 55, 64});
    h.link.ClearItems();
    h.link.AddItem(0, 0, &h.chord, &gapped);
    h.Load();
    auto& grid = *static_cast<CRynRhythmDataCtrl*>(h.grid);
    const CRynLinkContext& harmony = *h.editor->GetLayout().GetHarmony();
    ASSERT_EQ(harmony.GetItemCount(), 1);
    EXPECT_EQ(grid.GetToneLabel(harmony, 0, 1), "x");
    // Every other voice shows its octave.
    for (int voice : {0, 2, 3})
        EXPECT_NE(grid.GetToneLabel(harmony, 0, voice).find_first_of("0123456789"), std::string::npos) << voice;
    EXPECT_EQ(grid.GetToneLabel(harmony, 0, 4), "");
}

// A voice is named as the degree it is of the chord, in the default "Strict Precision" naming
// style: the seventh of Eb7 is Db, not the C# that the flat preference alone (Eb, Ab and Bb
// as flats) would spell.
TEST(HarmonyStrip, ToneLabelsSpellEachVoiceAsItsDegreeOfTheChord)
{
    StripHarness h(false);
    h.chord.SetPattern(0x89200004);
    const CRynPitchArray voicing = Voicing({61, 63, 67, 70});
    h.link.ClearItems();
    h.link.AddItem(0, 0, &h.chord, &voicing);
    h.Load();
    auto& grid = *static_cast<CRynRhythmDataCtrl*>(h.grid);
    const CRynLinkContext& harmony = *h.editor->GetLayout().GetHarmony();
    // The lowest voice carries its octave.
    const std::string lowest = grid.GetToneLabel(harmony, 0, 0);
    EXPECT_EQ(lowest.substr(0, 2), "Db") << lowest;
    EXPECT_NE(lowest.find_first_of("0123456789"), std::string::npos) << lowest;
    const char* names[] = {"Eb", "G", "Bb"};
    for (int voice = 1; voice <= 3; ++voice)
        EXPECT_EQ(grid.GetToneLabel(harmony, 0, voice), names[voice - 1]) << "voice " << voice;
}

// What the rhythm grid paints over its events, as drawing calls.
struct RhythmForeground : CRynRhythmDataCtrl {
    static void Paint(CRynRhythmDataCtrl& grid, KepDC& dc)
    {
        (grid.*(&RhythmForeground::DrawForeground))(dc, {0, 0, grid.width(), grid.height()}, grid.GetScrollX(),
                                                     grid.GetScrollY());
    }
};

// The tone labels are written in the "Segment Headings" element's font: bold when the user
// made it bold.
// A rhythm row is a voice of whatever chord sounds: pressed in the row header it sounds in the
// chord at the cursor bar, auditioned in the grid in the chord under the pointer, and again
// when the pointer crosses into the next chord on the same row.
TEST(HarmonyStrip, ARhythmRowSoundsInTheChordWhereItIsHeard)
{
    StripHarness h(false);
    const int32_t bar = h.sigs.GetBarsLength(1, 1);
    CRynChordSegment f;
    f.SetLength(bar, kRes);
    f.SetPattern(0x89000006);
    const CRynPitchArray c = Voicing({48, 52, 55, 60});
    const CRynPitchArray fVoiced = Voicing({53, 57, 60, 65});
    h.link.ClearItems();
    h.link.AddItem(0, 0, &h.chord, &c);
    h.link.AddItem(bar, 1, &f, &fVoiced);
    h.Load();
    const CRynSegmentLayout& layout = h.editor->GetLayout();

    // The header, with the cursor in the second bar: the F chord's second voice.
    h.editor->SetCursor(2);
    CRynSegmentHeaderCtrl* header = h.editor->GetHeader();
    const QPoint onVoice2(header->width() / 2,
                          layout.RowToViewY(1, header->GetScrollY()) - layout.GetRowHeight() / 2);
    QMouseEvent hover(QEvent::MouseMove, onVoice2, header->mapToGlobal(onVoice2), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(header, &hover);
    QTest::mousePress(header, Qt::LeftButton, Qt::NoModifier, onVoice2);
    KepDeliverPosted();
    QTest::mouseRelease(header, Qt::LeftButton, Qt::NoModifier, onVoice2);
    KepDeliverPosted();
    EXPECT_EQ(h.editor->sounded, (std::vector<int32_t>{57, 128}));

    // The grid: the middle button in the first bar, then along the same row into the second.
    h.editor->sounded.clear();
    CRynSegmentDataCtrl* grid = h.grid;
    const auto at = [&](int32_t tick) {
        return QPoint(layout.TickToViewX(tick, grid->GetScrollX()),
                      layout.RowToViewY(1, grid->GetScrollY()) - layout.GetRowHeight() / 2);
    };
    QTest::mousePress(grid, Qt::MiddleButton, Qt::NoModifier, at(kRes));
    for (int32_t tick : {2 * kRes, bar + kRes, bar + 2 * kRes}) {
        QMouseEvent move(QEvent::MouseMove, at(tick), grid->mapToGlobal(at(tick)), Qt::NoButton, Qt::MiddleButton,
                         Qt::NoModifier);
        QApplication::sendEvent(grid, &move);
    }
    QTest::mouseRelease(grid, Qt::MiddleButton, Qt::NoModifier, at(bar + 2 * kRes));
    EXPECT_EQ(h.editor->sounded, (std::vector<int32_t>{52, 57, 128}));
}

namespace {
// Runs a check with the "Segment Headings" element set to normal, then to bold weight.
void ForEachHeadingsWeight(const std::function<void(bool bold)>& check)
{
    DisplayApp app;
    CKepDisplayElement* headings = app.GetSettingsStore()->GetDisplaySettings()->GetElement(215);
    ASSERT_NE(headings, nullptr);
    for (const bool bold : {false, true}) {
        SCOPED_TRACE(bold);
        headings->SetBold(bold);
        check(bold);
    }
}
} // namespace

TEST(HarmonyStrip, ToneLabelsTakeTheSegmentHeadingsFont)
{
    ForEachHeadingsWeight([&](bool bold) {
        StripHarness h(false);
        h.Load();
        KepRecordingDC dc;
        RhythmForeground::Paint(*static_cast<CRynRhythmDataCtrl*>(h.grid), dc);
        int labels = 0;
        for (const KepDrawCall& call : dc.CallsOf("DrawText")) {
            if (call.text.rfind("  ", 0) != 0 || call.text == "  " || call.text.find("chord") != std::string::npos)
                continue;
            ++labels;
            EXPECT_EQ(call.font.weight, bold ? 700 : 400) << call.text;
        }
        EXPECT_GT(labels, 0);
    });
}

TEST(HarmonyStripPicture, RhythmGridWithItsChordStripAt100And200Percent)
{
    StripHarness h(false);
    CRynSegmentEvent maker;
    h.segment->Insert(0, maker.MakeChordHit(144, 0, 3, 100, 0, 0), false);
    h.segment->Insert(288, maker.MakeStrumChord(144, 10, 1, 3, 90, 0, 0), false);
    h.segment->Insert(576, maker.MakeChordHit(288, 0, 1, 80, 0, 0), false);
    h.Load();
    EXPECT_TRUE(MatchesGolden(h.editor->RenderImage(1.0), "segment_rhythm_strip", 24, 400));
    EXPECT_TRUE(MatchesGolden(h.editor->RenderImage(2.0), "segment_rhythm_strip_2x", 24, 1600));
}

TEST(HarmonyStripPicture, LyricGridWithItsLinkStripAt100And200Percent)
{
    StripHarness h(true, 0x08, 640, 240);
    CRynSegmentEvent maker;
    const char* words[] = {"Twin", "kle", "lit", "tle"};
    for (int i = 0; i < 4; ++i)
        h.segment->Insert(i * 144, maker.MakeText(120, words[i]), false);
    h.Load();
    EXPECT_TRUE(MatchesGolden(h.editor->RenderImage(1.0), "segment_lyric_strip", 24, 400));
    EXPECT_TRUE(MatchesGolden(h.editor->RenderImage(2.0), "segment_lyric_strip_2x", 24, 1600));
}

} // namespace

namespace {

using segtest::Harness;

TEST(MelodyHarmony, RowsOfTheHarmonyAreNamedByTheirDegreeOverTheRoot)
{
    // C major (C E G) and F major over a C root... and a note that is no degree of it.
    const struct {
        uint32_t pattern;
        int note;
        std::string name;
    } cases[] = {
        {0x89000001, 1, "1"}, {0x89000001, 5, "3"}, {0x89000001, 8, "5"}, {0x89000001, 3, ""},
        {0x89000006, 6, "1"}, {0x89000006, 10, "3"}, {0x89000006, 1, "5"}, {0, 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CRynMelodyDataCtrl::GetDegreeName(c.pattern, c.note), c.name) << std::hex << c.pattern << " " << c.note;
}

struct MelodyBackground : CRynMelodyDataCtrl {
    static void Paint(CRynMelodyDataCtrl& grid, KepDC& dc)
    {
        (grid.*(&MelodyBackground::DrawBackground))(dc, {0, 0, grid.width(), grid.height()}, grid.GetScrollX(),
                                                    grid.GetScrollY());
    }
};

// The degree names take the "Segment Headings" element's font as the user set it (bold too),
// one pixel taller than a row.
TEST(MelodyHarmony, DegreeNamesTakeTheHeadingsElementsFont)
{
    ForEachHeadingsWeight([&](bool bold) {
        Harness h(false, 640, 320);
        CRynChordSegment c;
        c.SetLength(h.sigs.GetBarsLength(1, 2), kRes);
        c.SetPattern(0x89000001);
        CRynLinkContext context;
        context.LinkSegment(0x0100, h.sigs.GetBarStart(1), h.sigs.GetBarsLength(1, 2), &c, nullptr);
        context.SetLinkFlags(0x08);
        h.editor->SetSegment(h.segment.get(), &h.part, &h.setting, h.placement, 1, &context, false, 0x8000);
        KepDeliverPosted();
        KepRecordingDC dc;
        MelodyBackground::Paint(*static_cast<CRynMelodyDataCtrl*>(h.Grid()), dc);
        const std::vector<KepDrawCall> names = dc.CallsOf("DrawText");
        ASSERT_FALSE(names.empty());
        for (const KepDrawCall& call : names) {
            EXPECT_EQ(call.font.weight, bold ? 700 : 400) << call.text;
            EXPECT_EQ(call.font.height, -(h.Layout().GetRowHeight() + 1)) << call.text;
        }
    });
}

TEST(HarmonyStripPicture, MelodyGridWithDegreeNamesWhileANoteSoundsAt100And200Percent)
{
    Harness h(false, 640, 320);
    for (int i = 0; i < 6; ++i)
        h.AddNote(i * 192, 144, 60 + (i * 4) % 13, 60 + i * 10);
    CRynChordSegment c;
    CRynChordSegment f;
    for (CRynChordSegment* chord : {&c, &f})
        chord->SetLength(h.sigs.GetBarsLength(1, 1), kRes);
    c.SetPattern(0x89000001);
    f.SetPattern(0x89000006);
    CRynLinkContext context;
    context.LinkSegment(0x0100, h.sigs.GetBarStart(1), h.sigs.GetBarsLength(1, 2), &c, nullptr);
    context.AddItem(h.sigs.GetBarsLength(1, 1), 1, &f, nullptr);
    context.SetLinkFlags(0x08);
    h.editor->SetSegment(h.segment.get(), &h.part, &h.setting, h.placement, 1, &context, false, 0x8000);
    h.editor->ApplyViewSettings(DefaultSegmentView(), 0x1060A0, 0xF4F0E0);
    // Playing: the note at 192 (pitch 64) sounds, its key lit and the marker on it.
    h.editor->SetRecordMode(true);
    h.editor->ShowPlayPosition(1, 240);
    KepDeliverPosted();
    ASSERT_TRUE(h.editor->GetHeader()->IsRowHighlighted(h.Grid()->Model().PitchToRow(64)));
    EXPECT_TRUE(MatchesGolden(h.editor->RenderImage(1.0), "segment_melody_degrees", 24, 400));
    EXPECT_TRUE(MatchesGolden(h.editor->RenderImage(2.0), "segment_melody_degrees_2x", 24, 1600));
}

} // namespace

namespace {

std::vector<std::string>& Faults()
{
    static std::vector<std::string> faults;
    return faults;
}

TEST(HarmonyStrip, ALyricLinkedToChordsShowsTheChordCellsWithoutAFault)
{
    StripHarness h(true);
    CRynChordSegment c;
    CRynChordSegment g;
    for (CRynChordSegment* chord : {&c, &g})
        chord->SetLength(h.sigs.GetBarsLength(1, 1), kRes);
    c.SetPattern(0x89000001);
    g.SetPattern(0x89000008);
    h.link.LinkSegment(0x0100, h.sigs.GetBarStart(1), h.sigs.GetBarsLength(1, 2), &c, nullptr);
    h.link.AddItem(h.sigs.GetBarsLength(1, 1), 1, &g, nullptr);
    h.link.SetLinkFlags(0x08);
    h.Load();
    Faults().clear();
    const VrxFaultHandler before = VrxGetFaultHandler();
    VrxSetFaultHandler([](const char* text) { Faults().push_back(text); });
    const QImage picture = h.editor->RenderImage(1.0);
    VrxSetFaultHandler(before);
    EXPECT_TRUE(Faults().empty()) << Faults().front();
    // The chord names are written in the strip: it holds more than its fill colour.
    const KepRect strip = h.Strip();
    const QRect inside(h.grid->x() + strip.left + 2, h.grid->y() + strip.top + 2, strip.Width() / 2 - 4,
                       strip.Height() - 4);
    const QRgb fill = picture.pixel(inside.topLeft());
    int other = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            other += picture.pixel(x, y) != fill ? 1 : 0;
    EXPECT_GT(other, 20);
}

} // namespace
