// The key maps of keyboard recording: which key plays which rhythm voice, melody pitch
// or drum voice, and which free keys work the transport.
#include "music/settings/RynRecordSettings.h"

#include "common/VrxTraceScope.h"
#include "music/basics/NoteArithmetic.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {
constexpr uint16_t kFileId = 2207;
// Marks a note that has no playable target. It differs from 0, which means the key plays its own
// pitch.
constexpr int32_t kNoCorrection = INT32_MIN;
// One above the highest MIDI key, 127, so it can stand for "no voice" in a map and "no start key"
// in a setting.
constexpr uint8_t kNone = 128;

// Note 1-12 of a key, C = 1.
int NoteOfKey(int key)
{
    CVrxTraceScope trace(kFileId, 7);
    return key % 12 + 1;
}

bool IsWhiteNote(int note)
{
    CVrxTraceScope trace(kFileId, 8);
    switch (note) {
    case 2:
    case 4:
    case 7:
    case 9:
    case 11:
        return false;
    default:
        return true;
    }
}

int WrapNote(int note)
{
    CVrxTraceScope trace(kFileId, 9);
    // Adding 120 keeps the dividend positive for notes below 1, since % would otherwise give a
    // negative remainder: 0 becomes 12 and 13 becomes 1.
    return (note - 1 + 120) % 12 + 1;
}

bool MaskHasNote(uint16_t mask, int note)
{
    CVrxTraceScope trace(kFileId, 10);
    // Note 1 is the top bit and note 12 is 0x0010; the lowest four bits carry no note. The note
    // must be within 1-12.
    return (mask & (0x8000 >> (note - 1))) != 0;
}

// Places voices 0, 1, ... on the marked steps of a 24-step pattern repeated upward from
// key from; answers one above the last key that got a voice, or 128.
int Walk(CKepMidiMap* map, int from, const std::vector<int>& steps, int count)
{
    CVrxTraceScope trace(kFileId, 11);
    int placed = 0;
    int end = 128;
    // The steps must ascend and stay below 24, so that once a key passes 127 the next base does
    // too and the loop ends. Voices left over then get no key. With a null map the walk only
    // measures where it would end.
    for (int base = from; placed < count && base <= 127; base += 24) {
        for (int step : steps) {
            const int key = base + step;
            if (key > 127 || placed >= count)
                break;
            if (map != nullptr)
                map->SetAt(uint8_t(key), uint8_t(placed));
            ++placed;
            end = key + 1;
        }
    }
    return end;
}

// The walk of the rhythm and drum maps: from the start key, or centred in the keyboard
// range when there is none.
void PlaceVoices(CKepMidiMap& map, int root, int startKey, int keyLeft, int keyRight, const std::vector<int>& steps,
    int count)
{
    CVrxTraceScope trace(kFileId, 12);
    const int lowest = startKey < 128 ? startKey : keyLeft;
    int start = -1;
    for (int key = lowest; key <= 127; ++key) {
        if (NoteOfKey(key) == root) {
            start = key;
            break;
        }
    }
    if (start < 0 || steps.empty())
        return;
    if (startKey < 128) {
        Walk(&map, start, steps, count);
        return;
    }
    const int end = Walk(nullptr, start, steps, count);
    // d is the free space left of the voices minus that on the right; moving up an octave adds 12
    // to one and takes 12 from the other, hence 24. With keys 36-96 and seven voices on 36-47, d
    // is -48, and two shifts bring it to 0 with the voices on 60-71. The margin of 2 leaves the
    // voices lower when a shift would gain too little.
    int d = (start - keyLeft) - (keyRight - end);
    int shift = 0;
    while (std::abs(d + 24) < std::abs(d) - 2) {
        d += 24;
        shift += 12;
    }
    Walk(&map, start + shift, steps, count);
}
} // namespace

void CRynRecordSettings::BuildKeyMap(
    CKepMidiMap& map, int trackKind, int count, const CKepMidiMap& pitches, uint16_t scaleMask) const
{
    CVrxTraceScope trace(kFileId, 1);
    // Each key starts without a voice, so an unknown track kind or a builder that returns early
    // leaves an empty map.
    map.Fill(kNone);
    switch (trackKind) {
    case 2:
        BuildRhythmMap(map, count);
        break;
    case 4:
        BuildMelodyMap(map, count, pitches, scaleMask);
        break;
    case 5:
        BuildDrumMap(map, count, pitches);
        break;
    default:
        AssertFail(374);
        break;
    }
}

void CRynRecordSettings::BuildRhythmMap(CKepMidiMap& map, int count) const
{
    CVrxTraceScope trace(kFileId, 2);
    if (IsGuitarRhythmMapping(rkm)) {
        static constexpr int kStrings[] = { 40, 45, 50, 55, 59, 64 };
        // These are the open strings of a guitar in standard tuning, one voice each, so voices
        // beyond the sixth get no key. The rkm offset moves all six together.
        for (int voice = 0; voice < std::min(count, 6); ++voice)
            map.SetAt(uint8_t(kStrings[voice] + (rkm - 5)), uint8_t(voice));
        return;
    }
    int root = rKey < 128 ? NoteOfKey(rKey) : 1;
    std::vector<int> steps;
    switch (rkm) {
    case 0:
    case 1: {
        // The pattern has to begin on a white key: with rKey 61 the root moves from note 2 to 3,
        // and PlaceVoices starts at key 62.
        while (!IsWhiteNote(root))
            root = WrapNote(root + 1);
        int natural = 0;
        for (int step = 0; step < 24; ++step) {
            if (!IsWhiteNote(WrapNote(root + step)))
                continue;
            // Mode 0 takes each white key and mode 1 every second one, from C the steps 0, 4, 7,
            // 11, 14, 17 and 21. Two octaves hold 14 white keys, an even number, so the
            // alternation carries on unbroken when the pattern repeats.
            if (rkm == 0 || natural % 2 == 0)
                steps.push_back(step);
            ++natural;
        }
        break;
    }
    case 2:
        // These three patterns stack thirds at fixed distances, so the root may be a black key and
        // is not moved.
        steps = { 0, 4, 7, 11, 14, 17, 21 };
        break;
    case 3:
        steps = { 0, 3, 7, 10, 14, 17, 21 };
        break;
    case 4:
        steps = { 0, 4, 7, 10, 14, 17, 21 };
        break;
    default:
        return;
    }
    PlaceVoices(map, root, rKey, keyLeft, keyRight, steps, count);
}

void CRynRecordSettings::BuildDrumMap(CKepMidiMap& map, int count, const CKepMidiMap& pitches) const
{
    CVrxTraceScope trace(kFileId, 3);
    if (dkm == 0) {
        // Each voice sits on the key of its own pitch; if two share a pitch, the later voice takes
        // the key.
        for (int voice = 0; voice < std::min(count, 128); ++voice) {
            const uint8_t key = pitches.GetAt(uint8_t(voice));
            if (key < 128)
                map.SetAt(key, uint8_t(voice));
        }
        return;
    }
    if (dkm > 3) {
        AssertFail(824);
        return;
    }
    // Mode 1 admits all notes, 2 the white ones and 3 the black ones.
    const auto allowed = [this](int note) { return dkm == 1 || (dkm == 2) == IsWhiteNote(note); };
    int root = dKey < 128 ? NoteOfKey(dKey) : 1;
    while (!allowed(root))
        root = WrapNote(root + 1);
    std::vector<int> steps;
    for (int step = 0; step < 24; ++step) {
        if (allowed(WrapNote(root + step)))
            steps.push_back(step);
    }
    PlaceVoices(map, root, dKey, keyLeft, keyRight, steps, count);
}

std::array<int32_t, 13> CRynRecordSettings::BuildMelodyNoteOffsets(uint16_t scaleMask) const
{
    CVrxTraceScope trace(kFileId, 4);
    std::array<int32_t, 13> offsets {};
    offsets[0] = kNoCorrection;
    // All notes keep offset 0 here, so each key plays its own pitch whether or not it is in the
    // scale.
    if (mkm == 0 || scaleMask == 0 || esmMel == 0)
        return offsets;
    for (int note = 1; note <= 12; ++note)
        offsets[size_t(note)] = MaskHasNote(scaleMask, note) ? 0 : kNoCorrection;
    // In this mode keys outside the scale stay silent instead of being moved to a neighbour.
    if (esmMel == 2)
        return offsets;
    bool havePrevious = false;
    int32_t previous = 0;
    int lastCorrected = 0;
    for (int note = 1; note <= 12; ++note) {
        if (MaskHasNote(scaleMask, note))
            continue;
        // Both searches run until they meet a scale note, so the mask must contain at least one of
        // the twelve.
        int up = 1;
        while (!MaskHasNote(scaleMask, WrapNote(note + up)))
            ++up;
        int down = -1;
        while (!MaskHasNote(scaleMask, WrapNote(note + down)))
            --down;
        // The previous moved note's target, seen from this note. Avoiding it spreads neighbouring
        // keys over different pitches: in C major note 2 moves up to 3, so for note 4 prev is -1,
        // which equals down, and it moves up to 5.
        const int32_t prev = havePrevious ? previous - (note - lastCorrected) : kNoCorrection;
        int32_t correction = 0;
        if (up == prev) {
            correction = down;
        } else if (down == prev) {
            correction = up;
        } else {
            const bool upWhite = IsWhiteNote(WrapNote(note + up));
            const bool downWhite = IsWhiteNote(WrapNote(note + down));
            // Normally the nearer scale note wins, and the upper one on a tie. A white key between
            // one white and one black scale note takes the black one: in F major the B key plays B
            // flat, as C already has its own key.
            if (!IsWhiteNote(note) || upWhite == downWhite)
                correction = up <= -down ? up : down;
            else
                correction = upWhite ? down : up;
        }
        offsets[size_t(note)] = correction;
        havePrevious = true;
        previous = correction;
        lastCorrected = note;
    }
    return offsets;
}

void CRynRecordSettings::BuildMelodyMap(CKepMidiMap& map, int count, const CKepMidiMap& pitches, uint16_t scaleMask) const
{
    CVrxTraceScope trace(kFileId, 5);
    if (count <= 0)
        return;
    // From mode 2 on, a key sounds t semitones above itself; in mode 3 key 60 plays pitch 62.
    const int t = mkm <= 1 ? 0 : mkm - 1;
    const int first = pitches.GetAt(0);
    const int low = first - t;
    const int high = pitches.GetAt(uint8_t(std::min(count - 1, 127))) - t;
    int shift = 0;
    if (mkm != 0) {
        // Centres the range by octaves as PlaceVoices does, but in both directions. Mode 0 skips
        // this, so its keys keep their own pitches.
        int d = (low - keyLeft) - (keyRight - high);
        while (std::abs(d + 24) < std::abs(d)) {
            d += 24;
            shift += 12;
        }
        while (std::abs(d - 24) < std::abs(d)) {
            d -= 24;
            shift -= 12;
        }
    }
    // The offsets are looked up by key while the scale describes pitches, so the mask is first
    // turned by the transposition.
    const std::array<int32_t, 13> offsets = BuildMelodyNoteOffsets(RotateMask(scaleMask, t));
    for (int key = std::max(low + shift, 0); key <= std::min(high + shift, 127); ++key) {
        const int32_t correction = offsets[size_t(NoteOfKey(key))];
        if (correction == kNoCorrection)
            continue;
        // Undoes the shift and counts from the first pitch, which assumes entries one semitone
        // apart. With first 60, shift 12, t 0 and correction 1, key 73 gives entry 2. A correction
        // can lead past either end, and such a key stays without an entry.
        const int entry = key - shift + t + correction - first;
        if (entry >= 0 && entry < count)
            map.SetAt(uint8_t(key), uint8_t(entry));
    }
}

uint16_t CRynRecordSettings::RotateMask(uint16_t mask, int t)
{
    CVrxTraceScope trace(kFileId, 13);
    return RotateNoteMask(mask, (12 - t) % 12);
}

void CRynRecordSettings::BuildTransportKeyMap(CKepMidiMap& map, const uint8_t* codes, const CKepMidiMap& keysInUse) const
{
    CVrxTraceScope trace(kFileId, 6);
    // Here 0 means no function, matching the zero that ends the code list.
    map.Fill(0);
    if (rtm == 0 || rtm > 7 || codes == nullptr)
        return;
    int n = 0;
    while (codes[n] != 0)
        ++n;
    if (n == 0)
        return;
    int lowFree = 0, lowWhite = 0;
    // Counts the unbroken run of free keys from the left end up to the first one in use; the next
    // loop does the same from the right.
    for (int key = keyLeft; key <= keyRight && keysInUse.GetAt(uint8_t(key)) == kNone; ++key) {
        ++lowFree;
        lowWhite += IsWhiteNote(NoteOfKey(key)) ? 1 : 0;
    }
    int highFree = 0, highWhite = 0;
    for (int key = keyRight; key >= keyLeft && key > 0 && keysInUse.GetAt(uint8_t(key)) == kNone; --key) {
        ++highFree;
        highWhite += IsWhiteNote(NoteOfKey(key)) ? 1 : 0;
    }
    bool lower = rtm == 2 || rtm == 4 || rtm == 6;
    // Mode 1 prefers the lower end if all codes fit there, then the upper end, and otherwise the
    // longer run, the lower one on a tie.
    if (rtm == 1) {
        if (lowFree >= n)
            lower = true;
        else if (highFree >= n)
            lower = false;
        else if (lowFree == 0 && highFree == 0)
            return;
        else
            lower = lowFree >= highFree;
    }
    const int runFree = lower ? lowFree : highFree;
    const int runWhite = lower ? lowWhite : highWhite;
    bool whiteOnly = rtm == 4 || rtm == 5;
    // Modes 1-3 keep to white keys only if there are enough: five codes on a run with four white
    // keys use black ones as well. Modes 6 and 7 use both colours regardless.
    if (rtm <= 3)
        whiteOnly = runWhite >= n;
    // When keys are short, the last codes of the list are dropped.
    n = std::min(n, whiteOnly ? runWhite : runFree);
    int placed = 0;
    for (int step = 0; step < runFree && placed < n; ++step) {
        const int key = lower ? keyLeft + step : keyRight - step;
        if (whiteOnly && !IsWhiteNote(NoteOfKey(key)))
            continue;
        // The upper end is filled from the right inwards, so the codes are taken backwards to read
        // left to right in list order: with three codes on adjacent keys up to 96, key 96 gets the
        // third and 94 the first.
        map.SetAt(uint8_t(key), lower ? codes[placed] : codes[n - 1 - placed]);
        ++placed;
    }
}
