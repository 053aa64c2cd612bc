/*
 * Builds events, cells and arrays in one call each, and turns arrays back into short strings that
 * a test can compare. The event builders return copies that Cell inserts at ticks relative to its
 * own start; AddCell hands the finished cell to an array, and Shape and Events read the array
 * back. A test on the shared fixture also fails at tear-down if a fault was captured while it ran.
 */
#pragma once
// Small builders for track tests: cells of the common kinds and readable dumps of arrays.
#include "framework/foundation/KepEventKernel.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/SegmentEventValues.h"
#include "music/tracks/RynSegmentArray.h"
#include "AssertCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tracktest {

// Fails a test in which any internal check fired.
class FaultFreeTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The streamed message is evaluated only when the expectation fails, so front() is not
        // reached on an empty list.
        EXPECT_TRUE(m_faults.Empty()) << m_faults.Faults().front();
    }
    AssertCapture m_faults;
};

inline constexpr int32_t kRes = 480;
inline constexpr int32_t kBar = 1920;

inline CKepEventKernel Note(int32_t duration, int32_t pitch, int32_t velocity = 100) {
    CRynSegmentEvent e;
    // Returned by value, so the caller's event does not depend on the local builder, which is
    // destroyed here.
    return *e.MakeNote(duration, pitch, velocity);
}

// low and high are indexes of chord tones, not pitches: Hit(480, 0, 2) on the chord 60 64 67 plays
// all three.
inline CKepEventKernel Hit(int32_t duration, int32_t low, int32_t high, int32_t velocity = 100) {
    CRynSegmentEvent e;
    return *e.MakeChordHit(duration, low, high, velocity, 0, 0);
}

inline CKepEventKernel Chord(uint32_t pattern) {
    CRynSegmentEvent e;
    return *e.MakeChord(int32_t(pattern), int32_t(pattern & 0xF), 128, nullptr);
}

inline CKepEventKernel Scale(uint32_t pattern) {
    CRynSegmentEvent e;
    return *e.MakeScale(int32_t(pattern), int32_t(pattern & 0xF));
}

// A cell of the array's kind: length, fill mode and (tick, event) pairs.
inline std::unique_ptr<CRynSegment> Cell(const CRynSegmentArray& array, int32_t length, uint16_t mode = 0,
                                         const std::vector<std::pair<int32_t, CKepEventKernel>>& events = {}) {
    auto cell = array.CreateSegment();
    cell->SetLength(length, kRes);
    cell->SetFillMode(mode);
    for (const auto& [tick, event] : events)
        cell->Insert(tick, &event, false);
    return cell;
}

inline void AddCell(CRynSegmentArray& array, int32_t length, uint16_t mode = 0,
                    const std::vector<std::pair<int32_t, CKepEventKernel>>& events = {}) {
    array.Add(*Cell(array, length, mode, events));
}

// Cell lengths and fill modes, e.g. "1920:0 3840:1".
inline std::string Shape(const CRynSegmentArray& array) {
    std::string text;
    for (int i = 0; i < array.GetCount(); ++i) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(array.GetLength(i)) + ':' + std::to_string(array.GetAt(i)->GetFillMode());
    }
    return text;
}

// Every event as "absolute tick/pitch" (or the pattern of a harmony event).
inline std::vector<std::string> Events(const CRynSegmentArray& array) {
    std::vector<std::string> events;
    for (int i = 0; i < array.GetCount(); ++i) {
        const CRynSegment& cell = *array.GetAt(i);
        for (int k = 0; k < cell.GetCount(); ++k) {
            const CKepEventKernel& e = *cell.GetEvent(k);
            const int32_t value = RynKindHas(e.GetType(), RYN_ATTR_PITCH) ? RynGetValue(e, RYN_ATTR_PITCH)
                                                                          : e.GetLong(0);
            // Event times are relative to their cell, so an event at 480 in a cell that starts at
            // 1920 is listed as 2400.
            events.push_back(std::to_string(array.GetStart(i) + cell.GetTime(k)) + '/' + std::to_string(value));
        }
    }
    return events;
}

}  // namespace tracktest
