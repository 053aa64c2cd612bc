#pragma once
#include <cstdint>
#include <functional>

class CKepEventKernel;
class CKepEventState;
class CRynMusicTrack;
class CRynSegmentArray;
class CRynTrackWriter;
struct RynRenderRequest;

// Steps shared by the renders of the note tracks.

// The span lies inside 0 <= start < end <= the array's total length.
bool RynSpanIsInside(const RynRenderRequest& request, const CRynSegmentArray& array);

// Walks the sounding segments of the cells (from cell 0, or from the cell holding start
// with the request's from-start-cell flag), repeating a segment shorter than its cell,
// (at most kRynMaxCellEvents events a cell) and hands each event that still sounds in the
// span to the visitor with its absolute tick, the event before it in its segment (or null) and the segment's resolution. The
// walk ends at the first event at or after the span's end.
using RynEventVisitor =
    std::function<void(int32_t tick, const CKepEventKernel& event, const CKepEventKernel* previous, int32_t resolution)>;
void RynWalkSounding(const CRynSegmentArray& array, const RynRenderRequest& request, const RynEventVisitor& visit);

// The automatic pedal: held through each harmony and lifted one tick before the next change.
void RynAddAutoPedal(CRynTrackWriter& out, const RynRenderRequest& request);

// The pedal actions of a Sustain value 0-5 for an event at tick a lasting d ticks.
void RynAddSustainPedal(CRynTrackWriter& out, int32_t a, int32_t d, int32_t sustain);

// The part state's value of a 16-bit setting, 0 when absent.
uint16_t RynGetStateWord(const CKepEventState* state, uint32_t kind);

// Durations and timings read from cells are held to these before any tick arithmetic, so
// that no stored value can overflow a tick (a 999-bar section stays below 2^30 ticks).
inline constexpr int32_t kRynMaxRenderLength = 1 << 28;
inline constexpr int32_t kRynMaxTiming = 1 << 20;
int32_t RynRenderLength(int32_t duration);
int32_t RynRenderTiming(int32_t timing);
// A depth read from a cell as a percentage for the shape builders (velocity scale 0-127).
int32_t RynRenderDepth(int32_t depth);
// The points of a bend curve that its data bytes really hold (two bytes a point).
int RynBendPointCount(const CKepEventKernel& event, int32_t precision);

// Steps of controller curves of an event lasting d ticks (at most kRynMaxCurveSteps).
inline constexpr int32_t kRynMaxCurveSteps = 4096;
int32_t RynCurveSteps(int32_t duration, int32_t step);
// Strokes of a roll: duration / timing (1 without a timing), none starting at or after end.
int32_t RynRollCount(int32_t tick, int32_t duration, int32_t timing, int32_t end);
// No roll plays more strokes than this: a longer one spaces them wider and still fills its note.
inline constexpr int32_t kRynMaxRollStrokes = 4096;
// Ticks from one stroke of a roll to the next: its timing, widened to keep within
// kRynMaxRollStrokes; the whole duration for a roll without a timing.
int32_t RynRollStride(int32_t duration, int32_t timing);
// A segment shorter than its cell repeats only until the cell has given this many events
// (its first pass always whole), so that a tiny segment in a long cell cannot stall a render.
inline constexpr int32_t kRynMaxCellEvents = 1 << 18;

// The state in force at the span's start, collected from the track, joins the part
// state, which becomes the track's initial state.
void RynFinishInitialState(CRynMusicTrack& track, CKepEventState& state, int32_t start);
