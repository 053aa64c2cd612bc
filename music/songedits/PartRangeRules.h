#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What the part setup pages compute without windows: the note range of a melody part, the
// continuity levels of a chord part's voicing, and the drum kits an instrument definition
// offers.

// The pages a part of a kind gets on the part setup sheet.
struct RynPartPages {
    bool setup = false;   // the Controls page
    bool range = false;   // the kind's range page
    bool formulas = false; // chord or scale types
};
RynPartPages RynPartPagesOf(int kind);

// A melody range holds every used pitch and spans at least an octave. lowest / highest are the
// used pitches (128 when none). Answers whether the range had to change; the changed end is
// kept where it can be.
bool RynFitNoteRange(uint8_t& bottom, uint8_t& top, uint8_t lowest, uint8_t highest, bool bottomChanged);
// One Raise or Lower step of an end: to the next C or F (bottom) or E or B (top) inside the
// end's span. Answers the pitch unchanged when the end cannot move.
uint8_t RynStepRangePitch(uint8_t pitch, bool up, bool bottom, uint8_t lowest, uint8_t highest);
// The octave count text of a range of that many semitones, from the three formats of
// "%d+%d/12 Octaves|%d Octaves|1 Octave".
std::string RynRangeOctaveText(int semitones, const std::string& formats);

// Continuity levels 0-3 stand for 0, 33, 66 and 100 percent.
int32_t RynContinuityLevel(int32_t percent);
int32_t RynContinuityPercent(int32_t level);

// A preset kit's text: its name, then pitches, separated by ",". Pieces that do not start with a
// number from 0 to 127 are skipped, repeats taken once. False when the kit is not usable (no name
// or no pitch).
bool RynReadDrumKit(const std::string& text, std::string& name, std::vector<uint8_t>& pitches);
// The drums after a preset kit is taken: merged after the current ones without repeats, or the
// kit alone.
std::vector<uint8_t> RynTakeDrumKit(const std::vector<uint8_t>& current, const std::vector<uint8_t>& kit, bool merge);
