/*
 * Sets up notation tests and turns their result into text. A test derives from FaultFreeTest,
 * fills a control array with SetBars and a music track with SetNotes, and compares Dump's string
 * for one staff with the string it expects. ValueName supplies the note value names inside that
 * string.
 */
#pragma once
// Builders for the notation tests: bars of a meter, compiled note tracks, and a readable
// dump of a staff's items.
#include "AssertCapture.h"
#include "framework/foundation/KepEventKernel.h"
#include "music/basics/MusicTime.h"
#include "music/events/RynTimeSigArray.h"
#include "music/events/SegmentEventKinds.h"
#include "music/notation/RynStaffEvent.h"
#include "music/notation/RynStaffTrack.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "music/events/RynControlSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/tracks/RynControlArray.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace stafftest {

inline constexpr int32_t kRes = 144;

// Fails a test in which any internal check fired.
class FaultFreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A static's initializer runs once per process, so the event kinds are registered by the
        // first test and not again by later ones.
        static const bool registered = (RegisterSegmentEventKindsOnce(), true);
        (void)registered;
    }
    // The front fault is read only when the check fails, when the list has an entry. A derived
    // fixture with its own TearDown has to call this one, or faults go unnoticed.
    void TearDown() override { EXPECT_TRUE(m_faults.Empty()) << m_faults.Faults().front(); }
    AssertCapture m_faults;
};

// Each entry stands for one bar, so a meter lasting three bars is listed three times.
inline void SetBars(CRynControlArray& bars, const std::vector<uint16_t>& meters, int32_t resolution = kRes)
{
    CRynTimeSigArray timeline;
    timeline.Reset(resolution);
    for (uint16_t meter : meters) timeline.AppendBars(meter, 1);
    bars.SetTimeSigs(timeline);
}

struct NoteSpec {
    int32_t tick;
    int32_t length;
    int pitch;
    int velocity = 100;
};

// Replaces the track's notes, so a second call does not add to the first. In the event, slot 0
// holds the length, slot 1 the pitch and slot 2 the velocity; the last two are cut to a byte.
inline void SetNotes(CRynMusicTrack& track, const std::vector<NoteSpec>& notes)
{
    track.RemoveAll();
    for (const NoteSpec& n : notes) {
        CKepEventKernel note;
        note.SetType(RYN_MUSIC_NOTE);
        note.SetInt(0, n.length);
        note.SetByte(1, uint8_t(n.pitch));
        note.SetByte(2, uint8_t(n.velocity));
        track.Insert(n.tick, &note, false);
    }
}

// The code is a fraction of a quarter note, with the numerator in the high 16 bits and the
// denominator in the low ones. 0x30002 is 3/2 quarters, a dotted quarter "4."; 0x20003 is 2/3, a
// quarter triplet "4t". A code outside the table prints in decimal, so 0x50001 gives "#327681".
inline std::string ValueName(int32_t value)
{
    static const std::map<int32_t, std::string> names = {
        {0x60001, "1."}, {0x40001, "1"}, {0x30001, "2."}, {0x20001, "2"}, {0x30002, "4."}, {0x40003, "2t"},
        {0x10001, "4"}, {0x30004, "8."}, {0x20003, "4t"}, {0x10002, "8"}, {0x30008, "16."}, {0x10003, "8t"},
        {0x10004, "16"}, {0x30010, "32."}, {0x10006, "16t"}, {0x10008, "32"}, {0x1000C, "32t"},
        {0x10010, "64"}, {0x10018, "64t"}, {0, "?"}};
    const auto it = names.find(value);
    return it != names.end() ? it->second : "#" + std::to_string(value);
}

// "tick:" then a note as "pitch@position", its accidental ("#", "b", "n", "x", "bb"), its
// value, "~" for a tie in and ">" for a tie out; a rest as "r" and its value.
inline std::string Dump(const CRynStaffTrack& track, int staff)
{
    std::string text;
    for (int i = 0; i < track.GetItemCount(staff); ++i) {
        const CKepEventKernel* item = track.GetItem(staff, i);
        if (!text.empty()) text += " ";
        text += std::to_string(track.GetItemTime(staff, i)) + ":";
        if (item->GetType() == RYN_STAFF_REST) {
            // A quarter rest at tick 144 reads "144:r4".
            text += "r" + ValueName(CRynStaffEvent::NoteValue(item));
            continue;
        }
        if (item->GetType() != RYN_STAFF_NOTE) {
            // Kinds other than rests and notes show just their text, in brackets.
            text += "[" + CRynStaffEvent::Text(item) + "]";
            continue;
        }
        if (CRynStaffEvent::Tie(item, true) != 0) text += "~";
        text += std::to_string(CRynStaffEvent::Pitch(item)) + "@" + std::to_string(CRynStaffEvent::Position(item));
        switch (CRynStaffEvent::Accidental(item)) {
        case 1: text += "#"; break;
        case 2: text += "x"; break;
        case -1: text += "b"; break;
        case -2: text += "bb"; break;
        case RYN_STAFF_NATURAL: text += "n"; break;
        default: break;
        }
        text += " " + ValueName(CRynStaffEvent::NoteValue(item));
        if (CRynStaffEvent::Tie(item, false) != 0) text += ">";
    }
    return text;
}

} // namespace stafftest
