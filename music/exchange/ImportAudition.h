#pragma once
#include "music/exchange/MidiImportOptions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CKepMidiStream;

// What the source tracks page of Import Midi plays, and how its position slider seeks. The
// page only routes buttons, timers and slider actions here.

// The play buttons of the source tracks page.
inline constexpr int kAuditionAll = 11514;
inline constexpr int kAuditionChecked = 11404;
inline constexpr int kAuditionHighlighted = 11405;

// The slider's range: positions 0-2000 over the file's length.
inline constexpr int32_t kAuditionSliderRange = 2000;

// The sources a play button plays (indexes in list order) and the tick it starts from:
// all sources from tick 0; or the checked (highlighted) ones with every common part, from
// one tick before their first note. No index when the rows hold no note.
struct AuditionChoice {
    std::vector<size_t> sources;
    int32_t startTick = 0;
};
AuditionChoice ChooseAuditionSources(const std::vector<std::unique_ptr<MidiImportSource>>& sources, int button,
                                     const std::vector<bool>& checked, const std::vector<bool>& highlighted);

// The stream of a choice: the controller set-up of its channels (volume and expression full,
// no master volume), then its sources from the start tick, at 120 beats per minute and full
// master volume; the file's tempo events set the pace.
void BuildAuditionStream(CKepMidiStream& stream, const std::vector<std::unique_ptr<MidiImportSource>>& sources,
                         const AuditionChoice& choice, int32_t division, uint16_t reverb);

// Whether a play button has a note to play: all rows, the checked or the highlighted rows.
bool AuditionHasNotes(const std::vector<std::unique_ptr<MidiImportSource>>& sources, int button,
                      const std::vector<bool>& checked, const std::vector<bool>& highlighted);

// Slider actions, in the order of a horizontal scroll bar's codes.
enum class AuditionScroll { LineLeft, LineRight, PageLeft, PageRight, Track, Home, End, ThumbPosition, EndScroll };

// Where a slider action moves the playback (milliseconds), or KEP_NONE when it moves nothing:
// steps of one and ten seconds, never below 0 nor past five seconds before the end; the end
// key and a final thumb position move nothing.
int32_t AuditionSeekTarget(AuditionScroll action, int32_t currentMs, int32_t totalMs, int32_t sliderPos);

// The position heard (milliseconds): the playback's start plus the time it has played, less
// the output's latency, never back before the start.
int32_t AuditionHeardMs(int32_t startMs, int32_t playedMs, int32_t latencyMs);

// The slider position of a time: ms * 2000 / total, rounded; 0 for an empty file.
int32_t AuditionSliderPos(int32_t ms, int32_t totalMs);

// The position text "%d|M|%02d|S|%02d" filled with minutes, seconds and hundredths.
std::string AuditionPositionText(const std::string& format, int32_t ms);
