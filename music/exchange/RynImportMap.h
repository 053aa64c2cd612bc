#pragma once
#include "framework/foundation/KepRange.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CKepValueMap;
class CRynFormulaSettings;
class CRynPitchArray;
class CRynTimeSigArray;

// One stretch of time with an unchanged set of sounding pitches.
struct ImportSlice {
    int32_t start = 0;
    // The latest attack among the notes gathered into the slice.
    int32_t lastOnset = 0;
    int noteCount = 0;
    uint8_t pitches[16] = {};  // strictly ascending
    uint8_t attacks[16] = {};  // 1 attacked within the slice, 0 held from before
    // The lowest pitch sounding where the slice began, before later slices joined it with
    // notes of their own (a bass walking on); 128 for none.
    uint8_t openingBass = 128;
    // The lowest note is one of a line walking under upper voices that stay.
    bool walkingBass = false;
    // The lowest note, struck after the slice began, passes by step between the bass the
    // slice began with and the next slice's bass (C, B flat, A under F A C).
    bool passingBass = false;
    // The highest note is the first of a run by steps that the next slice goes on with.
    bool runStart = false;
    int guideCount = 0;
    uint8_t guideNotes[4] = {};  // notes 1-12 the chord choice added below, heaviest first
    uint8_t guideBass = 0;       // the guide's leading note (1-12) in the slice; 0 for none
    // The notes the guide stays on for half its time or more in the slice: bit n for note n
    // (C = 0).
    uint16_t guideHeld = 0;
    // The notes the guide plays in the slice, passing ones included (those that weigh a sixth
    // of its length or more, and the one on its strongest beat): bit n for note n (C = 0).
    uint16_t guidePlayed = 0;
    std::vector<uint32_t> candidates;  // chord patterns, best first
};

struct ImportMapStatistics {
    int attackedNotes = 0;
    int coveredPercent = 0;
    int polyphonyPercent = 0;
    int maximumPolyphony = 0;
    uint8_t averagePitch = 128;
};

// The time-slice map on which chords are extracted from melodies: filled with a slice at
// every tick where the sounding notes change, reduced step by step to chord-sized slices,
// given chords by the recognizer, and quantized.
class CRynImportMap {
public:
    CRynImportMap() = default;
    virtual ~CRynImportMap();
    CRynImportMap(const CRynImportMap&) = delete;
    CRynImportMap& operator=(const CRynImportMap&) = delete;

    void Clear(int32_t endTick);
    int32_t GetEndTick() const { return m_endTick; }
    int GetCount() const { return int(m_slices.size()); }
    const ImportSlice& GetSlice(int index) const;
    // [start, next start or end tick).
    KepRange GetRange(int index) const;
    void GetPitches(int index, CRynPitchArray& pitches) const;
    // The notes the guide stays on in the slice (ImportSlice::guideHeld).
    void SetGuideHeld(int index, uint16_t notes);
    // The notes the guide plays in the slice (ImportSlice::guidePlayed).
    void SetGuidePlayed(int index, uint16_t notes);
    // Whether the slice sounds the note (0-11) in some octave.
    bool HoldsNote(int index, int note) const;
    // 0 when the slice has no candidate.
    uint32_t GetFirstCandidate(int index) const;
    // Gives the slice the chord read for it (0 for none) as its only candidate and the bass
    // note (0-11; -1 for none) it is written over.
    void SetReading(int index, uint32_t chord, int bass);

    // Appends a slice at the tick: the held pitches (flag 0) and the attacked ones (flag 1),
    // both ascending.
    void AddSlice(int32_t tick, const CRynPitchArray& held, const CRynPitchArray& attacked);
    void RemoveSlice(int index);
    void MergeWithNext(int index);
    bool IsSubsetOfNeighbour(int index, bool towardNext, bool allowEqual) const;
    void GetStatistics(ImportMapStatistics& statistics) const;

    // Reduction steps.
    bool LimitNotes(int count);
    void RemoveEmpty();
    void MergeSubsets(bool allowEqual);
    void DropHeldNotes(int32_t length);
    // Notes held into a slice where new notes start, that stop within the length of that
    // start, are the tail of the chord before: they leave the slices they overhang.
    void DropOverhangs(int32_t length);
    // A voice that moves while the chord before goes on sounding leaves the harmony as it was
    // when every note it strikes is a note of that chord (a bass walking to the chord's third,
    // an arpeggio over a held chord, the same chord struck again in another inversion, the bass
    // walking on a weaker beat under the same voicing): such a slice keeps the chord before as
    // its only candidate, with its own notes (the chord tones limit still decides whether the
    // two are joined).
    void KeepHeldHarmony(const CRynTimeSigArray& bars);
    // A slice that holds nothing but a line moving by steps (a scale run between two strokes
    // of the chord, its notes a second apart at most) names no chord of its own: the chord
    // before goes on under it.
    void KeepHarmonyUnderRuns();
    // A fragment of a beat or less at a change, holding notes of the chord before and of the
    // chord after and nothing else (the last stroke of one ringing into the first of the
    // next), read on a root of neither, names no chord of its own (F, then D G A C, then G is
    // no D seventh suspended): the chord before lasts until the next one sounds alone.
    void KeepHarmonyAtChanges(const CRynTimeSigArray& bars);
    // A slice between two slices of the same chord whose notes are all tones of that chord
    // interrupts nothing: it takes that chord as its only candidate.
    void KeepSurroundingHarmony();
    // In music voiced mostly in chords of four notes or more, a major triad that moves to
    // a chord a fifth below is a dominant seventh whose seventh the voicing left out (the
    // dominant seventh on its root becomes its first candidate; not where its major sixth is
    // heard and its flat seventh is not: that is a sixth chord), and a half-diminished
    // chord whose root rises a semitone is a dominant ninth without its root.
    void ReadDominants(const CRynFormulaSettings& formulas, const CRynTimeSigArray& bars);
    // The whole bars of silence before the first note (at the tick) become a slice of their
    // own again, without notes: no chord stretches back over bars where nothing plays.
    void KeepSilentLead(int32_t firstNote, const CRynTimeSigArray& bars);
    // The tick where the first note starts; the map's end when none does.
    int32_t FirstNoteTick() const;
    // Marks the slices whose lowest note is a bass passing by step, in one direction, from the
    // bass the slice began with to the bass of the next slice: such a note is no chord tone
    // where the other notes make a whole chord without it.
    void MarkPassingBass();
    // Marks the slices whose highest note a run by steps in the next slice goes on from, by a
    // step in the run's direction (B over D F sharp A C, then C D E): that note begins a
    // line, no chord tone where the other notes make a whole chord without it.
    void MarkRunStarts();
    // Marks the slices of a bass walking under unchanged upper voices: three slices or more
    // in turn that differ only in their lowest note, or two whose lowest notes lie a step apart.
    // Upper voices stay when as many sound the same notes (one moving among them, as an
    // arpeggio does, changes nothing); a slice of some of those notes alone between two such
    // slices (the arpeggio while the bass rests) goes with the walk.
    void MarkWalkingBass();
    // In a bar where the bass walks under unchanged upper voices, the note it plays on the
    // strongest beat names the root for the whole walk: every slice of it takes the chord read
    // there (A B B under C E G A is A minor seventh, not C sixth from the second beat on).
    void KeepWalkingRoot(const CRynTimeSigArray& bars);
    // Within a bar, slices in turn read as chords of the same notes on different roots (A
    // minor seventh, C sixth), with slices between holding only some of those notes, are one
    // harmony when the bass guide plays the root of one reading on the strongest beat among
    // them: that reading holds for all of them.
    void KeepBarReading(const CRynTimeSigArray& bars);
    void MergeSubtriads(int chordTones, int size, const CRynFormulaSettings& formulas, const CRynTimeSigArray& bars);
    // Where the notes as they sound (a map reduced to its subsets) hold a fragment of one or
    // two notes with a note outside the chord read over it (a line moving on alone, a note
    // between strokes), the fragment is cut out of that chord as a slice of its own, without a
    // candidate; the chord goes on after it. Fragments of the chord's own notes stay in it.
    void KeepSubtriadsApart(const CRynImportMap& notes);
    // The guide total is the guide's whole weight in the slice, light notes included (the
    // sum of the given weights when 0).
    void ChooseChord(int index, const CRynFormulaSettings& formulas, const CKepValueMap& guideWeights,
                     int64_t guideTotal = 0);
    void MergeSameChords(int chordTones);
    // Every candidate of a type the set does not offer (the slices were read with every type)
    // becomes the active type a musician would write for it (ImportSimplerChord), once; a
    // candidate none fits is left out. A slice left without candidates keeps its notes as a
    // list: no active type shares a third or fifth with what sounds, and any name would
    // misstate it.
    void NameWithActiveTypes(const CRynFormulaSettings& formulas);
    void Quantize(int32_t grid, int32_t minimumLength, bool snapToBeat, const CRynTimeSigArray& bars);
    // A slice that quantizing left off the grid (the one before it was struck again just
    // before the grid line) moves on to the next grid line while it keeps the minimum length
    // there: a chord that goes on sounding is not deleted for where it began.
    void MoveOffGridStarts(int32_t grid, int32_t minimumLength);

    // One line of the extraction report.
    std::string FormatSlice(int index, const CRynTimeSigArray* bars, const CRynFormulaSettings* formulas) const;

private:
    bool IndexOk(int index, uint16_t check) const;
    int FirstTakingPart() const;
    int UnionCount(int a, int b) const;

    std::vector<std::unique_ptr<ImportSlice>> m_slices;
    int32_t m_endTick = 0;
};
