#include "StaffGolden.h"
#include "StaffSongFixture.h"
#include "tests/support/AssertCapture.h"

#include "platform/gdi/KepRecordingDC.h"
#include "framework/drawing/KepDrawing.h"

#include "music/notation/RynStaffTrack.h"

using namespace staffsong;

namespace {

constexpr uint32_t kCMajor = 0x89000001;
constexpr uint32_t kFMajor = 0x89000006;
constexpr uint32_t kG7 = 0x89200008;
constexpr uint32_t kEbMajor = 0x89000004;
constexpr uint32_t kAbMajor = 0x89000009;
constexpr uint32_t kBb7 = 0x8920000B;
constexpr int32_t q = kTpq;

class StaffDrawer : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(m_faults.Empty()) << m_faults.Faults().front(); }
    AssertCapture m_faults;
};

TEST_F(StaffDrawer, GoldenCMajorScaleWithChordSymbols)
{
    Song song({{0x100, "Chords"}, {0x400, "Melody"}}, 2);
    song.SetChords(0x100, {kCMajor, kG7});
    std::vector<Note> scale;
    const int pitches[] = {60, 62, 64, 65, 67, 69, 71, 72};
    for (int i = 0; i < 8; ++i) scale.push_back({i * q, q, pitches[i]});
    song.SetNotes(0x400, scale);
    EXPECT_TRUE(MatchesStaffGolden(song.Picture(800, 720), "cmajor_scale"));
}

TEST_F(StaffDrawer, GoldenEFlatMelodyWithAccidentalsAndTies)
{
    Song song({{0x100, "Chords"}, {0x400, "Melody"}}, 3, 0x0404, 0xFF05);
    song.blackKeys = 0xFFFF;
    song.SetChords(0x100, {kEbMajor, kAbMajor, kBb7});
    song.SetNotes(0x400, {{0, q, 67}, {q, q / 2, 68}, {3 * q / 2, q / 2, 69}, {2 * q, q, 70}, {3 * q, 2 * q, 72},
                          {5 * q, q, 71}, {6 * q, q, 72}, {7 * q, q / 2, 74}, {15 * q / 2, q / 2, 75},
                          {8 * q, 3 * q, 70}, {11 * q, q, 66}});
    EXPECT_TRUE(MatchesStaffGolden(song.Picture(800, 720), "eflat_melody"));
}

TEST_F(StaffDrawer, GoldenSwingMelodyWithTriplets)
{
    Song song({{0x100, "Chords"}, {0x400, "Melody"}}, 2, 0x0404, 0x0006);
    song.settings.m_quant = 12;
    song.SetChords(0x100, {kFMajor, kCMajor});
    std::vector<Note> swing;
    const int pitches[] = {65, 67, 69, 70, 72, 70, 69, 67};
    for (int i = 0; i < 8; ++i) {
        const int32_t beat = i / 2 * q;
        swing.push_back(i % 2 == 0 ? Note {beat, 2 * q / 3, pitches[i]} : Note {beat + 2 * q / 3, q / 3, pitches[i]});
    }
    swing.push_back({4 * q, q / 3, 72});
    swing.push_back({4 * q + q / 3, q / 3, 74});
    swing.push_back({4 * q + 2 * q / 3, q / 3, 72});
    swing.push_back({5 * q, 3 * q, 69});
    song.SetNotes(0x400, swing);
    EXPECT_TRUE(MatchesStaffGolden(song.Picture(800, 720), "swing_triplets"));
}

TEST_F(StaffDrawer, GoldenLyricSongOfTwoVerses)
{
    Song song({{0x400, "Voice"}, {0x600, "Lyrics"}}, 4, 0x0304);
    std::vector<Note> tune;
    std::vector<Syllable> words;
    const int pitches[] = {67, 67, 69, 67, 72, 71, 67, 67, 69, 67, 74, 72};
    const char* verses[] = {"Ev-", "ery", "morn-", "ing", "the", "sun", "ev-", "ery", "eve-", "ning", "the", "moon"};
    for (int i = 0; i < 12; ++i) {
        tune.push_back({i * q, q, pitches[i]});
        words.push_back({i * q, q, verses[i]});
    }
    song.SetNotes(0x400, tune);
    song.SetLyrics(0x600, words);
    EXPECT_TRUE(MatchesStaffGolden(song.Picture(800, 720), "lyric_verses"));
}

// The product lists the lyric track first; words linked to a melody still print under its notes,
// each syllable centred on the note it is sung to.
TEST_F(StaffDrawer, GoldenLinkedLyricsStandUnderTheirMelody)
{
    Song song({{0x600, "Lyrics"}, {0x401, "Piano"}, {0x400, "Voice"}}, 2, 0x0404, 1, {{0x400, 0x600, 0x0088}});
    std::vector<Note> tune;
    std::vector<Note> piano;
    std::vector<Syllable> words;
    const char* syllables[] = {"Twin-", "kle", "twin-", "kle", "lit-", "tle", "star", ""};
    const int pitches[] = {60, 60, 67, 67, 69, 69, 67, 67};
    for (int i = 0; i < 7; ++i) {
        tune.push_back({i * q, i == 6 ? 2 * q : q, pitches[i]});
        words.push_back({i * q, q / 2, syllables[i]});
    }
    piano.push_back({0, 8 * q, 48});
    song.SetNotes(0x400, tune);
    song.SetNotes(0x401, piano);
    song.SetLyrics(0x600, words);
    const KepBitmap picture = song.Picture(800, 560);
    const CRynStaffDrawer& drawer = song.drawer;
    ASSERT_EQ(drawer.GetTrackCount(), 4);
    EXPECT_EQ(drawer.GetTrackId(0), 0);
    EXPECT_EQ(drawer.GetTrackId(1), 0x401);
    EXPECT_EQ(drawer.GetTrackId(2), 0x400);
    EXPECT_EQ(drawer.GetTrackId(3), 0x600) << "the words follow the melody they are linked to";
    EXPECT_TRUE(MatchesStaffGolden(picture, "lyric_under_melody"));
}

TEST_F(StaffDrawer, GoldenDrumAndBassPair)
{
    Song song({{0x500, "Drums"}, {0x401, "Bass"}}, 2);
    std::vector<Note> kicks;
    for (int i = 0; i < 8; ++i) kicks.push_back({i * q, q / 2, 36});
    song.SetNotes(0x500, kicks, true);
    song.SetNotes(0x401, {{0, q, 36}, {q, q, 43}, {2 * q, q / 2, 45}, {5 * q / 2, q / 2, 46}, {3 * q, q, 47},
                          {4 * q, 2 * q, 41}, {6 * q, 2 * q, 43}});
    EXPECT_TRUE(MatchesStaffGolden(song.Picture(800, 720), "drum_bass"));
    // The drum part is a band one staff space high, without staves.
    const CRynStaffTrack* drums = song.drawer.GetTrack(song.drawer.FindTrack(0x500));
    ASSERT_NE(drums, nullptr);
    EXPECT_EQ(drums->GetStaffCount(), 0);
    EXPECT_EQ(drums->GetHeight(song.drawer.GetStaffSpace()), song.drawer.GetStaffSpace());
    EXPECT_EQ(song.drawer.GetTrack(song.drawer.FindTrack(0x401))->GetClef(0), CRynStaffTrack::kBass);
}

TEST_F(StaffDrawer, RangesOutsideTheSectionLayOutEveryBar)
{
    Song song({{0x400, "Melody"}}, 4);
    KepBitmap picture(600, 400);
    std::unique_ptr<KepDC> dc = KepCreateBitmapDC(picture);
    const std::pair<int, int> ranges[] = {{INT32_MIN, INT32_MIN}, {3, 1}, {0, 9}, {1, 2}};
    for (const auto& [first, last] : ranges) {
        song.drawer.LayoutSong(*dc, 0, *song.section, first, last, song.Colours(), 0, 0, 600, 400, 30, 30,
                               song.settings, song.settings, 0, &song.display, nullptr);
        const bool inside = first == 1;
        EXPECT_EQ(song.drawer.GetFirstBar(), inside ? 1 : 0);
        EXPECT_EQ(song.drawer.GetLastBar(), inside ? 2 : 3);
    }
}

TEST_F(StaffDrawer, NoShownPartsLeavesOnlyTheBanner)
{
    Song song({{0x400, "Melody"}}, 2);
    for (int i = 0; i < song.settings.GetItemCount(); ++i) song.settings.SetItemActive(i, false);
    KepBitmap picture(600, 400);
    std::unique_ptr<KepDC> dc = KepCreateBitmapDC(picture);
    song.Layout(*dc, 600, 400, 2);
    EXPECT_EQ(song.drawer.GetTrackCount(), 0);
    EXPECT_EQ(song.drawer.GetSystemCount(), 0);
    // Its bars stand on no line; asking is no fault (the fixture fails on any internal check).
    EXPECT_EQ(song.drawer.FindSystem(1), KEP_NONE);
    EXPECT_FALSE(song.drawer.IsSystemEdgeBar(0, false));
    std::vector<StaffPage> pages;
    song.drawer.AddPages(pages, 0);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].lastSystem, -1);
}

TEST_F(StaffDrawer, PagesAndStaveSizeFitting)
{
    Song song({{0x100, "Chords"}, {0x400, "Melody"}, {0x401, "Bass"}}, 16);
    KepBitmap picture(600, 800);
    std::unique_ptr<KepDC> dc = KepCreateBitmapDC(picture);
    song.Layout(*dc, 600, 800, 2);
    ASSERT_GT(song.drawer.GetSystemCount(), 1);
    std::vector<StaffPage> pages;
    song.drawer.AddPages(pages, 7);
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.front().firstSystem, 0);
    EXPECT_EQ(pages.back().lastSystem, song.drawer.GetSystemCount() - 1);
    for (size_t i = 1; i < pages.size(); ++i) EXPECT_EQ(pages[i].firstSystem, pages[i - 1].lastSystem + 1);
    EXPECT_EQ(song.drawer.FitStaveSize(1, 100), 25);
    EXPECT_EQ(song.drawer.FitStaveSize(1000000, 100), 400);
    const int32_t fit = song.drawer.FitStaveSize(300, 100);
    EXPECT_LE(song.drawer.GetSystemHeightFor(fit, 100), 300);
    EXPECT_GT(song.drawer.GetSystemHeightFor(fit + 1, 100), 300);

    // A stave so large that the first system does not fit under the banner.
    song.settings.m_staveSize = 400;
    song.Layout(*dc, 600, 800, 2);
    pages.clear();
    song.drawer.AddPages(pages, 0);
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(pages[0].lastSystem, -1);
}

TEST_F(StaffDrawer, FixedBarsKeepTheirShareOnAShortLastLine)
{
    Song song({{0x400, "Melody"}}, 5);
    song.settings.m_fixedBars = true;
    song.settings.m_staveBars = 2;
    KepBitmap picture(800, 600);
    std::unique_ptr<KepDC> dc = KepCreateBitmapDC(picture);
    song.Layout(*dc, 800, 600, 2);
    ASSERT_EQ(song.drawer.GetSystemCount(), 3);
    EXPECT_EQ(song.drawer.GetBarRect(4).Width(), song.drawer.GetBarRect(2).Width());
    EXPECT_EQ(song.drawer.GetSystemBar(2, true), 4);
    // Each line's bounds, first and last, for callers that page or scroll by line.
    const std::vector<std::pair<int, int>> bounds {{0, 1}, {2, 3}, {4, 4}};
    for (int system = 0; system < 3; ++system) {
        EXPECT_EQ(song.drawer.GetSystemBound(system, false), bounds[size_t(system)].first) << system;
        EXPECT_EQ(song.drawer.GetSystemBound(system, true), bounds[size_t(system)].second) << system;
    }
    EXPECT_EQ(song.drawer.GetSystemBound(3, true), KEP_NONE);
    ASSERT_EQ(m_faults.Count(), 1u);
    EXPECT_EQ(m_faults.Faults().front().rfind("A2760@", 0), 0u) << m_faults.Faults().front();
    m_faults.Clear();
    // The first bar of every line repeats clef and key.
    EXPECT_NE(song.drawer.GetShownKey(2), 0);
    EXPECT_EQ(song.drawer.GetShownKey(3), 0);
}

TEST_F(StaffDrawer, HitTestsOfCellsAndHeaders)
{
    Song song({{0x400, "Melody"}, {0x401, "Bass"}}, 4);
    song.settings.m_multiLine = false;
    KepBitmap picture(900, 500);
    std::unique_ptr<KepDC> dc = KepCreateBitmapDC(picture);
    song.Layout(*dc, 900, 500);
    ASSERT_EQ(song.drawer.GetSystemCount(), 1);
    const KepRect cell = song.drawer.GetCellRect(2, 1);
    int track = 0, bar = 0;
    EXPECT_TRUE(song.drawer.HitTest(track, bar, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    EXPECT_EQ(track, 2);
    EXPECT_EQ(bar, 1);
    const KepRect first = song.drawer.GetBarRect(0);
    const KepRect second = song.drawer.GetCellRect(1, 0);
    EXPECT_TRUE(song.drawer.HitTest(track, bar, first.left - 2, (second.top + second.bottom) / 2));
    EXPECT_EQ(track, 1);
    EXPECT_EQ(bar, INT32_MIN);
    const KepRect control = song.drawer.GetCellRect(0, 0);
    EXPECT_FALSE(song.drawer.HitTest(track, bar, first.left - 2, control.top + 1));
    EXPECT_EQ(track, INT32_MIN);
    EXPECT_FALSE(song.drawer.HitTest(track, bar, 1, 1));
}

} // namespace

// A song turned from 4/4 into 12/8: each beat became a dotted quarter, so a pair of eighths
// became a pair of dotted eighths. The tempo mark counts dotted quarters, as a player of the
// meter reads it (120 quarters a minute are 80 dotted quarters), and the beams stay within the
// beat.
TEST_F(StaffDrawer, GoldenCompoundMeterCountsAndBeamsDottedQuarters)
{
    Song song({{0x400, "Melody"}}, 2, 0x0C08);
    std::vector<Note> pairs;
    const int pitches[] = {67, 69, 71, 72, 74, 72, 71, 69};
    for (int i = 0; i < 8; ++i) {
        pairs.push_back({i * 3 * q / 2, 3 * q / 4, pitches[i]});
        pairs.push_back({i * 3 * q / 2 + 3 * q / 4, 3 * q / 4, pitches[(i + 1) % 8]});
    }
    song.SetNotes(0x400, pairs);
    KepRecordingDC dc {800, 720, 96};
    song.Layout(dc, 800, 720);
    CRynStaffDC staff;
    staff.BeginMagnify(&dc, nullptr, 0, 0, 1);
    for (int system = 0; system < song.drawer.GetSystemCount(); ++system)
        song.drawer.DrawRange(staff, song.drawer.GetSystemBar(system, true), song.drawer.GetSystemBar(system, false),
                              system == 0, 0xFFFFFF, KepColor(-1), 0, -1, song.settings, 0, 0);
    staff.EndMagnify();
    std::vector<std::string> tempos;
    for (const KepDrawCall& call : dc.Calls())
        if (!call.text.empty() && call.text[0] == '=')
            tempos.push_back(call.text);
    EXPECT_EQ(tempos, std::vector<std::string> {"=80"});
    EXPECT_TRUE(MatchesStaffGolden(song.Picture(800, 720), "compound_meter"));
}

TEST_F(StaffDrawer, OnScreenAnElementWithoutItsOwnFontWritesInTheInterfaceFont)
{
    Song song({{0x400, "Melody"}, {0x100, "Chords"}}, 2);
    const std::string interfaceFace = GetInterfaceLogFont(0, false).faceName;
    KepBitmap picture(600, 400);
    std::unique_ptr<KepDC> dc = KepCreateBitmapDC(picture);
    CRynStaffGraphics graphics;
    graphics.Prepare(*dc, 0, &song.parts, song.Colours(), false, 0, 0, 600, 400, song.settings, nullptr, nullptr);
    ASSERT_NE(graphics.GetMarkerFonts().GetFont(), nullptr);
    EXPECT_EQ(graphics.GetMarkerFonts().GetFont()->faceName, interfaceFace);
    const CKepCompressFonts* chords = graphics.GetSymbolFont(0x100, false);
    ASSERT_NE(chords, nullptr);
    ASSERT_NE(chords->GetFont(), nullptr);
    EXPECT_EQ(chords->GetFont()->faceName, interfaceFace);
}

TEST_F(StaffDrawer, TripletMarksOfRestsAndNotesTakeThePartsInk)
{
    // Triplet eighths with the middle one silent: a triplet rest between two triplet notes.
    Song song({{0x400, "Melody"}}, 1);
    song.settings.m_quant = 12;
    song.settings.m_trackColor = true;
    song.display.GetElement(239)->SetColor(0x0000FF);
    song.SetNotes(0x400, {{0, q / 3, 72}, {2 * q / 3, q / 3, 72}, {q, 3 * q, 72}});
    KepRecordingDC dc {800, 720, 96};
    song.Layout(dc, 800, 720);
    CRynStaffDC staff;
    staff.BeginMagnify(&dc, nullptr, 0, 0, 1);
    song.drawer.DrawRange(staff, 0, 0, true, 0xFFFFFF, KepColor(-1), 0, -1, song.settings, 0, 0);
    staff.EndMagnify();
    const KepColor lines = song.display.GetColor(215);
    int inLineInk = 0;
    int inPartInk = 0;
    for (const KepDrawCall& call : dc.Calls()) {
        if (call.op != "StrokeAndFillPath")
            continue;
        inLineInk += call.brush.color == lines ? 1 : 0;
        // The part's red, a little darkened.
        inPartInk += (call.brush.color & 0xFFFF00) == 0 && (call.brush.color & 0xFF) > 0x80 ? 1 : 0;
    }
    EXPECT_EQ(inLineInk, 0) << "a triplet mark in the staff lines' colour";
    // The time signature, heads, tails and rest, and the three triplet marks over them.
    EXPECT_GE(inPartInk, 11);
}

namespace {

// The laid-out song drawn into a recording context, every system at the layout's own place.
std::unique_ptr<KepRecordingDC> RecordSystems(Song& song, int32_t width, int32_t height)
{
    auto dc = std::make_unique<KepRecordingDC>(width, height, 96);
    song.Layout(*dc, width, height);
    CRynStaffDC staff;
    staff.BeginMagnify(dc.get(), nullptr, 0, 0, 1);
    for (int system = 0; system < song.drawer.GetSystemCount(); ++system)
        song.drawer.DrawRange(staff, song.drawer.GetSystemBar(system, true), song.drawer.GetSystemBar(system, false),
                              system == 0, 0xFFFFFF, KepColor(-1), 0, -1, song.settings, 0, 0);
    staff.EndMagnify();
    return dc;
}

} // namespace

// The song's tempo stands on the control line past the first bar's clef and key, over its time
// signature rather than after it, written "=120".
TEST_F(StaffDrawer, TempoMarkStandsPastTheClefAndKeyOfItsBar)
{
    Song song({{0x400, "Melody"}}, 2);
    song.settings.SetItemControlFlags(0, 2); // tempo marks alone
    song.SetNotes(0x400, {{0, 4 * q, 72}, {4 * q, 4 * q, 74}});
    const std::unique_ptr<KepRecordingDC> dc = RecordSystems(song, 800, 720);
    const KepDrawCall* tempo = nullptr;
    for (const KepDrawCall& call : dc->Calls())
        if (call.op == "DrawText" && !call.text.empty() && call.text[0] == '=')
            tempo = &call;
    ASSERT_NE(tempo, nullptr);
    EXPECT_EQ(tempo->text, "=120");
    const CRynStaffGraphics& graphics = song.drawer.GetGraphics();
    ASSERT_NE(song.drawer.GetBarRecord(0), nullptr);
    ASSERT_NE(song.drawer.GetBarRecord(0)->timeSig, 0) << "the first bar shows its time signature";
    // The mark's note stands at the mark's left; its number follows the note and a gap.
    const int32_t note = MulDiv(graphics.GetMetrics().tempoFont, 1, 2);
    const int32_t gap = std::max<int32_t>(note / 5, 1);
    const int32_t left = song.drawer.GetBarRect(0).left + graphics.GetClefKeyWidth(song.drawer.GetShownKey(0));
    EXPECT_EQ(tempo->args[0], left + note + gap);
}

// Selection cells reach half-way into the gaps between parts and one unit below the part;
// a lone part has no gaps, and its cell is its band and that one unit.
TEST_F(StaffDrawer, ALonePartsCellIsItsBandAndOneUnit)
{
    Song song({{0x400, "Melody"}}, 2);
    song.settings.SetItemActive(0, false);
    KepBitmap picture(800, 600);
    std::unique_ptr<KepDC> dc = KepCreateBitmapDC(picture);
    song.Layout(*dc, 800, 600);
    ASSERT_EQ(song.drawer.GetTrackCount(), 1);
    const CRynStaffTrack& melody = *song.drawer.GetTrack(0);
    const int32_t s = song.drawer.GetStaffSpace();
    const int32_t band = song.drawer.GetStaffRect(0, 1).top - melody.GetStaffTop(0, s);
    const KepRect cell = song.drawer.GetCellRect(0, 1);
    EXPECT_EQ(cell.top, band);
    EXPECT_EQ(cell.bottom, band + melody.GetHeight(s) + 1);
}

// The heads of a chord above the staff stand on the ledger lines: every ledger line of the
// chord is drawn before its heads, so no note's ledger line crosses a head of another note.
TEST_F(StaffDrawer, ChordHeadsStandOnTheirLedgerLines)
{
    Song song({{0x400, "Melody"}}, 2);
    // Bar 2: A5 on the first ledger line and C6 on the second, together; the C4 of bar 1 keeps
    // the staff from being written an octave down.
    song.SetNotes(0x400, {{0, 4 * q, 60}, {4 * q, 4 * q, 81}, {4 * q, 4 * q, 84}});
    const std::unique_ptr<KepRecordingDC> dc = RecordSystems(song, 800, 720);
    const CRynStaffGraphics& graphics = song.drawer.GetGraphics();
    const int32_t ledgerWidth = graphics.GetMetrics().ledgerLength + graphics.GetMetrics().ledgerThickness;
    std::vector<size_t> ledgers;
    const std::vector<KepDrawCall>& calls = dc->Calls();
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].op == "FillSolidRect" && calls[i].args[2] - calls[i].args[0] == ledgerWidth &&
            calls[i].args[0] >= song.drawer.GetBarRect(1).left)
            ledgers.push_back(i);
    // Two ledger lines under C6 and one under A5.
    ASSERT_EQ(ledgers.size(), 3u);
    for (size_t i = ledgers.front(); i < ledgers.back(); ++i)
        EXPECT_NE(calls[i].op, "StrokeAndFillPath") << "a head drawn before a ledger line of its chord";
}
