/*
 * Turns a play button and the row selections of an import list into something to play, and
 * converts between slider positions and playback times. ChooseAuditionSources gives indexes and a
 * start tick, which BuildAuditionStream then applies to the same source list, so that list must
 * not be reordered in between. The remaining functions keep no state and work in milliseconds, not
 * ticks.
 */
#include "music/exchange/ImportAudition.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventKernel.h"
#include "framework/foundation/KepMidiKinds.h"
#include "framework/foundation/KepMidiStream.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr uint16_t kFileId = 2249;
constexpr uint8_t kCommon = 128;
constexpr int32_t kLineMs = 1000;
constexpr int32_t kPageMs = 10000;
// Seeking stops this far before the end, so that something is still heard.
constexpr int32_t kTailMs = 5000;

bool Takes(int button, size_t i, const std::vector<bool>& checked, const std::vector<bool>& highlighted)
{
    CVrxTraceScope trace(kFileId, 65);
    if (button == kAuditionAll)
        return true;
    const std::vector<bool>& rows = button == kAuditionChecked ? checked : highlighted;
    // A row beyond the end of the flags counts as not selected.
    return i < rows.size() && rows[i];
}

int32_t FirstNote(const CKepMidiTrack& events)
{
    CVrxTraceScope trace(kFileId, 66);
    for (int e = 0; e < events.GetCount(); ++e)
        if (events.GetTypeAt(e) == KEP_MIDI_NOTE_ON)
            return events.GetTime(e);
    return KEP_NONE;
}
} // namespace

AuditionChoice ChooseAuditionSources(const std::vector<std::unique_ptr<MidiImportSource>>& sources, int button,
                                     const std::vector<bool>& checked, const std::vector<bool>& highlighted)
{
    CVrxTraceScope trace(kFileId, 20);
    AuditionChoice choice;
    if (button != kAuditionAll && button != kAuditionChecked && button != kAuditionHighlighted) {
        AssertFail(635);
        return choice;
    }
    int32_t first = KEP_NONE;
    bool chosen = false;
    for (size_t i = 0; i < sources.size(); ++i) {
        const bool common = sources[i]->channel == kCommon;
        const bool row = Takes(button, i, checked, highlighted);
        // Common sources come along even when not selected, but only selected rows go on to decide
        // the start and whether there is anything to play.
        if (!row && !common)
            continue;
        choice.sources.push_back(i);
        if (!row)
            continue;
        const int32_t note = FirstNote(sources[i]->events);
        chosen = chosen || note != KEP_NONE;
        if (note != KEP_NONE && (first == KEP_NONE || note < first))
            first = note;
    }
    // Rows without a note, or the common parts alone, give nothing to hear.
    if (!chosen) {
        // Common sources may already have been pushed, so the list is emptied to signal that
        // nothing plays.
        choice.sources.clear();
        return choice;
    }
    // A first note at tick 480 starts playback at 479; one at tick 0 stays at 0.
    if (button != kAuditionAll && first != KEP_NONE)
        choice.startTick = std::max(0, first - 1);
    return choice;
}

void BuildAuditionStream(CKepMidiStream& stream, const std::vector<std::unique_ptr<MidiImportSource>>& sources,
                         const AuditionChoice& choice, int32_t division, uint16_t reverb)
{
    CVrxTraceScope trace(kFileId, 21);
    CKepMidiTrack setup;
    std::vector<const CKepEventArray*> tracks{&setup};
    for (const size_t i : choice.sources) {
        tracks.push_back(&sources[i]->events);
        // The mask has one bit per channel, so channel 9 gives 0x0200. Common sources, marked 128,
        // have no channel of their own and get no set-up.
        if (sources[i]->channel < 16)
            setup.InsertSetup(0x4000, uint16_t(1u << sources[i]->channel), 0x3FFF, 0x3FFF, 128, false);
    }
    stream.Build(int(tracks.size()), tracks.data(), 1200, 0x3FFF, reverb, division, std::max(0, choice.startTick),
                 KEP_NONE, true, 0);
}

bool AuditionHasNotes(const std::vector<std::unique_ptr<MidiImportSource>>& sources, int button,
                      const std::vector<bool>& checked, const std::vector<bool>& highlighted)
{
    CVrxTraceScope trace(kFileId, 67);
    for (size_t i = 0; i < sources.size(); ++i)
        if (Takes(button, i, checked, highlighted) && FirstNote(sources[i]->events) != KEP_NONE)
            return true;
    return false;
}

int32_t AuditionSeekTarget(AuditionScroll action, int32_t currentMs, int32_t totalMs, int32_t sliderPos)
{
    CVrxTraceScope trace(kFileId, 68);
    // Files shorter than the tail give 0. With 60000 ms in all the limit is 55000, and a step
    // right from 57000 lands there too.
    const int32_t latest = std::max(0, totalMs - kTailMs);
    switch (action) {
    case AuditionScroll::LineLeft:
        return std::max(0, currentMs - kLineMs);
    case AuditionScroll::LineRight:
        return std::min(latest, currentMs + kLineMs);
    case AuditionScroll::PageLeft:
        return std::max(0, currentMs - kPageMs);
    case AuditionScroll::PageRight:
        return std::min(latest, currentMs + kPageMs);
    case AuditionScroll::Track:
        // MulDiv multiplies in 64 bits, so long files do not overflow. Position 500 of a 60000 ms
        // file gives 15000.
        return std::min(latest, MulDiv(sliderPos, totalMs, kAuditionSliderRange));
    case AuditionScroll::Home:
        return 0;
    default:
        return KEP_NONE;
    }
}

int32_t AuditionHeardMs(int32_t startMs, int32_t playedMs, int32_t latencyMs)
{
    CVrxTraceScope trace(kFileId, 71);
    // Until the latency has passed, the difference is negative and the start itself is reported.
    return startMs + std::max(0, playedMs - latencyMs);
}

int32_t AuditionSliderPos(int32_t ms, int32_t totalMs)
{
    CVrxTraceScope trace(kFileId, 69);
    return totalMs > 0 ? MulDiv(ms, kAuditionSliderRange, totalMs) : 0;
}

std::string AuditionPositionText(const std::string& format, int32_t ms)
{
    CVrxTraceScope trace(kFileId, 70);
    ms = std::max(0, ms);
    char text[64];
    // The format must take three ints in this order: 83450 ms gives 1, 23 and 45. Longer text is
    // cut to 63 characters.
    std::snprintf(text, sizeof text, format.c_str(), ms / 60000, ms % 60000 / 1000, ms % 1000 / 10);
    return text;
}
