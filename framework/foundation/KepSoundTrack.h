#pragma once
#include "framework/foundation/KepMidiTrack.h"

#include <cstdint>
#include <vector>

// One note for CKepSoundTrack::AddNote.
struct KepSoundNote {
    int32_t tick;
    uint8_t pitch;
    int32_t duration;
    uint8_t channel;
    uint8_t velocity;
    uint8_t program;  // 128: no program change
};

// Two notes struck together for CKepSoundTrack::AddDyad.
struct KepSoundDyad {
    int32_t tick;
    uint8_t pitch1;
    uint8_t pitch2;
    int32_t duration;
    int32_t step;
    uint8_t channel;
    uint8_t velocity;
    uint8_t program;  // 128: no program change
};

// A MIDI track with builders for short phrases: the test sound and tutorial sounds.
// Times are ticks; pitches, velocities and programs 0-127; 128 in a pitch list is a rest
// and as a program means no program change.
class CKepSoundTrack : public CKepMidiTrack {
public:
    CKepSoundTrack();
    ~CKepSoundTrack() override;

    // The core builder: one note per list entry, each starting step ticks after the one
    // before. Together on: every note lasts the duration from its own start (a strum when
    // step is not 0); off: a note lasts until the next one starts (two steps before a
    // rest), the last one the duration.
    void AddNotes(int32_t tick, const uint8_t* pitches, int count, int32_t duration, int32_t step, uint8_t channel,
                  uint8_t velocity, bool together, uint8_t program);
    void AddNote(const KepSoundNote& note);
    void AddDyad(const KepSoundDyad& dyad);
    // Every pitch from low to high, ascending.
    void AddRange(int32_t tick, uint8_t low, uint8_t high, int32_t duration, int32_t step, uint8_t channel,
                  uint8_t velocity, uint8_t program);
    // The chord root + j for every bit (31 - j) of the interval mask (j 0-21), struck
    // repeat times, one duration apart.
    void AddChord(int32_t tick, uint8_t root, uint32_t intervalMask, int32_t duration, int32_t step,
                  uint8_t channel, uint8_t velocity, int repeat, uint8_t program);
    // The pitches from start up to top (0: start + 12) whose degree above the start is
    // set in the mask (bit 31 the root).
    void AddScale(int32_t tick, uint8_t start, uint32_t degreeMask, int32_t duration, int32_t step, uint8_t channel,
                  uint8_t velocity, uint8_t top, uint8_t program);
    // A random phrase of totalLength / step notes from the degrees of the mask.
    void AddRandom(int32_t tick, uint8_t base, uint32_t degreeMask, int32_t totalLength, int32_t step,
                   uint8_t channel, uint8_t velocity, bool rests, uint8_t program);
};

// Fills count positions with random pitches from base + k (k 0-12) whose degree bit
// (31 - k mod 12) is set, or, with rests on, about one position in three with a rest
// (128). A mask without any degree gives rests only.
void KepRandomPitches(std::vector<uint8_t>& pitches, uint8_t base, bool rests, uint32_t degreeMask, int count);
// Seeds the random generator (0: from the milliseconds since system start) and answers
// the seed, with which a caller can replay the same phrase.
uint32_t KepSeedRandom(uint32_t seed);
