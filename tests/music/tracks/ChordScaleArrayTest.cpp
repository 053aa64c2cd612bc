/*
 * Checks how chord and scale tracks follow one another: scales are derived from a chord row and
 * refitted when it changes, custom voicings are matched to a part setting, and a link context
 * gathers the chords of a tick span. The tests build rows of one-bar cells with AddCell, run an
 * operation and check cell shapes, pitch classes or the returned range. That range is none when
 * nothing needs changing. A link context answers for its latest Link call, which replaces the
 * items of the one before.
 */
#include <gtest/gtest.h>

#include "music/events/RynChordSegment.h"
#include "music/theory/RynInverter.h"
#include "music/theory/RynPattern.h"
#include "music/tracks/RynChordArray.h"
#include "music/tracks/RynHarmonyChange.h"
#include "music/tracks/RynLinkContext.h"
#include "music/tracks/RynScaleArray.h"
#include "../theory/StandardTypeSets.h"
#include "TrackFixtures.h"

using namespace tracktest;

namespace {

using ChordScaleArrays = FaultFreeTest;

// The low bits hold the root counted from 1, so C is 1, D is 3 and 0 means no root. The chord bits
// count semitones down from the top bit: 0x89 sets those for 0, 4 and 7.
constexpr uint32_t kTriadCMajor = 0x89000001;
constexpr uint32_t kTriadDMajor = 0x89000003;

TEST_F(ChordScaleArrays, ScalesFromChordsHoldEveryChordTone) {
    CRynFormulaSettings scalesSet;
    LoadStandardSet(scalesSet, false, 3);
    CRynChordArray chords;
    AddCell(chords, kBar, 0, {{0, Chord(kTriadCMajor)}});
    AddCell(chords, kBar, 1);
    AddCell(chords, kBar, 0, {{0, Chord(kTriadDMajor)}});
    AddCell(chords, kBar, 0);
    CRynScaleArray scales;
    scales.ScalesFromChords(chords, scalesSet);
    // Length and the 0 or 1 given to AddCell carry over cell by cell, which keeps the scale row
    // aligned with the chord row.
    ASSERT_EQ(Shape(scales), "1920:0 1920:1 1920:0 1920:0");
    for (int i : {0, 2}) {
        const CRynPattern chord(chords.GetAt(i)->GetPattern());
        const CRynPattern scale(scales.GetAt(i)->GetPattern());
        EXPECT_EQ(scale.GetRoot(), chord.GetRoot());
        // Masking the scale's pitch classes out of the chord's must leave no bits, so the chord is
        // a subset of the scale.
        EXPECT_EQ(chord.GetPitchClasses() & ~scale.GetPitchClasses(), 0);
    }
    // A 0 cell without a chord gives an empty scale cell; the scale of bar 2 does not run on into
    // it.
    EXPECT_TRUE(scales.GetAt(3)->IsEmpty());
}

TEST_F(ChordScaleArrays, ScaleRefitReportsOnlyRealChanges) {
    CRynFormulaSettings scalesSet;
    LoadStandardSet(scalesSet, false, 3);
    CRynChordArray chords;
    AddCell(chords, kBar, 0, {{0, Chord(kTriadCMajor)}});
    AddCell(chords, kBar, 0, {{0, Chord(kTriadCMajor)}});
    CRynScaleArray scales;
    scales.ScalesFromChords(chords, scalesSet);
    RynHarmonyChange change;
    change.test = 1;
    change.pass = 0;
    change.span = {0, 2 * kBar};
    change.harmony = &chords;
    change.formulas = &scalesSet;
    EXPECT_TRUE(scales.RefreshFromContext(change).IsNone());

    CRynChordArray changed;
    AddCell(changed, kBar, 0, {{0, Chord(kTriadCMajor)}});
    AddCell(changed, kBar, 0, {{0, Chord(kTriadDMajor)}});
    change.harmony = &changed;
    // With test set, the call reports the whole span although only bar 1 has a new chord. It
    // leaves the scales alone, so the next call still finds bar 1 to refit.
    EXPECT_EQ(scales.RefreshFromContext(change), (KepRange{0, 2 * kBar}));
    change.test = 0;
    // With test cleared the refit is carried out and the range narrows to bar 1, ticks 1920 to
    // 3840, since the C major bar keeps its scale.
    EXPECT_EQ(scales.RefreshFromContext(change), (KepRange{kBar, 2 * kBar}));
    const CRynPattern refit(scales.GetAt(1)->GetPattern());
    EXPECT_EQ(CRynPattern(kTriadDMajor).GetPitchClasses() & ~refit.GetPitchClasses(), 0);
    change.pass = 1;
    EXPECT_TRUE(scales.RefreshFromContext(change).IsNone());
}

TEST_F(ChordScaleArrays, RevoiceOnlyMismatchedCustomVoicings) {
    CRynFormulaSettings chordSet;
    LoadStandardSet(chordSet, true, 3);
    CRynSegmentEvent builder;
    const CKepEventKernel setting = *builder.MakeChordRange(3, 128, 12, 50, 0);
    CRynPitchArray three;
    three.SetBytes({60, 64, 67});
    CRynPitchArray four;
    four.SetBytes({48, 60, 64, 67});
    CRynChordArray chords;
    AddCell(chords, kBar, 0, {{0, *builder.MakeChord(int32_t(kTriadCMajor), 1, 128, &three)}});
    AddCell(chords, kBar, 0, {{0, *builder.MakeChord(int32_t(kTriadCMajor), 1, 128, nullptr)}});
    // Neither cell needs work for a three-voice setting: the first stores three pitches, the
    // second no voicing at all.
    EXPECT_TRUE(chords.Revoice(true, chordSet, &setting).IsNone());
    AddCell(chords, kBar, 0, {{0, *builder.MakeChord(int32_t(kTriadCMajor), 1, 128, &four)}});
    // Four stored pitches do not fit three voices, so bar 2 alone is reported. This call only
    // reports; ApplyPartChange then finds the same range and rewrites the chord.
    EXPECT_EQ(chords.Revoice(true, chordSet, &setting), (KepRange{2 * kBar, 3 * kBar}));
    EXPECT_EQ(chords.ApplyPartChange(&setting, false, &chordSet), (KepRange{2 * kBar, 3 * kBar}));
    EXPECT_EQ(chords.GetAt(2)->GetEvent(0)->GetDataSize(), 3);
    EXPECT_TRUE(chords.Revoice(true, chordSet, &setting).IsNone());
}

TEST_F(ChordScaleArrays, LinkContextNamesItsSingleHarmony) {
    CRynFormulaSettings chordSet;
    LoadStandardSet(chordSet, true, 3);
    CRynChordArray chords;
    AddCell(chords, kBar, 0, {{0, Chord(kTriadCMajor)}});
    AddCell(chords, kBar, 1);
    CRynLinkContext link;
    link.Link(0x100, nullptr, chords, nullptr, nullptr, 0, 2 * kBar, &chordSet);
    uint16_t spelling = 0;
    // The bar added with 1 continues the C chord, so two bars still count as one harmony.
    EXPECT_NE(link.GetSingleFormula(spelling, 0, chordSet), nullptr);
    EXPECT_EQ(spelling, chords.GetAt(0)->GetRoot());
    AddCell(chords, kBar, 0, {{0, Chord(kTriadDMajor)}});
    link.Link(0x100, nullptr, chords, nullptr, nullptr, 0, 3 * kBar, &chordSet);
    EXPECT_EQ(link.GetSingleFormula(spelling, 0, chordSet), nullptr);
    EXPECT_EQ(spelling, 0);

    // With a voicing setting every item carries the chord voiced for it.
    CRynSegmentEvent builder;
    const CKepEventKernel setting = *builder.MakeChordRange(3, 128, 12, 50, 0);
    link.Link(0x100, &setting, chords, nullptr, nullptr, 0, 3 * kBar, &chordSet);
    // Three bars give two items because the 1 bar joins the item before it; item 1 is therefore
    // the D chord.
    ASSERT_EQ(link.GetItemCount(), 2);
    EXPECT_EQ(link.FindFirstVoiced(), 0);
    EXPECT_EQ(link.GetItem(1).pitches.GetCount(), 3);
    EXPECT_EQ(link.GetItem(1).pitches.GetPitchClasses() & ~CRynPattern(kTriadDMajor).GetPitchClasses(), 0);
}


TEST_F(ChordScaleArrays, AStoredChordWithoutARootVoicesNothing) {
    // A damaged song or style can store a chord whose pattern has chord bits but no root.
    constexpr uint32_t kRootless = 0x89000000;
    CRynFormulaSettings chordSet;
    LoadStandardSet(chordSet, true, 3);
    CRynChordArray chords;
    AddCell(chords, kBar, 0, {{0, Chord(kRootless)}});
    AddCell(chords, kBar, 0, {{0, Chord(kTriadCMajor)}});
    AddCell(chords, kBar, 0, {{0, Chord(kRootless)}});
    CRynSegmentEvent builder;
    const CKepEventKernel setting = *builder.MakeChordRange(3, 128, 12, 50, 0);
    CRynLinkContext link;
    // From the start, and from a later bar, which voices the cells before it first.
    for (const int32_t start : {0, 2 * kBar}) {
        SCOPED_TRACE(start);
        // The length shrinks as the start moves, so both spans end after bar 2 and finish on a
        // rootless chord.
        link.Link(0x100, &setting, chords, nullptr, nullptr, start, 3 * kBar - start, &chordSet);
        ASSERT_GT(link.GetItemCount(), 0);
        // The C chord in the bar before must not lend its pitches to the rootless one.
        EXPECT_EQ(link.GetItem(link.GetItemCount() - 1).pitches.GetCount(), 0);
    }
    // The link still holds the second pass: from tick 3840 the span has one cell, and the cells
    // voiced ahead of it add no items.
    EXPECT_EQ(link.GetItemCount(), 1);
}

}  // namespace
