/*
 * Records chord hits and varies or fits their tones and velocities. A hit covers a span from a low
 * to a high tone, and these tones are voice numbers counted from 0, not pitches. Recording makes
 * one-tone hits and then applies the recorded controllers. The random velocity operation writes
 * changed copies into a target segment, while fitting to a voice count edits this segment in
 * place.
 */
#include "music/events/RynRhythmSegment.h"

#include "common/VrxTrace.h"
#include "common/VrxRandom.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepMidiMap.h"
#include "music/basics/MusicTime.h"
#include "music/events/RecordedExpression.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/SegmentEventValues.h"
#include "music/theory/RynMusicTrack.h"
#include "platform/core/HeldTo32.h"
#include <cstdlib>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2049;

// Each row is an event kind and its icon. GetEventKindAt checks its index against
// GetEventKindCount, so the two must keep the same number of entries.
constexpr uint32_t kKinds[][2] = {{RYN_SEG_CHORD_HIT, 9490},     {RYN_SEG_STRUM_CHORD, 9489},
                                  {RYN_SEG_HUMAN_CHORD, 9584},   {RYN_SEG_SLIDE_CHORD, 9557},
                                  {RYN_SEG_VIBRATO_CHORD, 9558}, {RYN_SEG_BEND_CHORD, 9567},
                                  {RYN_SEG_SUSTAIN_CHORD, 9686}};

constexpr RynExpressionKinds kExpression{RYN_SEG_CHORD_HIT, RYN_SEG_SUSTAIN_CHORD, RYN_SEG_VIBRATO_CHORD,
                                         RYN_SEG_BEND_CHORD};


// A spread of half (or a quarter of) the variance, made odd-centred as the dialog expects.
int32_t Spread(int32_t value) {
    // An even value goes up by one and an odd one stays: 10 becomes 11, 11 stays 11. A variance of
    // 0 therefore still gives a spread of 1.
    CVrxTraceScope trace(kFileId, 11);
    return value % 2 == 0 ? value + 1 : value;
}
}  // namespace

CRynRhythmSegment::CRynRhythmSegment() {
    CVrxTraceScope trace(kFileId, 1);
    RemoveAll();
}

CRynRhythmSegment::~CRynRhythmSegment() {
    CVrxTraceScope trace(kFileId, 2);
    RemoveAll();
}

void CRynRhythmSegment::GetEventKindAt(int index, uint32_t& kind, int& iconId) const {
    CVrxTraceScope trace(kFileId, 3);
    if (index < 0 || index >= GetEventKindCount()) {
        AssertFail(1);
        kind = 0;
        iconId = 0;
        return;
    }
    kind = kKinds[index][0];
    iconId = int(kKinds[index][1]);
}

void CRynRhythmSegment::AdjustVelocities(CRynSegment* target, const std::vector<int>* indices,
                                         const KepRange& range, uint16_t operation, uint8_t value1,
                                         uint8_t value2, uint8_t oldHighest, uint8_t oldLowest) {
    CVrxTraceScope trace(kFileId, 4);
    // Only operation 4, the random variation, is special to chord hits; the base class handles the
    // others.
    if (operation != 4) {
        CRynSegment::AdjustVelocities(target, indices, range, operation, value1, value2, oldHighest, oldLowest);
        return;
    }
    if (!PrepareTarget(target, indices))
        return;
    // With value1 = 40, balance is Spread(10) = 11 and velocitySpread is Spread(20) = 21.
    const int32_t balance = Spread(value1 / 4);
    const int32_t velocitySpread = Spread(value1 / 2);
    for (int k : *indices) {
        if (k < 0 || k >= GetCount())
            continue;
        // Works on a copy, which goes into the target at the same tick as the event it was taken
        // from.
        CKepEventKernel hit = *GetEvent(k);
        const uint32_t kind = hit.GetType();
        bool balanced = false;
        // A hit with a single tone has nothing to balance between its low and high end, so only
        // its velocity varies.
        if (RynGetValue(hit, RYN_ATTR_LOW_TONE) != RynGetValue(hit, RYN_ATTR_HIGH_TONE) &&
            RynKindHas(kind, RYN_ATTR_EQUALIZE)) {
            int32_t start = RynGetValue(hit, RYN_ATTR_EQ_DEPTH);
            // A hit without equalizing gets it switched on and starts from the balance value, not
            // from its stored depth.
            if (RynGetValue(hit, RYN_ATTR_EQUALIZE) == 0) {
                RynSetValue(hit, RYN_ATTR_EQUALIZE, 5);
                start = balance;
            }
            // For a non-negative random number the offset lies in -balance..balance. With balance
            // 11 the modulus is 23, so a start of 11 gives 0..22, and the clamp lifts 0 to 1.
            const int32_t depth = start + VrxRandom() % (2 * balance + 1) - balance;
            RynSetValue(hit, RYN_ATTR_EQ_DEPTH, std::clamp(depth, 1, 127));
            balanced = true;
        }
        const int32_t velocity = RynGetValue(hit, RYN_ATTR_VELOCITY);
        if (RynHasVelocity(kind) && velocity != 0) {
            // A hit whose balance already varies gets the narrower velocity spread, 11 instead of
            // 21 in the example above. Velocity 0 is passed over, because the clamp would raise it
            // to at least 1.
            const int32_t s = balanced ? balance : velocitySpread;
            RynSetValue(hit, RYN_ATTR_VELOCITY, std::clamp(velocity + VrxRandom() % (2 * s + 1) - s, 1, 127));
        }
        target->Insert(GetTime(k), &hit, false);
    }
}


int32_t CRynRhythmSegment::GetDefaultStep() const {
    CVrxTraceScope trace(kFileId, 6);
    return MakeFraction(1, 4);
}

void CRynRhythmSegment::CollectValues(CKepMidiMap& map, int32_t from, int32_t to) const {
    CVrxTraceScope trace(kFileId, 7);
    std::vector<int> starting;
    GetIndicesStarting(starting, from, to);
    for (int k : starting) {
        const CKepEventKernel* record = GetEvent(k);
        if (!RynKindHas(record->GetType(), RYN_ATTR_LOW_TONE))
            continue;
        // Holding both ends within 0..127 keeps the cast to uint8_t from wrapping and the loop
        // short for extreme tones. When low ends up above high, nothing is marked.
        const int32_t low = std::max(0, RynGetValue(*record, RYN_ATTR_LOW_TONE));
        const int32_t high = std::min(127, RynGetValue(*record, RYN_ATTR_HIGH_TONE));
        for (int32_t tone = low; tone <= high; ++tone)
            map.SetAt(uint8_t(tone), 1);
    }
}

KepRange CRynRhythmSegment::FitToneRange(int32_t voiceCount, bool fit) {
    CVrxTraceScope trace(kFileId, 8);
    KepRange changed = KepNoneRange;
    // Backwards, so that removing a hit leaves the indices still to come unchanged.
    for (int k = GetCount() - 1; k >= 0; --k) {
        CKepEventKernel* hit = GetEvent(k);
        if (!RynKindHas(hit->GetType(), RYN_ATTR_LOW_TONE))
            continue;
        const int32_t low = RynGetValue(*hit, RYN_ATTR_LOW_TONE);
        const int32_t high = RynGetValue(*hit, RYN_ATTR_HIGH_TONE);
        // Tones run from 0 to voiceCount - 1, so only the high end decides whether a hit fits.
        if (high < voiceCount)
            continue;
        changed.Union(GetReachSpan(k));
        // In 64 bits: tones from a file and a voice count from a part record may lie anywhere
        // in the 32-bit range.
        const int64_t top = int64_t{voiceCount} - 1;
        if (fit) {
            // Shifts the whole hit down when its span fits: with 4 voices, tones 3..5 become 1..3.
            // A wider hit such as 0..6 takes all voices, 0..3.
            const int64_t newLow = int64_t{high} - low < voiceCount ? low + top - high : 0;
            RynSetValue(*hit, RYN_ATTR_LOW_TONE, HeldTo32(newLow));
        } else if (low >= voiceCount) {
            // Without fitting, a hit that starts beyond the last voice goes and the others are cut
            // at the top: with 4 voices, 4..5 is removed and 2..5 becomes 2..3.
            RemoveAt(k);
            continue;
        }
        RynSetValue(*hit, RYN_ATTR_HIGH_TONE, HeldTo32(top));
        // The tones were changed through the record pointer, so the reach kept for this index is
        // renewed here.
        RefreshReach(k);
    }
    return changed;
}

// The part setting is not used: a recorded key is taken directly as the tone, without an offset.
void CRynRhythmSegment::FromRecording(const CRynMusicTrack& recording, const CKepEventKernel*) {
    CVrxTraceScope trace(kFileId, 5);
    RemoveAll();
    CRynSegmentEvent hit;
    for (int i = 0; i < recording.GetCount(); ++i) {
        const int32_t tick = recording.GetTime(i);
        const CKepEventKernel* recorded = recording.GetEvent(i);
        if (recorded->GetType() != kRynRecordedNote || tick < 0 || tick >= GetLength())
            continue;
        const int32_t tone = recorded->GetByte(1);
        // Low and high tone are the same, so keys struck together become separate one-tone hits at
        // their own ticks.
        hit.MakeChordHit(recorded->GetInt(0), tone, tone, recorded->GetByte(2), 0, 0);
        Insert(tick, hit.GetKernel(), false);
    }
    // Comes after the loop because the controllers act on the hits already inserted.
    ApplyControllers(recording);
}

void CRynRhythmSegment::ApplyControllers(const CRynMusicTrack& recording) {
    CVrxTraceScope trace(kFileId, 9);
    RynApplyRecordedControllers(*this, recording, kExpression);
}

CRynSegment* CRynRhythmSegment::CreateObject() {
    CVrxTraceScope trace(kFileId, 10);
    return new CRynRhythmSegment;
}
