/*
 * Builds short phrases as MIDI events. The range, chord, scale and random builders first make a
 * list of pitches, then hand it to AddNotes, which writes each note as a note on and a note off
 * through the inherited Insert. Random phrases draw their pitches in KepRandomPitches, from the
 * generator that KepSeedRandom seeds.
 */
#include "framework/foundation/KepSoundTrack.h"

#include "common/VrxTrace.h"
#include "common/VrxRandom.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepMidiEvent.h"
#include "framework/foundation/KepMidiKinds.h"

#include <chrono>
#include <cstdlib>

namespace {
constexpr uint16_t kFileId = 1057;
constexpr uint8_t kRest = 128;
constexpr uint8_t kNoProgram = 128;

uint32_t g_randomSeed = 0;

// Degree 0 is bit 31 and degrees repeat every 12, so k 7 and k 19 both test bit 24. k must not be
// negative.
bool DegreeSet(uint32_t mask, int k)
{
    CVrxTraceScope trace(kFileId, 12);
    return (mask >> (31 - k % 12)) & 1u;
}
} // namespace

CKepSoundTrack::CKepSoundTrack()
{
    CVrxTraceScope trace(kFileId, 1);
}

CKepSoundTrack::~CKepSoundTrack()
{
    CVrxTraceScope trace(kFileId, 2);
}

void CKepSoundTrack::AddNotes(int32_t tick, const uint8_t* pitches, int count, int32_t duration, int32_t step,
                              uint8_t channel, uint8_t velocity, bool together, uint8_t program)
{
    CVrxTraceScope trace(kFileId, 3);
    if (channel > 15)
        channel = 15;
    if (velocity & 0x80)
        velocity = 127;
    // 128 is kept apart before the clamp; otherwise it would become program 127 and no longer mean
    // no change.
    if (program != kNoProgram && program > 126)
        program = 127;
    CKepMidiEvent event;
    // Done before the null test, so a call without pitches can still set the program.
    if (program != kNoProgram)
        Insert(tick, event.SetProgram(channel, program), true);
    if (pitches == nullptr)
        return;
    int32_t start = tick;
    for (int i = 0; i < count; ++i, start += step) {
        // A rest writes nothing, but start still moves on by step.
        if (pitches[i] == kRest)
            continue;
        const uint8_t pitch = pitches[i] >= 127 ? 127 : pitches[i];
        const bool last = i + 1 == count;
        // With together off, step 10 and duration 30, a note followed by another ends after 10,
        // one before a rest after 20 and the last after 30. With duration 5 the first and last end
        // after 5, but the one before a rest still takes 20.
        int32_t end;
        if (together)
            end = start + duration;
        else if (!last && pitches[i + 1] == kRest)
            end = start + 2 * step;
        else if (step < duration && !last)
            end = start + step;
        else
            end = start + duration;
        if (end == start)
            ++end;
        const int on = Insert(start, event.SetNoteOn(channel, pitch, velocity), false);
        const int off = Insert(end, event.SetNoteOff(channel, pitch, 0), true);
        // An older note of this pitch must not cut the new one short: drop its note offs
        // that fall inside the new note.
        for (int j = off - 1; j > on; --j) {
            // Going down from off, a removal moves only records already visited, so j and on stay
            // right.
            const CKepEventKernel* record = GetEvent(j);
            if (record->GetType() == KEP_MIDI_NOTE_OFF && record->GetByte(0) == channel
                && record->GetByte(1) == pitch)
                RemoveAt(j);
        }
    }
}

void CKepSoundTrack::AddNote(const KepSoundNote& note)
{
    CVrxTraceScope trace(kFileId, 4);
    AddNotes(note.tick, &note.pitch, 1, note.duration, 0, note.channel, note.velocity, false, note.program);
}

void CKepSoundTrack::AddDyad(const KepSoundDyad& dyad)
{
    CVrxTraceScope trace(kFileId, 5);
    const uint8_t pitches[2] = {dyad.pitch1, dyad.pitch2};
    AddNotes(dyad.tick, pitches, 2, dyad.duration, dyad.step, dyad.channel, dyad.velocity, true, dyad.program);
}

void CKepSoundTrack::AddRange(int32_t tick, uint8_t low, uint8_t high, int32_t duration, int32_t step,
                              uint8_t channel, uint8_t velocity, uint8_t program)
{
    CVrxTraceScope trace(kFileId, 6);
    if (high < low) {
        AssertFail(1);
        return;
    }
    std::vector<uint8_t> pitches;
    // p is an int: a byte counter would wrap at a high of 255 and never end the loop.
    for (int p = low; p <= high; ++p)
        pitches.push_back(uint8_t(p));
    AddNotes(tick, pitches.data(), int(pitches.size()), duration, step, channel, velocity, false, program);
}

void CKepSoundTrack::AddChord(int32_t tick, uint8_t root, uint32_t intervalMask, int32_t duration, int32_t step,
                              uint8_t channel, uint8_t velocity, int repeat, uint8_t program)
{
    CVrxTraceScope trace(kFileId, 7);
    std::vector<uint8_t> pitches;
    // Mask 0x89000000 has bits 31, 27 and 24 set, so j is 0, 4 and 7 and root 60 gives 60, 64, 67.
    // Unlike the degree masks, this one does not repeat at the octave.
    for (int j = 0; j <= 21; ++j)
        if ((intervalMask >> (31 - j)) & 1u)
            pitches.push_back(uint8_t(root + j));
    for (int n = 0; n < repeat; ++n) {
        // The program needs setting once, ahead of the first chord.
        AddNotes(tick + n * duration, pitches.data(), int(pitches.size()), duration, step, channel, velocity, true,
                 n == 0 ? program : kNoProgram);
    }
}

void CKepSoundTrack::AddScale(int32_t tick, uint8_t start, uint32_t degreeMask, int32_t duration, int32_t step,
                              uint8_t channel, uint8_t velocity, uint8_t top, uint8_t program)
{
    CVrxTraceScope trace(kFileId, 8);
    const int last = top == 0 ? start + 12 : top;
    std::vector<uint8_t> pitches;
    for (int p = start; p <= last; ++p)
        if (DegreeSet(degreeMask, p - start))
            pitches.push_back(uint8_t(p));
    AddNotes(tick, pitches.data(), int(pitches.size()), duration, step, channel, velocity, false, program);
}

void CKepSoundTrack::AddRandom(int32_t tick, uint8_t base, uint32_t degreeMask, int32_t totalLength, int32_t step,
                               uint8_t channel, uint8_t velocity, bool rests, uint8_t program)
{
    CVrxTraceScope trace(kFileId, 9);
    if (step < 1) {
        // No phrase has notes of no length; this would divide by zero.
        AssertFail(2);
        return;
    }
    std::vector<uint8_t> pitches;
    // Only whole steps count: a length of 100 with step 30 asks for 3 pitches. A rest among them
    // lengthens the note before it, as AddNotes works with together off.
    KepRandomPitches(pitches, base, rests, degreeMask, totalLength / step);
    AddNotes(tick, pitches.data(), int(pitches.size()), step, step, channel, velocity, false, program);
}

void KepRandomPitches(std::vector<uint8_t>& pitches, uint8_t base, bool rests, uint32_t degreeMask, int count)
{
    CVrxTraceScope trace(kFileId, 10);
    // Thirteen places hold a full mask: k 12 tests the same bit as k 0, so a set root offers both
    // base and base + 12.
    uint8_t candidates[13];
    int found = 0;
    for (int k = 0; k <= 12; ++k)
        if (DegreeSet(degreeMask, k))
            candidates[found++] = uint8_t(base + k);
    // With rests, half as many again draws fall on a rest.
    const int range = rests ? (found * 3 + 1) / 2 : found;
    pitches.clear();
    for (int i = 0; i < count; ++i) {
        // With 4 candidates and rests on, range is 6: picks 0 to 3 are pitches, 4 and 5 are rests.
        const int r = VrxRandom();
        // No degree at all leaves nothing to play: a rest, not a division by zero.
        const int pick = range > 0 ? r % range : found;
        pitches.push_back(pick < found ? candidates[pick] : kRest);
    }
}

uint32_t KepSeedRandom(uint32_t seed)
{
    CVrxTraceScope trace(kFileId, 11);
    if (seed == 0) {
        const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
        seed = uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
    }
    g_randomSeed = seed;
    VrxSeedRandom(seed);
    return seed;
}
