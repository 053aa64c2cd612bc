// Notes to chords and scales, the guitar shape's chords and the fingerings of chords.
#include "music/theory/RynMatcher.h"
#include "music/theory/RynPitchArray.h"
#include "music/tools/model/RynGuitarFingering.h"
#include "music/tools/model/RynGuitarShape.h"
#include "music/tools/model/RynNotesToPatterns.h"

#include "tests/music/tools/ToolTypeSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

namespace {

using namespace chords;
// These three notes are spelled as flats and the other black keys as sharps. Expected texts such
// as "no Bb" and "C#m(maj7)" depend on this mask.
constexpr uint16_t kFlats = notes::Eb | notes::Ab | notes::Bb;

// The tests share the full chord and scale sets. Those that pin the text of the first answer load
// a smaller level 2 set of their own.
class RynNotesAndGuitarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadToolSet(chords_, true);
        LoadToolSet(scales_, false);
    }

    std::string Symbol(uint32_t pattern) const { return chords_.FormatChordSymbol(pattern, kFlats, false); }

    // The chord's tones from the root upward, each once, within two octaves.
    static std::vector<int> Tones(uint32_t pattern, int rootPitch)
    {
        std::vector<int> tones;
        for (int degree = 1; degree <= 22; ++degree) {
            // Degree 1 is the mask's top bit and each further degree is one semitone higher, so a
            // major triad on 48 has degrees 1, 5 and 8 and yields 48, 52 and 55.
            if ((RynGetPatternMask(pattern) & (0x80000000u >> (degree - 1))) == 0)
                continue;
            const int pitch = rootPitch + degree - 1;
            // A degree above the octave can repeat a note already taken, as degree 15 repeats
            // degree 3. Only the lower one stays, so each note gets the bass exactly once in the
            // inversion loop.
            if (std::none_of(tones.begin(), tones.end(), [&](int t) { return t % 12 == pitch % 12; }))
                tones.push_back(pitch);
        }
        return tones;
    }

    CRynFormulaSettings chords_;
    CRynFormulaSettings scales_;
};

TEST_F(RynNotesAndGuitarTest, EveryChordTypeInEveryInversionIsRecognisedBack)
{
    int checked = 0;
    for (int index = 0; index < chords_.GetCount(); ++index) {
        const uint32_t mask = chords_.GetAt(index)->GetPresentMask();
        for (int root : {1, 5, 10}) {
            const uint32_t chord = mask | uint32_t(root);
            const uint16_t pitchClasses = RynGetPatternPitchClasses(chord);
            // The played notes as a set: the type is among the complete matches.
            std::vector<RynToolEntry> found;
            CRynNotesToPatterns::FindMatches(pitchClasses, true, true, chords_, kFlats, 1, found);
            EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const RynToolEntry& e) { return e.pattern == chord; }))
                << Symbol(chord);
            // Played as pitches, each tone in turn in the bass: the best answer is the chord
            // itself or a synonym holding exactly its notes, and the chord is among the answers.
            std::vector<int> tones = Tones(chord, 48 + root - 1);
            for (size_t inversion = 0; inversion < tones.size(); ++inversion) {
                CRynPitchArray pitches;
                for (size_t i = 0; i < tones.size(); ++i) {
                    const int tone = tones[(inversion + i) % tones.size()];
                    // Tones that wrap round go up two octaves, since the tones can span up to 21
                    // semitones and one octave might leave them below the bass. C major in its
                    // first inversion becomes 52, 55, 72.
                    pitches.Add(uint8_t(i + inversion >= tones.size() ? tone + 24 : tone));
                }
                CRynMatcher matcher;
                ASSERT_GT(matcher.MatchPitches(pitches, 1, 0xFFFF, 0, chords_), 0) << Symbol(chord);
                const uint32_t best = matcher.GetMatch(0).GetPattern();
                // Only the notes are compared, because a sixth chord played from its sixth may
                // rightly be read as a minor seventh: C6 and Am7 hold the same notes.
                EXPECT_EQ(RynGetPatternPitchClasses(best), pitchClasses)
                    << Symbol(chord) << " inversion " << inversion << " read as " << Symbol(best);
                std::vector<uint32_t> all;
                matcher.GetPatterns(all);
                EXPECT_NE(std::find(all.begin(), all.end(), chord), all.end()) << Symbol(chord) << " " << inversion;
                ++checked;
            }
        }
    }
    // The loops would also pass on an empty or much shortened set, so the number of inversions
    // tried has to exceed 513.
    EXPECT_GT(checked, 57 * 3 * 3);
}

TEST_F(RynNotesAndGuitarTest, NotesToChordsListsCompleteChordsFirstAndSaysWhatIsMissing)
{
    CRynFormulaSettings level2;
    LoadToolSet(level2, true, 2);
    std::vector<RynToolEntry> enforced;
    std::vector<RynToolEntry> all;
    const uint16_t ceg = notes::C | notes::E | notes::G;
    CRynNotesToPatterns::FindMatches(ceg, true, true, level2, kFlats, 1, enforced);
    CRynNotesToPatterns::FindMatches(ceg, true, false, level2, kFlats, 1, all);
    ASSERT_FALSE(enforced.empty());
    EXPECT_EQ(enforced[0].text, " Cmaj");
    EXPECT_GT(all.size(), enforced.size());
    // C7 requires its seventh: listed, after the complete chords, only when that is not enforced.
    const auto isC7 = [](const RynToolEntry& e) { return e.pattern == (kDom7 | 1); };
    EXPECT_EQ(std::find_if(enforced.begin(), enforced.end(), isC7), enforced.end());
    const auto c7 = std::find_if(all.begin(), all.end(), isC7);
    ASSERT_NE(c7, all.end());
    EXPECT_EQ(c7->text, " C7\tno Bb");
    // A single note: every type at every root that holds it.
    std::vector<RynToolEntry> single;
    CRynNotesToPatterns::FindMatches(notes::C, true, false, level2, kFlats, 1, single);
    // A type holds a given note at as many roots as it has notes: a triad holds C at three roots.
    // The sum over the active types is therefore the number of entries expected.
    int roots = 0;
    for (int i = 0; i < level2.GetCount(); ++i)
        roots += level2.GetAt(i)->IsActive() ? level2.GetAt(i)->GetNoteCount() : 0;
    EXPECT_EQ(int(single.size()), roots);
    EXPECT_EQ(CRynNotesToPatterns::FindMatches(0, true, false, level2, kFlats, 1, single), 0);
    // Scales read the share of their notes the given notes cover.
    std::vector<RynToolEntry> scales;
    CRynNotesToPatterns::FindMatches(ceg, false, true, scales_, kFlats, 1, scales);
    ASSERT_FALSE(scales.empty());
    for (const RynToolEntry& scale : scales) {
        const int tones = std::popcount(unsigned(RynGetPatternPitchClasses(scale.pattern)));
        // The three given notes make 300 / tones percent, and adding half the divisor rounds to
        // the nearest whole number: a seven-note scale gives (300 + 3) / 7 = 43. The comparison
        // starts at the tab, so an entry without one makes substr throw.
        EXPECT_EQ(scale.text.substr(scale.text.find('\t')), "\t" + std::to_string((300 + tones / 2) / tones) + "%")
            << scale.text;
    }
    EXPECT_EQ(CRynNotesToPatterns::NoteAtPosition(1, 4), 4);
    // Degree 11 lies ten semitones above the root, the minor seventh of a dominant chord. Degree 3
    // is not in that chord and gets an empty label.
    EXPECT_EQ(CRynNotesToPatterns::DegreeLabel(kDom7 | 1, 11, level2), "b7");
    EXPECT_EQ(CRynNotesToPatterns::DegreeLabel(kDom7 | 1, 3, level2), "");
}

TEST_F(RynNotesAndGuitarTest, AShapeSoundsEachPitchOnceInStringOrder)
{
    // Frets are listed from the lowest string, whose open pitch is 40, and 127 mutes a string. In
    // the second case fret 5 on the lowest string gives 45, the same pitch as the open string next
    // to it, so six sounding strings yield five pitches.
    struct Case {
        std::array<uint8_t, 6> frets;
        std::vector<uint8_t> pitches;
    } cases[] = {
        {{0, 2, 2, 1, 0, 0}, {40, 47, 52, 56, 59, 64}},
        {{5, 0, 2, 2, 2, 0}, {45, 52, 57, 61, 64}},
        {{3, 2, 0, 0, 3, 3}, {43, 47, 50, 55, 62, 67}},
        {{127, 3, 2, 0, 1, 0}, {48, 52, 55, 60, 64}},
        {{127, 127, 127, 127, 127, 127}, {}},
    };
    for (const Case& c : cases) {
        CRynPitchArray pitches;
        CRynGuitarShape(c.frets).CollectPitches(pitches);
        EXPECT_EQ(pitches.GetByteArray(), c.pitches);
    }
    EXPECT_FALSE(CRynGuitarShape().HasFret());
    // A muted string answers 128, one above the highest MIDI pitch, so it cannot be taken for a
    // note.
    EXPECT_EQ(CRynGuitarShape({127, 3, 2, 0, 1, 0}).GetStringPitch(0), 128);
}

TEST_F(RynNotesAndGuitarTest, AShapeNamesTheChordsItSounds)
{
    CRynFormulaSettings level2;
    LoadToolSet(level2, true, 2);
    struct Case {
        std::array<uint8_t, 6> frets;
        std::string first;
    } cases[] = {
        {{0, 2, 2, 1, 0, 0}, " Emaj"},
        {{127, 3, 2, 0, 1, 0}, " Cmaj"},
        {{127, 0, 2, 2, 1, 0}, " Am"},
        {{127, 127, 0, 2, 3, 1}, " Dm"},
        {{3, 2, 0, 0, 0, 1}, " G7"},
    };
    for (const Case& c : cases) {
        std::vector<RynToolEntry> found;
        CRynGuitarShape(c.frets).FindChords(level2, kFlats, 1, "\tno ", found);
        ASSERT_FALSE(found.empty());
        // The list is capped at eight entries however many chords fit.
        EXPECT_LE(found.size(), 8u);
        EXPECT_EQ(found[0].text, c.first);
    }
    // A chord the shape sounds only in part names its missing tones as notes after the lead,
    // joined by commas.
    std::vector<RynToolEntry> found;
    // The three sounding strings give 48, 52 and 60, which are only C and E. C major then lacks G,
    // while C# minor with a major seventh has its E and its C and lacks C# and G#.
    CRynGuitarShape({127, 3, 2, 127, 1, 127}).FindChords(level2, kFlats, 1, "\tno ", found);
    std::vector<std::string> texts;
    for (const RynToolEntry& entry : found)
        texts.push_back(entry.text);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], " Cmaj\tno G");
    EXPECT_NE(std::find(texts.begin(), texts.end(), " C#m(maj7)\tno C#,G#"), texts.end());
}

TEST_F(RynNotesAndGuitarTest, AChordTakenFromAShapeKeepsItsBassOrItsVoicingAsAsked)
{
    using Shape = CRynGuitarShape;
    const Shape open({0, 2, 2, 1, 0, 0});
    const Shape mutedLow({127, 3, 2, 0, 1, 0});
    const uint32_t e = kMaj | 5;
    // The mode matters only when a chord is given: with chord 0 even kIgnore returns the strings
    // as a voicing. An exact voicing always has as many entries as there are voices, with 128 for
    // a muted string or a voice beyond the sixth string. The bass is 128 whenever none is fixed.
    struct Case {
        const char* what;
        const Shape& shape;
        uint32_t chord;
        int mode;
        int voices;
        uint8_t bass;
        bool hasVoicing;
        std::vector<uint8_t> voicing;
    } cases[] = {
        {"the chord alone", open, e, Shape::kIgnore, 6, 128, false, {}},
        {"the lowest string as bass", open, e, Shape::kBassPitch, 6, 40, false, {}},
        {"a muted low string gives no bass", mutedLow, kMaj | 1, Shape::kBassPitch, 6, 128, false, {}},
        {"exact: every string", open, e, Shape::kExact, 6, 40, true, {40, 47, 52, 56, 59, 64}},
        {"exact with a muted string keeps its place", mutedLow, kMaj | 1, Shape::kExact, 6, 128, true,
            {128, 48, 52, 55, 60, 64}},
        {"four voices: the highest strings go", open, e, Shape::kExact, 4, 40, true, {40, 47, 52, 56}},
        {"eight voices: empty ones follow, so no bass", open, e, Shape::kExact, 8, 128, true, {40, 47, 52, 56, 59, 64, 128, 128}},
        {"no chord: the strings as voicing", open, 0, Shape::kIgnore, 6, 128, true, {40, 47, 52, 56, 59, 64}},
    };
    for (const Case& c : cases) {
        const Shape::ChordChoice choice = c.shape.MakeChordChoice(c.chord, c.mode, c.voices);
        EXPECT_EQ(choice.pattern, c.chord) << c.what;
        EXPECT_EQ(choice.bass, c.bass) << c.what;
        EXPECT_EQ(choice.hasVoicing, c.hasVoicing) << c.what;
        // The cases without a voicing list no expected pitches, so there is nothing to compare for
        // them.
        if (c.hasVoicing) {
            EXPECT_EQ(choice.voicing.GetByteArray(), c.voicing) << c.what;
        }
    }
}

using Frets = std::array<int8_t, 6>;
// Fingerings mark a muted string with -1 in signed frets, whereas CRynGuitarShape uses 127 in
// unsigned ones, so the two arrays cannot be exchanged as they are.
constexpr int8_t x = -1;

TEST_F(RynNotesAndGuitarTest, TheEasiestFingeringOfTheOpenChordsIsTheirOpenShape)
{
    struct Case {
        const char* name;
        uint32_t chord;
        Frets shape;
    } cases[] = {
        {"C", kMaj | 1, {x, 3, 2, 0, 1, 0}},
        {"A", kMaj | 10, {x, 0, 2, 2, 2, 0}},
        {"G", kMaj | 8, {3, 2, 0, 0, 0, 3}},
        {"E", kMaj | 5, {0, 2, 2, 1, 0, 0}},
        {"D", kMaj | 3, {x, x, 0, 2, 3, 2}},
        {"Am", kMin | 10, {x, 0, 2, 2, 1, 0}},
        {"Em", kMin | 5, {0, 2, 2, 0, 0, 0}},
        {"Dm", kMin | 3, {x, x, 0, 2, 3, 1}},
    };
    for (const Case& c : cases) {
        std::vector<RynFingering> found;
        ASSERT_GT(CRynGuitarFingering::FindFingerings(c.chord, chords_, 8, found), 0) << c.name;
        // The results come easiest first, so the open shape has to be at index 0 and not merely
        // somewhere in the list.
        EXPECT_EQ(found[0].frets, c.shape) << c.name;
        EXPECT_EQ(found[0].missingTones, 0) << c.name;
    }
}

TEST_F(RynNotesAndGuitarTest, BarreShapesOfTheEAndAFormsAreOfferedOnEveryRoot)
{
    // Frets 1 to 11 take each form to every root except the one it has when open, which is E or A.
    for (int fret = 1; fret <= 11; ++fret) {
        // The narrow copy is needed because a braced list does not accept a plain int variable for
        // an int8_t element.
        const int8_t f = int8_t(fret);
        struct Form {
            uint32_t chord;
            Frets shape;
        } forms[] = {
            {kMaj | uint32_t((4 + fret) % 12 + 1), {f, int8_t(f + 2), int8_t(f + 2), int8_t(f + 1), f, f}},
            {kMin | uint32_t((4 + fret) % 12 + 1), {f, int8_t(f + 2), int8_t(f + 2), f, f, f}},
            {kMaj | uint32_t((9 + fret) % 12 + 1), {x, f, int8_t(f + 2), int8_t(f + 2), int8_t(f + 2), f}},
            {kMin | uint32_t((9 + fret) % 12 + 1), {x, f, int8_t(f + 2), int8_t(f + 2), int8_t(f + 1), f}},
        };
        for (const Form& form : forms) {
            std::vector<RynFingering> found;
            CRynGuitarFingering::FindFingerings(form.chord, chords_, -1, found);
            // Open shapes may be easier on some roots, so the barre shape may stand anywhere in
            // the list.
            const auto it = std::find_if(found.begin(), found.end(), [&](const RynFingering& g) { return g.frets == form.shape; });
            ASSERT_NE(it, found.end()) << Symbol(form.chord) << " at fret " << fret;
            EXPECT_EQ(it->barreFret, fret) << Symbol(form.chord);
            EXPECT_LE(it->fingers, 4);
        }
    }
}

TEST_F(RynNotesAndGuitarTest, EveryChordTypeOnEveryRootHasAPlayableFingering)
{
    for (int index = 0; index < chords_.GetCount(); ++index) {
        const CRynFormula* type = chords_.GetAt(index);
        for (uint32_t root = 1; root <= 12; ++root) {
            const uint32_t chord = type->GetPresentMask() | root;
            std::vector<RynFingering> found;
            ASSERT_GT(CRynGuitarFingering::FindFingerings(chord, chords_, 3, found), 0) << Symbol(chord);
            // A fingering may leave out optional tones, but not the required ones, and the root is
            // added to the mask so that it always counts as required.
            const uint16_t needed =
                RynGetPatternPitchClasses(RynMakePattern(uint8_t(root), type->GetRequiredMask() | 0x80000000u));
            for (const RynFingering& fingering : found) {
                // Re-check what the hand holds, independently of the search.
                int lowest = 99;
                int highest = 0;
                uint16_t sounded = 0;
                for (int s = 0; s < 6; ++s) {
                    const int fret = fingering.frets[size_t(s)];
                    if (fret < 0)
                        continue;
                    // Pitch classes run down from the top bit, with C at 0x8000: the lowest string
                    // at fret 3 sounds 43, and 43 % 12 = 7 gives 0x0100, G.
                    sounded |= uint16_t(0x8000u >> ((CRynGuitarShape::kOpenPitches[size_t(s)] + fret) % 12));
                    // Open strings sound but need no finger, so they count towards the notes and
                    // not towards the stretch.
                    if (fret > 0) {
                        lowest = std::min(lowest, fret);
                        highest = std::max(highest, fret);
                    }
                }
                // When only open strings sound, lowest is still 99 and highest 0. The inner
                // minimum then makes the stretch 0 instead of a negative number.
                EXPECT_LE(highest - std::min(lowest, highest), 3) << Symbol(chord);
                EXPECT_GE(fingering.fingers, 0);
                EXPECT_LE(fingering.fingers, 4) << Symbol(chord);
                EXPECT_EQ(fingering.fingers, CRynGuitarFingering::CountFingers(fingering.frets));
                EXPECT_EQ(sounded & needed, needed) << Symbol(chord);
                // No string may add a note from outside the chord, even where optional tones are
                // missing.
                EXPECT_EQ(sounded & ~RynGetPatternPitchClasses(chord), 0) << Symbol(chord);
            }
        }
    }
}

TEST_F(RynNotesAndGuitarTest, FingersCountABarreOnceAndRefuseWhatNoHandHolds)
{
    // A barre counts as one finger however many strings it holds: in the first shape it covers the
    // three strings at fret 1, and three more fingers make 4. A barre of 0 means there is none,
    // and -1 fingers means the shape cannot be held.
    struct Case {
        Frets frets;
        int fingers;
        int barre;
    } cases[] = {
        {{1, 3, 3, 2, 1, 1}, 4, 1},
        {{x, 3, 2, 0, 1, 0}, 3, 0},
        {{0, 0, 0, 0, 0, 0}, 0, 0},
        {{1, 0, 3, 2, 1, 1}, -1, 0},  // a barre cannot hold the open string, five fingers no hand has
        {{1, 5, x, x, x, x}, -1, 0},  // a stretch of five frets
        {{x, 1, 3, 3, 3, 1}, 4, 1},
    };
    for (const Case& c : cases) {
        // No case expects -7, so a barre that CountFingers failed to set would show up in the
        // comparison.
        int barre = -7;
        EXPECT_EQ(CRynGuitarFingering::CountFingers(c.frets, &barre), c.fingers);
        // For a refused shape the barre value is left unchecked, so callers should look at the
        // finger count first.
        if (c.fingers >= 0) {
            EXPECT_EQ(barre, c.barre);
        }
    }
    // With true the strings come in reverse order, as on a mirrored neck, and each fret stays with
    // its string. With false the shape is returned unchanged.
    EXPECT_EQ(CRynGuitarFingering::ForHand({x, 3, 2, 0, 1, 0}, true), (Frets{0, 1, 0, 2, 3, x}));
    EXPECT_EQ(CRynGuitarFingering::ForHand({x, 3, 2, 0, 1, 0}, false), (Frets{x, 3, 2, 0, 1, 0}));
}

} // namespace
