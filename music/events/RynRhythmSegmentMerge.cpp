// Merging recorded single-tone hits into chord hits.
#include "music/events/RynRhythmSegment.h"

#include "common/VrxTraceScope.h"
#include "framework/foundation/KepSortArray.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/SegmentEventValues.h"
#include "music/theory/RynDynamic.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2055;

// One single-tone hit of the tick being merged. The index refers to the segment as it stands
// before any removal, so it holds only until MergeHits starts to delete.
struct Member {
    int index;
    int64_t key;  // duration << 8 | tone
    int32_t tone;
    int32_t duration;
    int32_t velocity;
    bool plain;  // a Chord hit; any other kind is the group's special hit
};

bool IsMergeable(uint32_t kind) {
    CVrxTraceScope trace(kFileId, 2);
    return kind == RYN_SEG_CHORD_HIT || kind == RYN_SEG_SUSTAIN_CHORD || kind == RYN_SEG_VIBRATO_CHORD ||
           kind == RYN_SEG_BEND_CHORD;
}

// The hit that replaces a group of two or more single-tone hits.
void BuildMergedHit(const CRynSegment& segment, const std::vector<Member>& group, CKepEventKernel& merged) {
    // The group must arrive in rising tone order with one shared duration, as MergeHits builds it.
    // The velocities of its lower, middle and upper thirds decide how the merged hit is balanced.
    CVrxTraceScope trace(kFileId, 3);
    const int n = int(group.size());
    const int q = n / 3;
    // A remainder of one goes to the middle third and a remainder of two to the outer thirds, so
    // the split stays symmetrical: 4 members give 1, 2, 1 and 5 give 2, 1, 2.
    int sizes[3] = {q, q, q};
    if (n % 3 == 1)
        sizes[1] = q + 1;
    else if (n % 3 == 2)
        sizes[0] = sizes[2] = q + 1;
    int64_t sums[3] = {0, 0, 0};
    int counts[3] = {sizes[0], sizes[1], sizes[2]};
    int m = 0;
    for (int third = 0; third < 3; ++third)
        for (int i = 0; i < sizes[third]; ++i)
            sums[third] += group[size_t(m++)].velocity;
    int32_t averages[3];
    averages[0] = int32_t(sums[0] / std::max(counts[0], 1));
    averages[2] = int32_t(sums[2] / std::max(counts[2], 1));
    if (n == 2) {
        // The middle third is one member whose value is the mean of the two others.
        averages[1] = (averages[0] + averages[2]) / 2;
        sums[1] = (sums[0] + sums[2]) >> 1;
        counts[1] = 1;
    } else {
        averages[1] = int32_t(sums[1] / std::max(counts[1], 1));
    }
    const int32_t equalize = RynClassifyDynamic(averages[0], averages[1], averages[2], 5);
    const int32_t velocity = int32_t((sums[0] + sums[1] + sums[2]) / (counts[0] + counts[1] + counts[2]));
    int32_t lowest = group.front().velocity;
    int32_t highest = lowest;
    const Member* special = nullptr;
    for (const Member& member : group) {
        lowest = std::min(lowest, member.velocity);
        highest = std::max(highest, member.velocity);
        if (!member.plain)
            special = &member;
    }
    // The depth grows with the velocity spread relative to twice the average: 80 and 100 give 127
    // * 20 / 180, which is 14. The lower bound of 1 avoids a division by zero when the average is
    // 0, and a wide spread around a small average is capped at 127.
    int32_t depth = MulDiv(127, highest - lowest, 2 * std::max(velocity, 1));
    if (depth >= 128)
        depth = 127;
    const int32_t lowTone = group.front().tone;
    const int32_t highTone = group.back().tone;
    if (special != nullptr) {
        // The special hit is copied whole, so its kind and its remaining values survive. Its
        // duration needs no update because all members share it.
        merged = *segment.GetEvent(special->index);
        RynSetValue(merged, RYN_ATTR_LOW_TONE, lowTone);
        RynSetValue(merged, RYN_ATTR_HIGH_TONE, highTone);
        RynSetValue(merged, RYN_ATTR_VELOCITY, velocity);
        RynSetValue(merged, RYN_ATTR_EQUALIZE, equalize);
        RynSetValue(merged, RYN_ATTR_EQ_DEPTH, depth);
        return;
    }
    CRynSegmentEvent hit;
    merged = *hit.MakeChordHit(group.front().duration, lowTone, highTone, velocity, equalize, depth);
}
}  // namespace

void CRynRhythmSegment::MergeHits() {
    CVrxTraceScope trace(kFileId, 1);
    // New hits are collected apart from this segment, so the indices held in members and removed
    // stay valid during the scan. The length and resolution must be set first, because Insert
    // refuses a segment without a resolution.
    CRynRhythmSegment merged;
    merged.SetLength(GetLength(), GetResolution());
    std::vector<int> removed;
    std::vector<Member> members;
    std::vector<Member> sorted;
    CKepSortArray order;
    std::vector<Member> group;
    CKepEventKernel hit;
    for (int b = 0; b < GetCount();) {
        const int32_t tick = GetTime(b);
        // Adding 1 to the largest tick would overflow, so that tick is searched for as it is.
        // Taking at least b + 1 below makes the loop advance in that case too.
        const int end = FindTime(tick == INT32_MAX ? tick : tick + 1);
        members.clear();
        for (int k = b; k < std::max(end, b + 1); ++k) {
            const CKepEventKernel* record = GetEvent(k);
            const int32_t low = RynGetValue(*record, RYN_ATTR_LOW_TONE);
            if (!IsMergeable(record->GetType()) || low != RynGetValue(*record, RYN_ATTR_HIGH_TONE))
                continue;
            const int32_t duration = RynGetDuration(*record);
            members.push_back(Member{k, int64_t(duration) * 256 + low, low, duration,
                                     RynGetValue(*record, RYN_ATTR_VELOCITY), record->GetType() == RYN_SEG_CHORD_HIT});
        }
        // Ordered by duration, then tone; hits of equal key keep their order in the segment.
        order.RemoveAll();
        for (size_t i = 0; i < members.size(); ++i)
            order.Add(uint32_t(members[i].key), int32_t(i), nullptr);
        sorted.clear();
        for (int i = 0; i < order.GetCount(); ++i)
            sorted.push_back(members[size_t(order.GetValueAt(i))]);
        members.swap(sorted);
        // Closes the current group. A group of one is neither copied nor removed, so a hit without
        // a neighbour stays in the segment unchanged.
        const auto flush = [&]() {
            if (group.size() >= 2) {
                BuildMergedHit(*this, group, hit);
                merged.Insert(tick, &hit, false);
                for (const Member& member : group)
                    removed.push_back(member.index);
            }
            group.clear();
        };
        bool hasSpecial = false;
        for (const Member& member : members) {
            if (!group.empty()) {
                const Member& previous = group.back();
                // A group ends at a new duration, at a tone that is not exactly one higher, or at
                // a second special hit, since the merged hit can take over the kind of only one.
                // Tones 0, 1 and 3 become one hit on 0 to 1 and leave 3 alone; a repeated tone
                // also starts a new group.
                if (member.duration != previous.duration || int64_t(member.tone) != int64_t(previous.tone) + 1 ||
                    (!member.plain && hasSpecial)) {
                    flush();
                    hasSpecial = false;
                }
            }
            group.push_back(member);
            hasSpecial = hasSpecial || !member.plain;
        }
        // The last group has no following member to close it, and groups must not run on into the
        // next tick.
        flush();
        b = std::max(end, b + 1);
    }
    // Groups follow tone order, not segment order, so the indices need sorting. Removing from the
    // highest down keeps the lower ones valid.
    std::sort(removed.begin(), removed.end());
    for (size_t n = removed.size(); n-- > 0;)
        RemoveAt(removed[n]);
    // The merged hits go in last, because inserting earlier would shift the indices still to be
    // removed.
    for (int k = 0; k < merged.GetCount(); ++k)
        Insert(merged.GetTime(k), merged.GetEvent(k), false);
}
