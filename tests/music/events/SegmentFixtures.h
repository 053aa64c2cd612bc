/*
 * Builds event records and reads segments back, so that tests can state events and results as
 * plain numbers. The makers use a local CRynSegmentEvent and return the record by value, so the
 * result does not depend on that object after the call. Add, Ticks, All and TextOf work on any
 * segment class through the base.
 */
#pragma once
// Small builders for segment tests: records of the common kinds made by the facade.
#include "framework/foundation/KepEventKernel.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"

#include <string>
#include <vector>

namespace segtest {

inline CKepEventKernel Note(int32_t duration, int32_t pitch, int32_t velocity = 100) {
    CRynSegmentEvent e;
    return *e.MakeNote(duration, pitch, velocity);
}

inline CKepEventKernel Hit(int32_t duration, int32_t low, int32_t high, int32_t velocity = 100) {
    CRynSegmentEvent e;
    return *e.MakeChordHit(duration, low, high, velocity, 0, 0);
}

inline CKepEventKernel Strum(int32_t duration, int32_t timing, int32_t low, int32_t high) {
    CRynSegmentEvent e;
    return *e.MakeStrumChord(duration, timing, low, high, 100, 0, 0);
}

inline CKepEventKernel Beat(int32_t duration, int32_t drum, int32_t velocity = 100) {
    CRynSegmentEvent e;
    return *e.MakeDrumBeat(duration, drum, velocity);
}

inline CKepEventKernel Text(int32_t duration, const std::string& text) {
    CRynSegmentEvent e;
    return *e.MakeText(duration, text);
}

// The result of Insert is dropped, so a refused event shows only in the event count or a captured
// assert.
inline void Add(CRynSegment& segment, int32_t tick, const CKepEventKernel& record) {
    segment.Insert(tick, &record, false);
}

inline std::vector<int32_t> Ticks(const CRynSegment& segment) {
    std::vector<int32_t> ticks;
    for (int i = 0; i < segment.GetCount(); ++i)
        ticks.push_back(segment.GetTime(i));
    return ticks;
}

// Lists the indices at the moment of the call; after an insert or removal the list has to be made
// again.
inline std::vector<int> All(const CRynSegment& segment) {
    std::vector<int> indices;
    for (int i = 0; i < segment.GetCount(); ++i)
        indices.push_back(i);
    return indices;
}

inline std::string TextOf(const CRynSegment& segment) {
    std::string text;
    segment.ToText(text);
    return text;
}

}  // namespace segtest
