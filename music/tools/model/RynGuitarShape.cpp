/*
 * Holds a fret for each guitar string and turns the shape into pitches, chord names or a choice of
 * chord and voicing. GetStringPitch() is the common step: it adds the fret to the string's open
 * pitch, or gives kNoPitch for a silent string. FindChords() matches the distinct pitches, whereas
 * MakeChordChoice() keeps a slot for each string, silent ones included.
 */
#include "music/tools/model/RynGuitarShape.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/basics/NoteNames.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynMatcher.h"
#include "music/theory/RynPattern.h"

namespace {
constexpr uint16_t kFileId = 2217;
constexpr int kCompleteChords = 1;
constexpr int kMostResults = 8;
constexpr int kMostMissing = 4;
} // namespace

CRynGuitarShape::CRynGuitarShape()
{
    CVrxTraceScope trace(kFileId, 5);
    frets_.fill(kMuted);
}

uint8_t CRynGuitarShape::GetFret(int string) const
{
    CVrxTraceScope trace(kFileId, 3);
    if (string < 0 || string >= kStrings) {
        AssertFail(331);
        return kMuted;
    }
    return frets_[size_t(string)];
}

void CRynGuitarShape::SetFret(int string, uint8_t fret)
{
    CVrxTraceScope trace(kFileId, 4);
    if (string < 0 || string >= kStrings) {
        AssertFail(331);
        return;
    }
    // The fret is stored as given; HasFret() and GetStringPitch() treat a value above kHighestFret
    // as silent.
    frets_[size_t(string)] = fret;
}

bool CRynGuitarShape::HasFret() const
{
    CVrxTraceScope trace(kFileId, 6);
    for (uint8_t fret : frets_)
        if (fret <= kHighestFret)
            return true;
    return false;
}

uint8_t CRynGuitarShape::GetStringPitch(int string) const
{
    CVrxTraceScope trace(kFileId, 7);
    const uint8_t fret = GetFret(string);
    // GetFret() answers kMuted for a bad string number, so this test also keeps such a number from
    // indexing kOpenPitches.
    return fret <= kHighestFret ? uint8_t(kOpenPitches[size_t(string)] + fret) : kNoPitch;
}

int CRynGuitarShape::CollectPitches(CRynPitchArray& pitches) const
{
    CVrxTraceScope trace(kFileId, 8);
    pitches.RemoveAll();
    for (int string = 0; string < kStrings; ++string) {
        const uint8_t pitch = GetStringPitch(string);
        // Two strings can sound the same pitch, as the fifth fret of the lowest string and the
        // next open string do in standard tuning; it is added once.
        if (pitch != kNoPitch && pitches.Find(pitch) < 0)
            pitches.Add(pitch);
    }
    return pitches.GetCount();
}

int CRynGuitarShape::FindChords(const CRynFormulaSettings& chords, uint16_t flats, int namingStyle,
    const std::string& missingLead, std::vector<RynToolEntry>& found) const
{
    CVrxTraceScope trace(kFileId, 1);
    found.clear();
    CRynPitchArray pitches;
    if (CollectPitches(pitches) == 0)
        return 0;
    CRynMatcher matcher;
    matcher.MatchPitches(pitches, kCompleteChords, kMostResults, kMostMissing, chords);
    for (int i = 0; i < matcher.GetCount(); ++i) {
        const CRynMatch& match = matcher.GetMatch(i);
        found.push_back({match.GetPattern(),
            " " + CRynMatcher::GetMatchDetails(match, missingLead, false, ',', flats, namingStyle, chords)});
    }
    return int(found.size());
}

CRynGuitarShape::ChordChoice CRynGuitarShape::MakeChordChoice(uint32_t chord, int mode, int voiceCount) const
{
    CVrxTraceScope trace(kFileId, 2);
    ChordChoice choice;
    CRynPitchArray strings;
    for (int string = 0; string < kStrings; ++string)
        strings.Add(GetStringPitch(string));
    // Cuts from the highest string down, then pads with empty slots: a voiceCount of 4 keeps the
    // four lowest strings, and 8 adds two kNoPitch entries. A negative count ends with an empty
    // array.
    while (strings.GetCount() > std::max(voiceCount, 0))
        strings.RemoveAt(strings.GetCount() - 1);
    while (strings.GetCount() < voiceCount)
        strings.Add(kNoPitch);
    const uint8_t lowest = strings.GetCount() > 0 ? strings.GetAt(0) : kNoPitch;
    choice.pattern = chord;
    // Without a chord the pitches are all there is to keep, so the voicing is handed over whatever
    // the mode.
    if (chord == 0 || mode == kExact) {
        choice.hasVoicing = true;
        choice.voicing.Copy(strings);
        // The bass is set just for a named chord whose slots are filled and rise from string to
        // string, so that slot 0 really is the lowest note.
        if (chord != 0 && strings.IsAscending() && strings.CountEmpty() == 0)
            choice.bass = lowest;
    } else if (mode == kBassPitch) {
        // This is the pitch of slot 0, which is kNoPitch when the lowest string is muted.
        choice.bass = lowest;
    }
    return choice;
}
