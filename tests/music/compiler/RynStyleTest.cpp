/*
 * Checks the path of an accompaniment style from its file to the notes it puts into a song. A
 * style is loaded from an archive and its labelled fragments are indexed by name code and meter.
 * For a target, the style plans a list of fragment pieces, copies their events and fits them to
 * the part's kit, voices or harmony. Pasting and previews use the same fragments, the one as an
 * undoable edit, the other as a MIDI stream. Most tests build a source song, change it, and then
 * pass it through Loaded, so changes made to the song after that do not reach the style.
 */
#include "AssertCapture.h"
#include "StyleFixture.h"
#include "StreamDecode.h"
#include "../song/SectionFixture.h"
#include "framework/foundation/KepStatusProgress.h"
#include "music/basics/StyleFragment.h"
#include "music/compiler/RynPasteStyleData.h"
#include "music/compiler/RynStyle.h"
#include "music/document/RynCreditSettings.h"
#include "music/basics/RynLoadProblem.h"
#include "music/compiler/RynStyleFragArray.h"
#include "music/compiler/RynStyleFragIndex.h"
#include "music/events/SegmentEventValues.h"
#include "music/song/RynSectionSetup.h"
#include "music/song/RynStyleContext.h"
#include "music/events/RynTimeSigArray.h"
#include "music/song/RynUndoManager.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynPattern.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <tuple>

using namespace stylefixture;

namespace {

namespace fs = std::filesystem;
// One 4/4 bar at the resolution of 144 ticks per quarter: 4 * 144.
constexpr int32_t kStyleBar = 576;

// Takes the song through a real file, so writing and reading are covered along with the load. The
// process id keeps test processes running side by side from sharing a file name. The file can be
// removed before Load because the archive has already been read.
std::unique_ptr<CRynStyle> Loaded(CRynSong& song)
{
    const fs::path path = fs::temp_directory_path() / ("kes-style-" + std::to_string(::getpid()) + ".vry");
    EXPECT_TRUE(WriteStyle(song, path.string()));
    CKepArchive archive(VrxGetArchiveSignature());
    EXPECT_TRUE(ReadArchive(archive, path.string()));
    fs::remove(path);
    auto style = std::make_unique<CRynStyle>(CSongSettings::ThisClass(), CStaffSettings::ThisClass());
    EXPECT_TRUE(style->Load(archive, 1, 0)) << RynGetLoadProblem().code << " " << RynGetLoadProblem().value1 << " " << RynGetLoadProblem().value2;
    return style;
}

using Pieces = std::vector<std::tuple<int32_t, int32_t, int32_t>>; // start, source, placed

// Drops the section number from the pieces, so the plans can be compared as plain lists.
Pieces PiecesOf(const CRynStyleFragArray& plan)
{
    Pieces pieces;
    for (int i = 0; i < plan.GetCount(); ++i)
        pieces.emplace_back(plan.GetAt(i).start, plan.GetAt(i).sourceLength, plan.GetAt(i).placedLength);
    return pieces;
}

uint16_t Code(const char* name)
{
    return ParseFragmentName(name);
}

// The drum of every beat of a filled cell, in tick order.
std::vector<int> Drums(const CRynSegment& cell)
{
    std::vector<int> drums;
    for (int i = 0; i < cell.GetCount(); ++i)
        drums.push_back(RynGetValue(*cell.GetEvent(i), RYN_ATTR_PITCH));
    return drums;
}

} // namespace

TEST(Style, LoadIndexesEveryLabelledFragment)
{
    auto song = MakeBeatStyle();
    song->GetCredits().SetTitle("Beat");
    auto style = Loaded(*song);
    ASSERT_NE(style->GetCredits(), nullptr);
    EXPECT_EQ(style->GetCredits()->GetTitle(), "Beat");
    const CRynStyleFragIndex& index = style->GetFragmentIndex();
    EXPECT_EQ(index.GetResolution(), 144);
    const struct {
        const char* name;
        int32_t start;
        int32_t length;
    } cases[] = {{"Main A", 0, 2 * kStyleBar},     {"Fill In AB", 2 * kStyleBar, kStyleBar}, {"Main B", 3 * kStyleBar, 2 * kStyleBar},
                 {"Intro A", 5 * kStyleBar, kStyleBar}, {"Ending B", 6 * kStyleBar, kStyleBar},   {"Fill In BA", 7 * kStyleBar, kStyleBar}};
    for (const auto& c : cases) {
        // The key joins the fragment code with the meter, whose high byte is the number of beats
        // and whose low byte is the beat unit. The same name in another meter is a different
        // entry.
        const RynStyleFragment* fragment = index.Lookup(CRynStyleFragIndex::MakeKey(Code(c.name), 0x0404));
        ASSERT_NE(fragment, nullptr) << c.name;
        EXPECT_EQ(fragment->section, 0) << c.name;
        EXPECT_EQ(fragment->start, c.start) << c.name;
        EXPECT_EQ(fragment->length, c.length) << c.name;
    }
    std::vector<std::string> names;
    style->GetFragmentNames(names);
    EXPECT_EQ(names, (std::vector<std::string> {"Main A", "Fill In AB", "Main B", "Intro A", "Ending B", "Fill In BA"}));
    // Substyles are marked from the top bit down: A is 0x8000 and B is 0x4000.
    EXPECT_EQ(style->GetSubstyleMask(), 0xC000);
    // A part is found by slot and kind together, and the kind is also the high byte of the track
    // id: 5 for drums gives 0x500.
    ASSERT_NE(style->FindStylePart(9, 5), nullptr);
    EXPECT_EQ(style->FindStylePart(9, 5)->trackId, 0x500);
    EXPECT_EQ(style->FindStylePart(9, 4), nullptr) << "the slot's part is a drum part";
    EXPECT_EQ(style->FindStylePart(0, 1)->trackId, 0x100);
    // Styled tracks hold one cell, so a fragment is a span of segment 0.
    const CRynSection& section = *style->GetSong()->GetSections().GetAt(0);
    EXPECT_EQ(section.GetSegmentCount(section.FindTrack(0x500)), 1);
}

TEST(Style, LoadRefusesSongsAndOtherTypes)
{
    auto song = NewStyleSong();
    // With the flag off, the song is written as type "vrs", which the style loader turns down
    // without indexing anything.
    song->GetSongSettings().isStyle = false;
    CKepArchive archive(VrxGetArchiveSignature());
    song->WriteArchive(archive);
    EXPECT_EQ(archive.GetType(), "vrs");
    CRynStyle style(CSongSettings::ThisClass(), CStaffSettings::ThisClass());
    EXPECT_FALSE(style.Load(archive, 0, 0));
    EXPECT_EQ(style.GetFragmentIndex().GetCount(), 0);
}

// A style file may leave out its staff settings; a song or style opened as the document may not.
TEST(Style, LoadsAStyleFileWithoutStaffSettings)
{
    auto source = MakeBeatStyle();
    CKepArchive full(VrxGetArchiveSignature());
    source->WriteArchive(full);
    CKepArchive archive(VrxGetArchiveSignature());
    // The header has to be copied too, because the loader looks at the archive's type as well as
    // its sections.
    archive.SetHeader(full.GetType(), full.GetSubtype(), full.GetVersion(), full.GetCreator(), full.GetAuthor(),
                      full.GetEncrypt());
    for (int i = 0; i < full.GetSectionCount(); ++i) {
        if (full.GetSectionName(i) != "Staff")
            archive.AddSection(full.GetSectionName(i), full.GetSectionMap(i));
    }
    ASSERT_EQ(archive.GetSectionCount(), full.GetSectionCount() - 1);
    CRynStyle style(CSongSettings::ThisClass(), CStaffSettings::ThisClass());
    ASSERT_TRUE(style.Load(archive, 0, 0));
    EXPECT_GT(style.GetFragmentIndex().GetCount(), 0);
    EXPECT_NE(style.GetStaffSettings(), nullptr);

    auto document = NewStyleSong();
    // The very archive the style accepted is refused here with problem 103, so the difference lies
    // in the reader and not in the data.
    EXPECT_NE(document->ReadArchive(archive, 0), 0);
    EXPECT_EQ(RynGetLoadProblem().code, 103);
}

// A style with chords and no scales gets a scale part whose cells are its chords' scales.
TEST(Style, AStyleWithoutScalesTakesThemFromItsChords)
{
    auto source = MakeBeatStyle();
    // The source must start without a scale part, or the part found after loading would prove
    // nothing.
    ASSERT_EQ(source->GetSongSettings().GetParts().Lookup(0x300), nullptr);
    auto style = Loaded(*source);
    const RynPartRecord* part = style->GetSongSettings()->GetParts().Lookup(0x300);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->stylePart, kRynNoStylePart);
    const CRynSection& section = *style->GetSong()->GetSections().GetAt(0);
    const int scales = section.FindTrack(0x300);
    ASSERT_GE(scales, 0);
    // The added cells have to cover the section from end to end, so that a scale exists wherever a
    // melody is read.
    EXPECT_EQ(section.GetTrackArray(scales)->GetTotalLength(), section.GetLength());
    // Over C major throughout: a scale on C.
    ASSERT_GT(section.GetSegmentCount(scales), 0);
    EXPECT_EQ(RynGetPatternRoot(section.GetSegment(scales, 0)->GetPattern()), 1u);
}

TEST(StyleFragIndex, AMeterChangeSplitsAFragmentUnderTheSameName)
{
    // Four bars of 4/4 then four of 3/4: Main A from bar 0, Fill In AB on the last bar.
    auto song = NewStyleSong();
    CRynSectionArray& sections = song->GetSections();
    const CRynSongSettings& settings = song->GetSongSettings();
    RynSectionSetup setup;
    setup.parts = &settings.GetParts();
    setup.descriptor = settings.GetSections().GetAt(0);
    setup.resolution = 144;
    setup.style = 1;
    CRynTimeSigArray timeline;
    timeline.Reset(144);
    timeline.AppendBars(0x0404, 4);
    timeline.AppendBars(0x0304, 4);
    CRynSection& section = *sections.GetAt(0);
    section.InitWithBars(setup, timeline);
    CRynSegmentEvent e;
    section.SetBarControl(0, CRynControlSegment::kSectionMarker, e.MakeSectionMarker(0, 0, 0, "Main A"));
    section.SetBarControl(7, CRynControlSegment::kSectionMarker, e.MakeSectionMarker(0, 0, 0, "Fill In AB"));
    ASSERT_EQ(section.GetBarCount(), 8);

    CRynStyleFragIndex index;
    index.Build(sections);
    // A 4/4 bar has 576 ticks and a 3/4 bar 3 * 144 = 432. The first Main A takes the four 4/4
    // bars, ending at 2304. The second takes the next three bars, ending at 2304 + 1296 = 3600,
    // where the fill-in on bar 7 begins.
    const struct {
        const char* name;
        uint16_t meter;
        int32_t start;
        int32_t length;
    } cases[] = {{"Main A", 0x0404, 0, 4 * kStyleBar},
                 {"Main A", 0x0304, 4 * kStyleBar, 3 * 432},
                 {"Fill In AB", 0x0304, 4 * kStyleBar + 3 * 432, 432}};
    ASSERT_EQ(index.GetCount(), 3);
    for (const auto& c : cases) {
        const RynStyleFragment* fragment = index.Lookup(CRynStyleFragIndex::MakeKey(Code(c.name), c.meter));
        ASSERT_NE(fragment, nullptr) << c.name << " " << c.meter;
        EXPECT_EQ(fragment->start, c.start) << c.name << " " << c.meter;
        EXPECT_EQ(fragment->length, c.length) << c.name << " " << c.meter;
    }
    EXPECT_EQ(index.GetMeterCount(), 2);
    EXPECT_EQ(index.GetMeterAt(0, true), 0x0304) << "sorted by the meter table, where 3/4 comes before 4/4";
}

TEST(Style, MaterialBeforeTheFirstLabelIsNoNamedFragment)
{
    // Two unlabelled bars, then Main A: the lead-in is indexed, but it offers no name to choose.
    auto song = NewStyleSong();
    const CRynSongSettings& settings = song->GetSongSettings();
    RynSectionSetup setup;
    setup.parts = &settings.GetParts();
    setup.descriptor = settings.GetSections().GetAt(0);
    setup.resolution = 144;
    setup.style = 1;
    CRynTimeSigArray timeline;
    timeline.Reset(144);
    timeline.AppendBars(0x0404, 4);
    CRynSection& section = *song->GetSections().GetAt(0);
    section.InitWithBars(setup, timeline);
    CRynSegmentEvent e;
    section.SetBarControl(2, CRynControlSegment::kSectionMarker, e.MakeSectionMarker(0, 0, 0, "Main A"));
    auto style = Loaded(*song);
    // The index counts the lead-in as well as Main A, while the list of names below leaves it out.
    EXPECT_EQ(style->GetFragmentIndex().GetCount(), 2);
    std::vector<std::string> names;
    style->GetFragmentNames(names);
    EXPECT_EQ(names, (std::vector<std::string> {"Main A"}));
}

TEST(StyleFragArray, TrimAndRepeat)
{
    CRynStyleFragArray plan;
    plan.Add(0, 0, 576, 576);
    plan.Add(0, 576, 576, 576);
    // Trimming keeps the end and cuts at the front. The plan is 1152 ticks long, so 288 go from
    // the first piece, which then starts at 288 in its source.
    plan.TrimToLength(864);
    EXPECT_EQ(PiecesOf(plan), (Pieces {{288, 288, 288}, {576, 576, 576}}));
    EXPECT_EQ(plan.GetTotalLength(), 864);

    CRynStyleFragArray once;
    once.Add(0, 0, 576, 576);
    CRynStyleFragArray repeated;
    // Repeating cuts at the back instead: 1440 holds two whole pieces and 288 ticks of a third.
    repeated.AppendRepeated(once, 1440);
    EXPECT_EQ(PiecesOf(repeated), (Pieces {{0, 576, 576}, {0, 576, 576}, {0, 288, 288}}));

    CRynStyleFragArray stretched;
    stretched.Add(0, 0, 576, 864);
    // The piece plays 576 source ticks over 864, a stretch of 3/2. Removing 432 placed ticks
    // therefore removes 288 source ticks, and the start moves by the source amount.
    stretched.TrimToLength(432);
    EXPECT_EQ(PiecesOf(stretched), (Pieces {{288, 288, 432}}));
}

TEST(StyleFragArray, MisuseEndsOnItsCheck)
{
    CRynStyleFragArray one;
    one.Add(0, 0, 576, 576);
    CRynStyleFragArray empty;
    CRynStyleFragIndex index;
    uint32_t key = 0;
    // Each entry pairs the start of the expected fault text with a call that breaks one
    // precondition: an index past the end, a negative length, an empty plan to repeat, or a lookup
    // in an index that was not built.
    const std::vector<std::pair<const char*, std::function<void()>>> cases {
        {"A90@", [&] { one.GetAt(1); }},
        {"A200@", [&] { empty.TrimToLength(-1); }},
        {"A154@", [&] { one.AppendRepeated(empty, 576); }},
        {"A206@", [&] { index.GetAt(key, 0); }},
        {"A287@", [&] { index.GetMeterAt(0, true); }},
        {"A333@", [&] { index.GetSubstyleAt(0, false); }},
    };
    for (const auto& [check, misuse] : cases) {
        // A new capture for each case keeps the faults of one call from being counted with the
        // next.
        AssertCapture capture;
        misuse();
        ASSERT_EQ(capture.Count(), 1u) << check;
        EXPECT_EQ(capture.Faults()[0].rfind(check, 0), 0u) << capture.Faults()[0];
    }
    EXPECT_EQ(one.GetTotalLength(), 576) << "a refused repeat adds nothing";
}

TEST(Style, FindFragmentFallsBackByCompoundMeterAndRetiling)
{
    auto song = MakeSparseStyle();
    auto style = Loaded(*song);
    CRynStyleFragArray plan;
    // Direct.
    ASSERT_TRUE(style->FindFragment(plan, Code("Main A"), 0x0404, false));
    EXPECT_EQ(PiecesOf(plan), (Pieces {{0, 4 * kStyleBar, 4 * kStyleBar}}));
    // 6/8 with the compound flag: two quarters of each 4/4 bar, stretched by 3/2.
    ASSERT_TRUE(style->FindFragment(plan, Code("Main A"), 0x0608, true));
    // Two quarters are 288 ticks and a 6/8 bar is 6 * 72 = 432, which gives the stretch of 3/2.
    // The four source bars become four bars of 6/8.
    EXPECT_EQ(PiecesOf(plan), (Pieces {{0, 288, 432}, {576, 288, 432}, {1152, 288, 432}, {1728, 288, 432}}));
    // 6/8 without it: two groups of three eighths, each three quarters squeezed.
    ASSERT_TRUE(style->FindFragment(plan, Code("Main A"), 0x0608, false));
    // Three quarters, 432 ticks, are squeezed into three eighths, 216. Two such groups make a 6/8
    // bar, so the four source bars fill two bars instead of four.
    EXPECT_EQ(PiecesOf(plan), (Pieces {{0, 432, 216}, {576, 432, 216}, {1152, 432, 216}, {1728, 432, 216}}));
    // 3/4: the first three beats of each of the four bars.
    ASSERT_TRUE(style->FindFragment(plan, Code("Main A"), 0x0304, false));
    EXPECT_EQ(PiecesOf(plan), (Pieces {{0, 432, 432}, {576, 432, 432}, {1152, 432, 432}, {1728, 432, 432}}));
    EXPECT_FALSE(style->FindFragment(plan, Code("Main B"), 0x0404, true));
    // A failed search also empties the plan, which still held the four pieces of the search
    // before.
    EXPECT_EQ(plan.GetCount(), 0);
}

// A beat group wider than the fragment's bars is filled from the start of the same bar; the
// next group takes the next bar.
TEST(Style, RetiledGroupsWiderThanTheFragmentsBarRestartThatBar)
{
    auto song = MakeSparseStyle();
    CRynSection& section = *song->GetSections().GetAt(0);
    // The new bars follow eight 4/4 bars, so Main D begins at 8 * 576 = 4608. A 2/4 bar is 288
    // ticks long, which puts its second bar at 4896.
    section.InsertBars(8, 2, 0x0204);
    CRynSegmentEvent e;
    section.SetBarControl(8, CRynControlSegment::kSectionMarker, e.MakeSectionMarker(0, 0, 0, "Main D"));
    auto style = Loaded(*song);
    CRynStyleFragArray plan;
    // 3/4 from the two 2/4 bars of Main D: each group of three beats is two beats and one
    // more from the start of the same bar.
    ASSERT_TRUE(style->FindFragment(plan, Code("Main D"), 0x0304, false));
    EXPECT_EQ(PiecesOf(plan), (Pieces {{4608, 288, 288}, {4608, 144, 144}, {4896, 288, 288}, {4896, 144, 144}}));
}

TEST(Style, PlansMarkersFillsEndingsAndPickups)
{
    auto song = MakeBeatStyle();
    auto style = Loaded(*song);
    CRynSegmentEvent e;
    {
        sectiontest::Fixture target(8, false, false);
        // In these markers 1 calls for substyle A, 2 for substyle B, and 16 for an ending in the
        // substyle then in force.
        target.section->SetBarControl(0, CRynControlSegment::kSectionMarker, e.MakeSectionMarker(1, 0, 0, ""));
        target.section->SetBarControl(4, CRynControlSegment::kSectionMarker, e.MakeSectionMarker(2, 0, 0, ""));
        target.section->SetBarControl(6, CRynControlSegment::kSectionMarker, e.MakeSectionMarker(16, 0, 0, ""));
        CRynStyleFragArray plan;
        // Substyle A has four bars to fill and Main A is two bars long, so it plays once and
        // begins again. The last bar before the change to B goes to Fill In AB. Main B fits its
        // two bars exactly. Ending B is one bar long, and the bar left over becomes a silence,
        // marked by a start of INT32_MIN.
        ASSERT_TRUE(style->PlanSegment(plan, target.section->GetBarArray(), 144, false, 0));
        // Main A once and a half, Fill In AB, Main B, then Ending B and silence.
        EXPECT_EQ(PiecesOf(plan), (Pieces {{0, 2 * kStyleBar, 2 * kStyleBar},
                                           {0, kStyleBar, kStyleBar},
                                           {2 * kStyleBar, kStyleBar, kStyleBar},
                                           {3 * kStyleBar, 2 * kStyleBar, 2 * kStyleBar},
                                           {6 * kStyleBar, kStyleBar, kStyleBar},
                                           {INT32_MIN, kStyleBar, kStyleBar}}));
        // An ending of a substyle the style lacks is silence.
        target.section->SetBarControl(4, CRynControlSegment::kSectionMarker, e.MakeSectionMarker(0, 0, 0, ""));
        // PlanSegment expects an empty plan and reports a fault on a used one, so the plan is
        // cleared before it is used again.
        plan.RemoveAll();
        // Without a call for B at bar 4, substyle A is still in force at bar 6. There is no Ending
        // A, so both closing bars are silent, yet the plan still adds up to eight bars.
        ASSERT_TRUE(style->PlanSegment(plan, target.section->GetBarArray(), 144, false, 0));
        EXPECT_EQ(PiecesOf(plan).back(), std::make_tuple(INT32_MIN, 2 * kStyleBar, 2 * kStyleBar));
        EXPECT_EQ(plan.GetTotalLength(), 8 * kStyleBar);
    }
    {
        sectiontest::Fixture target(3, false, false, 1, 0x0404, 1);
        CRynStyleFragArray plan;
        // With the last argument at 1, the first bar takes Intro A, which starts at bar 5 of the
        // style, and the other two take Main A.
        ASSERT_TRUE(style->PlanSegment(plan, target.section->GetBarArray(), 144, false, 1));
        EXPECT_EQ(PiecesOf(plan), (Pieces {{5 * kStyleBar, kStyleBar, kStyleBar}, {0, 2 * kStyleBar, 2 * kStyleBar}}));
    }
}

TEST(Style, MisusedFillsAndPlansEndOnTheirCheck)
{
    auto song = MakeBeatStyle();
    auto style = Loaded(*song);
    sectiontest::Fixture target(4, false, false);
    const CRynControlArray& bars = target.section->GetBarArray();
    CRynStyleFragArray used;
    // One silent piece is enough to make the plan count as used.
    used.AddSilence(kStyleBar);
    CRynSection& source = *song->GetSections().GetAt(0);
    const int drums = source.FindTrack(0x500);
    std::unique_ptr<CRynSegment> filled = source.GetTrackArray(drums)->CreateSegment();
    // A copy of the style's own drum cell serves as a target that already has events; filling and
    // pasting both expect an empty one.
    filled->Copy(*source.GetSegment(drums, 0), true);
    ASSERT_GT(filled->GetCount(), 0);
    const RynStyleContext none {};
    // An empty cell a bar shorter than the section it is to fill, or than the pasted span.
    RynStyleContext shortCell {};
    target.section->FillStyleContext(shortCell, target.Track(0x500));
    std::unique_ptr<CRynSegment> empty = source.GetTrackArray(drums)->CreateSegment();
    // This cell is empty, so it passes that condition and reaches the one on length.
    empty->SetLength(target.section->GetLength() - kStyleBar, 144);
    const uint16_t mainA = MakeFragmentCode(RYN_FRAGMENT_MAIN, 1, 0);
    const std::vector<std::pair<const char*, std::function<void()>>> cases {
        {"A454@", [&] { style->ApplyToSegment(*empty, shortCell, 0); }},
        {"A742@", [&] { style->PasteToSegment(*empty, shortCell, 0, 2 * kStyleBar, mainA, false, false, false); }},
        {"A652@", [&] { style->PlanSegment(used, bars, 144, false, 0); }},
        {"A1048@", [&] { style->PlanFragmentRun(used, bars, 144, 0, 576, mainA, false, false); }},
        {"A775@", [&] { style->PlanMeterRun(used, 0, 576, 0, 1, 0, 0, false, 144, false); }},
        {"A802@", [&] { style->PlanMeterRun(used, 0, 576, 0x0404, 1, 0, 2, false, 144, false); }},
        {"A453@", [&] { style->ApplyToSegment(*filled, none, 0); }},
        {"A741@", [&] { style->PasteToSegment(*filled, none, 0, 576, mainA, false, false, false); }},
    };
    for (const auto& [check, misuse] : cases) {
        AssertCapture capture;
        misuse();
        // A call may go on after its first fault and report more, so just the first is compared
        // with the expected check.
        ASSERT_GE(capture.Count(), 1u) << check;
        EXPECT_EQ(capture.Faults()[0].rfind(check, 0), 0u) << capture.Faults()[0];
        // The planning calls may have added to the plan or emptied it; every case has to start
        // with the same single silence.
        used.RemoveAll();
        used.AddSilence(kStyleBar);
    }
}

TEST(Style, ApplyFillsADrumCellFromTheStyleAndItsKit)
{
    auto song = MakeBeatStyle();
    auto style = Loaded(*song);
    sectiontest::Fixture target(4, false, false);
    CRynSegmentEvent e;
    target.section->SetBarControl(0, CRynControlSegment::kSectionMarker, e.MakeSectionMarker(1, 0, 0, ""));
    target.section->SetBarControl(2, CRynControlSegment::kSectionMarker, e.MakeSectionMarker(2, 0, 0, ""));
    target.section->SetBarControl(3, CRynControlSegment::kSectionMarker, e.MakeSectionMarker(16, 0, 0, ""));
    const int track = target.Track(0x500);
    RynPartRecord part = *target.parts.Lookup(0x500);
    // The slot number links the part to the style part that feeds it; slot 9 holds the style's
    // drums.
    part.stylePart = 9;
    static const uint8_t kKit[] = {36, 38, 49};
    // Held in a local of its own, because the context keeps a pointer to the kit that must stay
    // valid until the fill is done.
    const CKepEventKernel kit = *e.MakeDrumKit(3, kKit);
    RynStyleContext context;
    // This comes first because it sets a range of its own; the part and the kit given below have
    // to replace what it filled in.
    target.section->FillStyleContext(context, track);
    context.part = &part;
    context.range = &kit;
    std::unique_ptr<CRynSegment> cell = target.section->GetTrackArray(track)->CreateSegment();
    cell->SetLength(4 * kStyleBar, 144);
    ASSERT_TRUE(style->ApplyToSegment(*cell, context, 0));
    // Bar 0 Main A (kick), bar 1 Fill In AB (snare), bar 2 Main B (hats, not in the kit),
    // bar 3 Ending B (crash).
    EXPECT_EQ(Drums(*cell), (std::vector<int> {36, 36, 36, 36, 38, 38, 38, 38, 49, 49, 49, 49}));
    // Event 4 is the first snare and event 8 the first crash. The hats of bar 2 were dropped
    // without pulling later events forward, so the crash stays at bar 3.
    EXPECT_EQ(cell->GetTime(4), kStyleBar);
    EXPECT_EQ(cell->GetTime(8), 3 * kStyleBar);

    // A drum part the style does not feed stays empty.
    part.stylePart = 12;
    std::unique_ptr<CRynSegment> other = target.section->GetTrackArray(track)->CreateSegment();
    other->SetLength(4 * kStyleBar, 144);
    // The context points at the part, so the slot changed to 12 above takes effect without filling
    // the context again.
    EXPECT_FALSE(style->ApplyToSegment(*other, context, 0));
    EXPECT_EQ(other->GetCount(), 0);
}

TEST(Style, FilledHitsLastAtLeastATickAndKeepTheirPlaces)
{
    // The style's first kick has no length: the fill holds it to one tick, as a change of
    // resolution would, and leaves the others as they are.
    auto song = MakeBeatStyle();
    CRynSection& source = *song->GetSections().GetAt(0);
    const int drums = source.FindTrack(0x500);
    std::unique_ptr<CRynSegment> cell = source.GetTrackArray(drums)->CreateSegment();
    cell->Copy(*source.GetSegment(drums, 0), true);
    RynSetValue(*cell->GetEvent(0), RYN_ATTR_DURATION, 0);
    // The edited copy has to be put back before Loaded writes the song, or the style would still
    // have the old duration.
    source.SetSegment(drums, 0, *cell);
    auto style = Loaded(*song);
    sectiontest::Fixture target(1, false, false);
    CRynSegmentEvent e;
    target.section->SetBarControl(0, CRynControlSegment::kSectionMarker, e.MakeSectionMarker(1, 0, 0, ""));
    const int track = target.Track(0x500);
    RynPartRecord part = *target.parts.Lookup(0x500);
    part.stylePart = 9;
    static const uint8_t kKick[] = {36};
    const CKepEventKernel kit = *e.MakeDrumKit(1, kKick);
    RynStyleContext context;
    target.section->FillStyleContext(context, track);
    context.part = &part;
    context.range = &kit;
    std::unique_ptr<CRynSegment> filled = target.section->GetTrackArray(track)->CreateSegment();
    filled->SetLength(kStyleBar, 144);
    ASSERT_TRUE(style->ApplyToSegment(*filled, context, 0));
    // The bar has four kicks, one per quarter. The zero-length one must neither vanish nor shift
    // the others, which keep 36 ticks and their places at multiples of 144.
    ASSERT_EQ(filled->GetCount(), 4);
    EXPECT_EQ(RynGetDuration(*filled->GetEvent(0)), 1);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(RynGetDuration(*filled->GetEvent(i)), 36) << i;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(filled->GetTime(i), i * 144) << i;
}

// Run with --gtest_also_run_disabled_tests to make the stored styles again.
TEST(Style, DISABLED_WriteStoredStyles)
{
    auto beat = MakeBeatStyle();
    auto sparse = MakeSparseStyle();
    // Overwrites the files that the stored-style and swing tests read, so running this changes
    // what those tests compare against.
    ASSERT_TRUE(WriteStyle(*beat, std::string(KES_TEST_DATA) + "/compiler/Beat.vry"));
    ASSERT_TRUE(WriteStyle(*sparse, std::string(KES_TEST_DATA) + "/compiler/Sparse.vry"));
}

TEST(Style, StoredStylesStillLoad)
{
    // Loaded writes and reads with the same code, so a change made to both would go unseen there.
    // These files were written beforehand and catch a change in the format. 0xA000 stands for
    // substyles A and C.
    const struct {
        const char* file;
        size_t fragments;
        uint16_t substyles;
    } cases[] = {{"/compiler/Beat.vry", 6, 0xC000}, {"/compiler/Sparse.vry", 2, 0xA000}};
    for (const auto& c : cases) {
        CKepArchive archive(VrxGetArchiveSignature());
        ASSERT_TRUE(ReadArchive(archive, std::string(KES_TEST_DATA) + c.file)) << c.file;
        CRynStyle style(CSongSettings::ThisClass(), CStaffSettings::ThisClass());
        ASSERT_TRUE(style.Load(archive, 0, 0)) << c.file;
        std::vector<std::string> names;
        style.GetFragmentNames(names);
        EXPECT_EQ(names.size(), c.fragments) << c.file;
        EXPECT_EQ(style.GetSubstyleMask(), c.substyles) << c.file;
    }
}

// The swing percentage is the share of the beat the first of two eighths lasts, as the
// triplet feel of eighths played that way reads: 50 straight, 60 for 3:2, 67 for triplets.
TEST(Style, SwingIsTheFirstEighthsShareOfTheBeat)
{
    const struct {
        int32_t feel;
        int32_t swing;
    } cases[] = {{0, 50}, {50, 57}, {67, 60}, {80, 63}, {90, 65}, {100, 67}, {-5, 50}, {140, 67}};
    // The values fit 100 / (2 - feel / 200), rounded to a whole number: a feel of 80 gives 100 /
    // 1.6 = 62.5, hence 63. Feels outside 0 to 100 are held to the nearer end, so -5 reads as 0
    // and 140 as 100.
    for (const auto& c : cases)
        EXPECT_EQ(CRynStyle::SwingFromTripletFeel(c.feel), c.swing) << c.feel;
    CKepArchive archive(VrxGetArchiveSignature());
    ASSERT_TRUE(ReadArchive(archive, std::string(KES_TEST_DATA) + "/compiler/Beat.vry"));
    CRynStyle style(CSongSettings::ThisClass(), CStaffSettings::ThisClass());
    ASSERT_TRUE(style.Load(archive, 0, 0));
    EXPECT_EQ(style.GetSwing(), CRynStyle::SwingFromTripletFeel(style.GetTripletFeel()));
}

namespace {

TEST(PasteStyle, BuildsOneStyledCellPerFedTrackSplitAtItsCells)
{
    auto source = MakeBeatStyle();
    auto style = Loaded(*source);
    auto song = NewStyleSong();
    // With the flag cleared, the fixture's song is an ordinary one that a style can be pasted
    // into, with eight one-bar drum cells and one long melody cell.
    song->GetSongSettings().isStyle = false;
    CRynSection& section = *song->GetSections().GetAt(0);
    const int drums = section.FindTrack(0x500);
    const int melody = section.FindTrack(0x400);
    ASSERT_EQ(section.GetSegmentCount(drums), 8);
    ASSERT_EQ(section.GetSegmentCount(melody), 1);

    // Bars 1 and 2 on all tracks. The last position is the start of bar 3 and is not itself part
    // of the area, which is why two target bars are expected.
    const RynCellRange area {kStyleBar, 0, 3 * kStyleBar, section.GetTrackCount() - 1};
    RynPasteStyleValues values;
    values.code = Code("Main B");
    // Keeps hits the target's kit may lack; with the flag on, hits outside the kit would be
    // dropped.
    values.fitRange = false;
    CRynPasteStyleData data;
    // The last argument chooses between replacing, as here, and merging, as in the second build.
    data.Build(section, area, *style, values, false);
    EXPECT_EQ(data.firstTargetBar, 1);
    EXPECT_EQ(data.bars->GetCount(), 2);
    EXPECT_EQ(data.pastePosition, kStyleBar);
    EXPECT_EQ(data.length, 2 * kStyleBar);
    EXPECT_EQ(data.pasteMode, CRynPasteData::kReplace);
    // Chords, scales and lyrics are never pasted; rhythm, melody and drums the style feeds are.
    for (uint16_t id : data.targetIds)
        EXPECT_TRUE(id >> 8 == 2 || id >> 8 == 4 || id >> 8 == 5) << id;
    EXPECT_EQ(data.trackCount, int32_t(data.targetIds.size()));
    // Records are searched by part id because their order is not what is being checked.
    const auto drumRecord = std::find_if(data.tracks.begin(), data.tracks.end(),
                                         [](const RynPasteTrack& t) { return t.partId == 0x500; });
    ASSERT_NE(drumRecord, data.tracks.end());
    // The drum track's one-bar cells give two pasted cells of Main B (hats).
    ASSERT_EQ(drumRecord->cells->GetCount(), 2);
    // The area begins on a drum cell boundary, so the first pasted cell does not start inside an
    // existing one. The melody's cell starts at bar 0, before the area, and so its record has 1
    // here.
    EXPECT_EQ(drumRecord->startInside, 0);
    EXPECT_EQ(Drums(*drumRecord->cells->GetAt(0)), (std::vector<int> {42, 42, 42, 42}));
    EXPECT_EQ(Drums(*drumRecord->cells->GetAt(1)), (std::vector<int> {42, 42, 42, 42}));
    // The melody's one cell starts before the area: one pasted cell, starting inside it.
    const auto melodyRecord = std::find_if(data.tracks.begin(), data.tracks.end(),
                                           [](const RynPasteTrack& t) { return t.partId == 0x400; });
    ASSERT_NE(melodyRecord, data.tracks.end());
    EXPECT_EQ(melodyRecord->cells->GetCount(), 1);
    EXPECT_EQ(melodyRecord->startInside, 1);

    // Only the chord track: nothing to paste. A merge asks for mode 2.
    data.Build(section, {kStyleBar, section.FindTrack(0x100), 3 * kStyleBar, section.FindTrack(0x100)}, *style, values, true);
    EXPECT_TRUE(data.tracks.empty());
    EXPECT_EQ(data.pasteMode, CRynPasteData::kMerge);
    // Without the loop the fragment plays once: Main B is two bars, the rest is silence.
    values.loop = false;
    // The area now covers four bars of the drum track. Main B supplies the first two, so the cell
    // at index 1 has four hits and the one at index 2 has none.
    data.Build(section, {0, drums, 4 * kStyleBar, drums}, *style, values, false);
    ASSERT_EQ(data.tracks.size(), 1u);
    EXPECT_EQ(Drums(*data.tracks[0].cells->GetAt(1)).size(), 4u);
    EXPECT_TRUE(Drums(*data.tracks[0].cells->GetAt(2)).empty());
}

TEST(PasteStyle, IsOneEditTheUserCanUndoAndRedo)
{
    auto source = MakeBeatStyle();
    auto style = Loaded(*source);
    auto song = NewStyleSong();
    song->GetSongSettings().isStyle = false;
    CRynSection& section = *song->GetSections().GetAt(0);
    // The section is compared as text, so a difference anywhere in what the text covers shows up
    // after undo and redo.
    const std::string before = sectiontest::SectionText(section);
    RynPasteStyleValues values;
    values.code = Code("Main B");
    values.fitRange = false;
    const RynCellRange area {kStyleBar, 0, 3 * kStyleBar, section.GetTrackCount() - 1};

    CRynUndoManager& undo = song->GetUndoManager();
    const RynCellRange pasted = CRynPasteStyleData::PasteStyle(section, undo, 0, area, *style, values, false);
    EXPECT_EQ(pasted.firstPosition, kStyleBar);
    const std::string after = sectiontest::SectionText(section);
    ASSERT_NE(after, before);
    // The paste touches several tracks but must count as a single step for the user.
    EXPECT_EQ(undo.GetCount(true), 1);
    std::string name;
    ASSERT_TRUE(undo.GetUndoMenuText(&name));
    EXPECT_NE(name.find("Paste Style"), std::string::npos) << name;

    // The argument chooses the direction: true takes the edit back, false brings it in again.
    EXPECT_TRUE(song->Undo(true));
    EXPECT_EQ(sectiontest::SectionText(section), before);
    EXPECT_TRUE(song->Undo(false));
    EXPECT_EQ(sectiontest::SectionText(section), after);

    // An area the style feeds nothing in records no edit.
    const int chords = section.FindTrack(0x100);
    // Nothing to paste is reported by the none range. The edit count below stays at 1, so the undo
    // list gains no empty step.
    EXPECT_EQ(CRynPasteStyleData::PasteStyle(section, undo, 0, {kStyleBar, chords, 3 * kStyleBar, chords}, *style, values, false)
                  .firstPosition,
        kRynNoneCellRange.firstPosition);
    EXPECT_EQ(undo.GetCount(true), 1);
}

TEST(PasteStyle, DrumsOutsideTheKitGoOnlyWithTheRangeFlag)
{
    auto source = MakeBeatStyle();
    auto style = Loaded(*source);
    sectiontest::Fixture target(2, false, false);
    const int track = target.Track(0x500);
    RynPartRecord part = *target.parts.Lookup(0x500);
    part.stylePart = 9;
    CRynSegmentEvent e;
    // The kit lacks drum 42, the hat that Main B plays.
    static const uint8_t kKit[] = {36, 38};
    const CKepEventKernel kit = *e.MakeDrumKit(2, kKit);
    RynStyleContext context;
    target.section->FillStyleContext(context, track);
    context.part = &part;
    context.range = &kit;
    for (const bool fit : {false, true}) {
        std::unique_ptr<CRynSegment> cell = target.section->GetTrackArray(track)->CreateSegment();
        cell->SetLength(kStyleBar, 144);
        // The paste goes to bar 1 of the target, while the cell itself is one bar long and starts
        // at its own tick 0. The call succeeds in both passes, even when fitting leaves the cell
        // empty.
        ASSERT_TRUE(style->PasteToSegment(*cell, context, kStyleBar, 2 * kStyleBar, Code("Main B"), fit, true, false));
        EXPECT_EQ(cell->GetCount(), fit ? 0 : 4) << fit;
    }
}

TEST(PasteStyle, HitsKeepToThePartsVoicesWithTheRangeFlag)
{
    auto source = MakeBeatStyle();
    auto style = Loaded(*source);
    sectiontest::Fixture target(1, false, false);
    const int track = target.Track(0x200);
    RynPartRecord part = *target.parts.Lookup(0x200);
    part.stylePart = 11;
    RynStyleContext context;
    target.section->FillStyleContext(context, track);
    context.part = &part;
    // The voices come from the context as it was filled for the part, not from the test, so the
    // expected counts below depend on this value.
    ASSERT_EQ(context.range->GetByte(0), 4) << "four voices";
    for (const bool fit : {false, true}) {
        std::unique_ptr<CRynSegment> cell = target.section->GetTrackArray(track)->CreateSegment();
        cell->SetLength(kStyleBar, 144);
        ASSERT_TRUE(style->PasteToSegment(*cell, context, 0, kStyleBar, Code("Main A"), fit, true, false));
        // Without the flag both of the style's hits arrive and the first reaches tone 5, too high
        // for a part of four voices. With it one hit is left, with tone 3 as its highest.
        ASSERT_EQ(cell->GetCount(), fit ? 1 : 2) << fit;
        EXPECT_EQ(RynGetValue(*cell->GetEvent(0), RYN_ATTR_HIGH_TONE), fit ? 3 : 5);
    }
}

// The pitches of a filled melody cell, in tick order.
std::vector<int> Pitches(const CRynSegment& cell)
{
    std::vector<int> pitches;
    for (int i = 0; i < cell.GetCount(); ++i)
        pitches.push_back(RynGetValue(*cell.GetEvent(i), RYN_ATTR_PITCH));
    return pitches;
}

TEST(Style, MelodiesFollowTheSongsHarmony)
{
    auto source = MakeBeatStyle();
    auto style = Loaded(*source);
    std::vector<int> pitches[2];
    for (int pass = 0; pass < 2; ++pass) {
        auto song = NewStyleSong();
        song->GetSongSettings().isStyle = false;
        CRynSection& section = *song->GetSections().GetAt(0);
        // The low byte of the pattern is the root, 1 for C and 6 for F; the upper bits mark
        // degrees 1, 5 and 8, a major chord.
        SetChords(section, pass == 0 ? 0x89000001 : 0x89000006);
        const int track = section.FindTrack(0x402);
        RynStyleContext context;
        section.FillStyleContext(context, track);
        // Without a harmony the fill would have nothing to follow, and the comparison of the two
        // passes would be empty of meaning.
        ASSERT_NE(context.harmony, nullptr);
        std::unique_ptr<CRynSegment> cell = section.GetTrackArray(track)->CreateSegment();
        cell->SetLength(section.GetLength(), 144);
        ASSERT_TRUE(style->ApplyToSegment(*cell, context, 0));
        pitches[pass] = Pitches(*cell);
        // Paste Style refuses a melody without a harmony when asked to fit it.
        context.harmony = nullptr;
        std::unique_ptr<CRynSegment> pasted = section.GetTrackArray(track)->CreateSegment();
        pasted->SetLength(kStyleBar, 144);
        // The harmony was removed from the context just above, and the fit to it is asked for by
        // the closing flags, so the call has to fail.
        EXPECT_FALSE(style->PasteToSegment(*pasted, context, 0, kStyleBar, Code("Main A"), true, true, true));
    }
    // Main A repeats every two bars: C E G over C major, moved onto F major in the other song.
    EXPECT_EQ(pitches[0], (std::vector<int> {48, 52, 55, 48, 52, 55, 48, 52, 55, 48, 52, 55}));
    // The number of notes must match before the pitches are compared, or a fill that lost notes
    // would also count as different.
    ASSERT_EQ(pitches[1].size(), 12u);
    EXPECT_NE(pitches[1], pitches[0]);
}

// A style without chords has no scales to read its melodies against: it fills no melody
// cell, while its drums still fill theirs.
TEST(Style, AStyleWithoutHarmonyFillsNoMelody)
{
    auto source = MakeBeatStyle();
    CRynSongParts& parts = source->GetSongSettings().GetParts();
    // Runs from the back, because removing an entry moves the later ones down and a forward loop
    // would skip one.
    for (int i = parts.GetCount() - 1; i >= 0; --i)
        if (parts.GetAt(i)->trackId == 0x100 || parts.GetAt(i)->trackId == 0x300)
            parts.RemoveAt(i);
    // Brings the section into line with the shortened part list, so that the style is written
    // without those tracks.
    source->GetSections().RefreshSection(0, source->GetSongSettings(), KEP_NONE, nullptr);
    auto style = Loaded(*source);
    // Loading adds scales to a style that has chords. With the chords gone none may appear, which
    // is the condition the rest of the test depends on.
    ASSERT_EQ(style->GetSongSettings()->GetParts().Lookup(0x300), nullptr);

    auto song = NewStyleSong();
    song->GetSongSettings().isStyle = false;
    CRynSection& section = *song->GetSections().GetAt(0);
    SetChords(section, 0x89000001);
    for (const uint16_t id : {uint16_t(0x402), uint16_t(0x500)}) {
        const int track = section.FindTrack(id);
        RynStyleContext context;
        section.FillStyleContext(context, track);
        std::unique_ptr<CRynSegment> cell = section.GetTrackArray(track)->CreateSegment();
        cell->SetLength(section.GetLength(), 144);
        // The melody track 0x402 must be refused and the drum track 0x500 filled, both from the
        // same style and in the same song. Pasting below has to make the same distinction.
        EXPECT_EQ(style->ApplyToSegment(*cell, context, 0), id == 0x500) << id;
        std::unique_ptr<CRynSegment> pasted = section.GetTrackArray(track)->CreateSegment();
        pasted->SetLength(kStyleBar, 144);
        EXPECT_EQ(style->PasteToSegment(*pasted, context, 0, kStyleBar, Code("Main A"), true, true, true), id == 0x500)
            << id;
        if (id != 0x500)
            EXPECT_TRUE(cell->IsEmpty() && pasted->IsEmpty());
    }
}

// A style note struck on the last beat of a bar and tied over the bar line anticipates the
// next bar's chord: it is fitted to that chord and sounds on whole, even in a part that cuts
// its notes at every chord change; a note struck earlier keeps the chord it starts in.
TEST(Style, ANoteTiedOverTheBarLineTakesTheNextChord)
{
    auto source = MakeBeatStyle();
    {
        CRynSection& section = *source->GetSections().GetAt(0);
        const int melody = section.FindTrack(0x402);
        std::unique_ptr<CRynSegment> line = section.GetTrackArray(melody)->CreateSegment();
        line->Copy(*section.GetSegment(melody, 0), true);
        CRynSegmentEvent e;
        // Tick 432 is the last beat of bar 0. With a length of 288 the note ends at 720, one beat
        // into bar 1, so it is tied over the bar line. Pitch 48 is a C.
        line->Insert(432, e.MakeNote(288, 48, 100), false);
        section.SetSegment(melody, 0, *line);
    }
    auto style = Loaded(*source);
    auto song = NewStyleSong();
    song->GetSongSettings().isStyle = false;
    CRynSection& section = *song->GetSections().GetAt(0);
    // C in the even bars, F in the odd ones.
    const int chords = section.FindTrack(0x100);
    for (int b = 0; b < section.GetSegmentCount(chords); ++b) {
        std::unique_ptr<CRynSegment> cell = section.GetTrackArray(chords)->CreateSegment();
        cell->Copy(*section.GetSegment(chords, b), true);
        cell->SetFillMode(CRynSegment::kFillEvents);
        // The bar number comes from the cell's start position, not from its index, so the chords
        // alternate by bar even if a cell were longer than one bar.
        cell->SetPattern(section.GetSegmentRange(chords, b).first / kStyleBar % 2 == 0 ? 0x89000001 : 0x89000006);
        section.SetSegment(chords, b, *cell);
    }
    const int track = section.FindTrack(0x402);
    RynPartRecord truncating = *song->GetSongSettings().GetParts().Lookup(0x402);
    CKepEventKernel mode;
    mode.SetType(RYN_MUSIC_CHANGE_MODE);
    // Mode 1 is the one that cuts notes at a chord change. It is set on a copy of the part record,
    // so the song's own settings stay as they were.
    mode.SetWord(0, 1);
    truncating.controllerState.SetEvent(&mode);
    RynStyleContext context;
    section.FillStyleContext(context, track);
    context.part = &truncating;
    std::unique_ptr<CRynSegment> cell = section.GetTrackArray(track)->CreateSegment();
    cell->SetLength(section.GetLength(), 144);
    ASSERT_TRUE(style->ApplyToSegment(*cell, context, 0));
    int tied = 0;
    for (int i = 0; i < cell->GetCount(); ++i) {
        const int32_t tick = cell->GetTime(i);
        const int pitch = RynGetValue(*cell->GetEvent(i), RYN_ATTR_PITCH);
        const int32_t duration = RynGetDuration(*cell->GetEvent(i));
        const bool inF = tick / kStyleBar % 2 == 1;
        // Main A is two bars long and repeats every 1152 ticks, so the tied note comes at 432,
        // 1584 and so on.
        if (tick % (2 * kStyleBar) == 432) {
            ++tied;
            // F is pitch class 5. The note was written as C, and under the chord of its own bar it
            // would have stayed in C major.
            EXPECT_EQ(pitch % 12, 5) << "at " << tick << ": the tied note keeps the chord it leaves";
            // The full 288 ticks show that the cut at the chord change was not applied to this
            // note.
            EXPECT_EQ(duration, 288) << "at " << tick << ": the tied note stops at the chord change";
        } else {
            // The remaining melody notes of Main A lie in its first bar, which falls on the even
            // bars with the C chord. They must keep to C, E and G.
            EXPECT_FALSE(inF) << "at " << tick;
            EXPECT_TRUE(pitch % 12 == 0 || pitch % 12 == 4 || pitch % 12 == 7) << pitch << " at " << tick;
        }
    }
    // One tied note is due for each repeat of Main A; without this count a fill that dropped them
    // would pass the loop.
    EXPECT_EQ(tied, section.GetLength() / (2 * kStyleBar));
}

// The distinct notes a stream plays.
std::vector<int> NotesPlayed(const CKepMidiStream& stream)
{
    std::vector<int> notes;
    for (const compilertest::StreamEvent& e : compilertest::NoteOns(stream))
        if (std::find(notes.begin(), notes.end(), e.data1) == notes.end())
            notes.push_back(e.data1);
    std::sort(notes.begin(), notes.end());
    return notes;
}

TEST(Style, PreviewsPlayTheBusiestSubstyleOrTheNamedFragment)
{
    auto source = MakeBeatStyle();
    auto style = Loaded(*source);
    auto song = NewStyleSong();
    const RynPartRecord drums = *song->GetSongSettings().GetParts().Lookup(0x500);
    CKepMidiStream stream;
    // Substyle 0 leaves the choice to the style, which takes the one with the most to play for
    // this part.
    ASSERT_TRUE(style->CompilePreview(stream, &drums, 0));
    EXPECT_EQ(NotesPlayed(stream), std::vector<int> {36}) << "Main A and Main B tie: the earlier wins";
    CKepMidiStream asked;
    ASSERT_TRUE(style->CompilePreview(asked, &drums, 2));
    // Substyle 2 asks for B by number, and 42 is the hat of Main B.
    EXPECT_EQ(NotesPlayed(asked), std::vector<int> {42});
    RynPartRecord unfed = drums;
    unfed.stylePart = 13;
    CKepMidiStream none;
    // No style part feeds slot 13, so there is nothing to compile.
    EXPECT_FALSE(style->CompilePreview(none, &unfed, 0));

    std::vector<RynPartRecord> parts {drums};
    CKepMidiStream fill;
    // The name is matched without regard to case.
    ASSERT_TRUE(style->CompileFragmentPreview(fill, &parts, 0, 0, "fill in ab", 0x0404, false));
    EXPECT_EQ(NotesPlayed(fill), std::vector<int> {38});
    CKepMidiStream other;
    // The last argument allows a fragment in another meter: Main B exists in 4/4 but is asked for
    // in 3/4.
    ASSERT_TRUE(style->CompileFragmentPreview(other, &parts, 0, 0, "Main B", 0x0304, true)) << "any meter will do";
    EXPECT_EQ(compilertest::NoteOns(other).size(), 4u) << "only the first bar";
    EXPECT_FALSE(style->CompileFragmentPreview(other, &parts, 0, 0, "Main X", 0x0404, true));
    // The name is well formed, but the style has no such fragment, and allowing other meters does
    // not help.
    EXPECT_FALSE(style->CompileFragmentPreview(other, &parts, 0, 0, "Ending C", 0x0404, true));
}

// What the status bar was asked to show while a preview compiled.
struct ProgressSeen {
    std::vector<std::pair<int32_t, int32_t>> begun; // label, range
    std::vector<int32_t> steps;
    int ended = 0;
};
// Kept at namespace scope so that the handlers, which capture nothing, can reach it. It outlives
// the test, which is why the test clears it first.
ProgressSeen g_progress;

TEST(Style, PreviewsShowTheirCompileInTheStatusBar)
{
    g_progress = {};
    // The first handler is told of the start with a label and a range, the second of the end; the
    // steps between go through a separate handler.
    KepSetStatusProgressBounds([](int32_t label, int32_t range) { g_progress.begun.emplace_back(label, range); },
                               [] { ++g_progress.ended; });
    KepSetStatusProgressHandler([](int32_t position) { g_progress.steps.push_back(position); });
    auto source = MakeBeatStyle();
    auto style = Loaded(*source);
    auto song = NewStyleSong();
    const RynPartRecord drums = *song->GetSongSettings().GetParts().Lookup(0x500);
    std::vector<RynPartRecord> parts {drums};
    CKepMidiStream stream;
    const bool part = style->CompilePreview(stream, &drums, 0);
    CKepMidiStream fill;
    const bool fragment = style->CompileFragmentPreview(fill, &parts, 0, 0, "Fill In AB", 0x0404, false);
    // The handlers are removed before the first assertion, since a failing one leaves the test at
    // once and would keep them installed for later tests.
    KepSetStatusProgressBounds(nullptr, nullptr);
    KepSetStatusProgressHandler(nullptr);
    ASSERT_TRUE(part && fragment);
    const std::pair<int32_t, int32_t> compiling {10279, 100};
    // Each of the two previews must open the progress display once, with the same label and range,
    // and close it again.
    EXPECT_EQ(g_progress.begun, (std::vector<std::pair<int32_t, int32_t>> {compiling, compiling}));
    EXPECT_EQ(g_progress.ended, 2);
    ASSERT_FALSE(g_progress.steps.empty());
    // The last position has to reach the range of 100, so the bar does not stop short.
    EXPECT_EQ(g_progress.steps.back(), 100);
}

} // namespace

// A note reaching past the end of the material it is copied from is cut there, unless the
// part retriggers its notes and the note has sounded too briefly before that end to matter.
TEST(Style, CopiedNotesAreCutAtTheirMaterialsEndUnlessRetriggeredTooSoon)
{
    auto source = MakeBeatStyle();
    auto style = Loaded(*source);
    const CRynSection& section = *style->GetSong()->GetSections().GetAt(0);
    const int melody = section.FindTrack(0x402);
    // The first 150 ticks of Main A: C3 whole, E3 (struck at 144) six ticks in.
    CRynStyleFragArray plan;
    // One unstretched piece that ends at tick 150, in the middle of the second note.
    plan.Add(0, 0, 150, 150);
    // The second note starts at 144, so 150 - 144 = 6 ticks of it lie before the end. Modes 0 and
    // 1 cut it to those 6 ticks, while mode 2, which retriggers, leaves its full 144.
    const struct {
        int changeMode;
        int32_t secondLength;
    } cases[] = {{0, 6}, {1, 6}, {2, 144}};
    for (const auto& c : cases) {
        std::unique_ptr<CRynSegment> scratch = section.GetTrackArray(melody)->CreateSegment();
        scratch->SetLength(150, 144);
        style->CopyFragmentEvents(*scratch, plan, 0x402, c.changeMode);
        ASSERT_EQ(scratch->GetCount(), 2) << c.changeMode;
        // The first note ends at 144, before the material does, and so keeps its length in each of
        // the three modes.
        EXPECT_EQ(RynGetDuration(*scratch->GetEvent(0)), 144) << c.changeMode;
        EXPECT_EQ(RynGetDuration(*scratch->GetEvent(1)), c.secondLength) << c.changeMode;
    }
}
