// Filling melody, drum and lyric tracks from imported music events.
#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "music/basics/MusicTime.h"
#include "music/events/RynLyricSegment.h"
#include "music/events/RynMelodySegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/theory/RynDrumKitIndex.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "music/tracks/RynDrumArray.h"
#include "music/tracks/RynLyricArray.h"
#include "music/tracks/RynMelodyArray.h"

#include <algorithm>
#include <utility>

namespace {
constexpr uint16_t kFileId = 2349;

// Raises the count even without a sink, so the number a Reset returns does not depend on whether
// the caller wants the leftover events listed.
void NotTaken(int& count, CKepEventArray* sink, int32_t tick, const CKepEventKernel& event) {
    CVrxTraceScope trace(kFileId, 4);
    ++count;
    if (sink != nullptr)
        sink->Insert(tick, &event, false);
}

// A text of nothing but blanks, tabs and line ends gives an empty string, which the lyric Reset
// takes as no lyric.
std::string Trim(std::string_view text) {
    CVrxTraceScope trace(kFileId, 5);
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t first = 0;
    size_t last = text.size();
    while (first < last && isSpace(text[first]))
        ++first;
    while (last > first && isSpace(text[last - 1]))
        --last;
    return std::string(text.substr(first, last - first));
}
}  // namespace

// One pass puts the notes into cell 0 and tracks their pitch range for the setting; null events
// count as an empty list. The result is the number of events that are neither placed notes nor one
// of the three controller kinds.
int CRynMelodyArray::Reset(CKepEventKernel* setting, const CKepEventArray* events, int32_t resolution, int32_t length,
                           bool controllers, CKepEventArray* sink) {
    CVrxTraceScope trace(kFileId, 1);
    CRynSegmentArray::Reset(nullptr, nullptr, resolution, length, false, nullptr);
    int notTaken = 0;
    // Both start outside 0 to 127, so the first note sets both ends; highest still at -1 after the
    // loop means that no note came.
    int lowest = 128;
    int highest = -1;
    CRynSegment& cell = *GetAt(0);
    CRynSegmentEvent builder;
    for (int i = 0; events != nullptr && i < events->GetCount(); ++i) {
        const CKepEventKernel& event = *events->GetEvent(i);
        const int32_t tick = events->GetTime(i);
        const uint32_t kind = event.GetType();
        // Controllers are passed over without a count or a sink entry; when the controllers flag
        // is set, ApplyControllers gets them from the full event list after the loop.
        if (kind == RYN_MUSIC_MOD_WHEEL || kind == RYN_MUSIC_SUSTAIN || kind == RYN_MUSIC_PITCH_BEND)
            continue;
        if (kind == RYN_MUSIC_NOTE && event.GetByte(1) < 128) {
            const int pitch = event.GetByte(1);
            cell.Insert(tick, builder.MakeNote(std::max(1, event.GetInt(0)), pitch, event.GetByte(2)), false);
            lowest = std::min(lowest, pitch);
            highest = std::max(highest, pitch);
            continue;
        }
        NotTaken(notTaken, sink, tick, event);
    }
    // Notes 60, 55 and 64 give the range 55 to 64; with no note it is 48 to 72.
    if (setting != nullptr)
        *setting = highest < 0 ? *builder.MakeNoteRange(48, 72) : *builder.MakeNoteRange(lowest, highest);
    if (controllers && events != nullptr) {
        CRynMusicTrack recording;
        recording.Copy(*events, true);
        if (auto* melody = GetMelodySegment(0))
            melody->ApplyControllers(recording);
    }
    return notTaken;
}

// Works like the melody Reset, but gathers the set of drums hit instead of a pitch range, and
// controller events count as not taken.
int CRynDrumArray::Reset(CKepEventKernel* setting, const CKepEventArray* events, int32_t resolution, int32_t length,
                         bool, CKepEventArray* sink) {
    CVrxTraceScope trace(kFileId, 2);
    CRynSegmentArray::Reset(nullptr, nullptr, resolution, length, false, nullptr);
    int notTaken = 0;
    CRynDrumKitIndex kit;
    CRynSegment& cell = *GetAt(0);
    CRynSegmentEvent builder;
    for (int i = 0; events != nullptr && i < events->GetCount(); ++i) {
        const CKepEventKernel& event = *events->GetEvent(i);
        const int32_t tick = events->GetTime(i);
        if (event.GetType() == RYN_MUSIC_NOTE && event.GetByte(1) < 128) {
            const uint8_t drum = event.GetByte(1);
            // A hit written as a note-on and note-off at one tick still sounds.
            cell.Insert(tick, builder.MakeDrumBeat(std::max(1, event.GetInt(0)), drum, event.GetByte(2)), false);
            // A drum joins the kit at its first hit only: hits on 36, 38 and 36 call Add for 36
            // and 38 once each.
            if (kit.GetRow(drum) == KEP_NONE)
                kit.Add(drum);
            continue;
        }
        NotTaken(notTaken, sink, tick, event);
    }
    if (setting != nullptr)
        *setting = *builder.MakeDrumKit(kit.GetCount(), kit.GetPitches().data());
    return notTaken;
}

// Walks the lyrics with one lyric of lookahead, since the start of the next one limits the length
// of the current one. Each lyric is then split into words that share its length by their letters.
int CRynLyricArray::Reset(CKepEventKernel* setting, const CKepEventArray* events, int32_t resolution, int32_t length,
                          bool, CKepEventArray* sink) {
    CVrxTraceScope trace(kFileId, 3);
    CRynSegmentArray::Reset(nullptr, nullptr, resolution, length, false, nullptr);
    CRynSegmentEvent builder;
    const CKepEventKernel layout = *builder.MakeLyricLayout(7, RynGetLyricStep(0), 1, 15);
    if (setting != nullptr)
        *setting = layout;
    // The width is a divisor further down, so it is kept at 1 or more.
    const int32_t width = std::max(1, layout.GetLong(0));
    const int32_t minimum = ScaleByFraction(layout.GetLong(1), resolution);
    CRynSegment& cell = *GetAt(0);
    int notTaken = 0;
    const int count = events != nullptr ? events->GetCount() : 0;
    const auto isLyric = [&](int i) { return events->GetEvent(i)->GetType() == RYN_MUSIC_LYRIC; };
    int i = 0;
    // The current lyric: its text, tick and record index.
    std::string text;
    int32_t tick = 0;
    int current = -1;
    // The last lyric becomes current once every event is passed; it is still placed.
    while (i < count || current >= 0) {
        // Entered only until the first lyric with a text is found; the loop test then guarantees i
        // < count, so event i exists.
        if (current < 0) {
            if (isLyric(i)) {
                text = Trim(events->GetEvent(i)->GetDataString());
                tick = events->GetTime(i);
                current = i;
            }
            if (current < 0 || text.empty()) {
                NotTaken(notTaken, sink, events->GetTime(i), *events->GetEvent(i));
                current = -1;
                ++i;
                continue;
            }
            ++i;
        }
        // The next lyric with a text; everything on the way is handed to the sink.
        int next = i;
        std::string nextText;
        for (; next < count; ++next) {
            if (isLyric(next)) {
                nextText = Trim(events->GetEvent(next)->GetDataString());
                if (!nextText.empty())
                    break;
            }
            NotTaken(notTaken, sink, events->GetTime(next), *events->GetEvent(next));
        }
        const bool hasNext = next < count;
        // The length follows the untrimmed data size: 8 bytes at width 4 and resolution 480 give
        // 960 ticks, cut to the distance to the next lyric if that is shorter.
        int64_t w = MulDiv(events->GetEvent(current)->GetDataSize(), resolution, width);
        if (hasNext)
            w = std::min<int64_t>(w, int64_t(events->GetTime(next)) - tick);
        if (hasNext && w < minimum) {
            // No room before the next lyric: it is dropped, and listed with the other events not taken.
            NotTaken(notTaken, sink, tick, *events->GetEvent(current));
        } else {
            std::vector<std::string> pieces;
            VrxSplitText(pieces, text, " ");
            // Each word with the blanks that follow it: blanks in a row part two words once, and
            // the empty pieces between them are blanks of the word before, not syllables.
            std::vector<std::pair<std::string, int64_t>> words;
            for (std::string& piece : pieces) {
                if (piece.empty() && !words.empty())
                    ++words.back().second;
                else
                    words.emplace_back(std::move(piece), 1);
            }
            // Trim left no blank at the end, so the letters and blanks of all words now add up to
            // the text size in c.
            if (!words.empty())
                words.back().second = 0;
            int64_t c = int64_t(text.size());
            int64_t offset = 0;
            // Each word takes its share of what is left, so rounding does not pile up. For "la  di
            // da" over 900 ticks, c is 9 and the words weigh 4, 3 and 2: 900*4/9 is 400, 500*3/5
            // is 300 and 200*2/2 is 200, at offsets 0, 400 and 700.
            for (auto& [word, blanks] : words) {
                // The letters cut off also leave c, so that the shares still use up the whole
                // length.
                if (word.size() > 16) {
                    c -= int64_t(word.size()) - 16;
                    word.resize(16);
                }
                const int64_t letters = int64_t(word.size()) + blanks;
                const int64_t g = c > 0 ? MulDiv(int32_t(w), int32_t(letters), int32_t(c)) : 0;
                // The test against 0 matters when minimum is 0: a word without any length is not
                // placed.
                if (g >= minimum && g > 0) {
                    cell.Insert(int32_t(tick + offset), builder.MakeText(int32_t(g), word), false);
                    offset += g;
                    w -= g;
                    c -= letters;
                }
            }
        }
        // The search above has already handed on every event after the last lyric, and there is no
        // event at next to read.
        if (!hasNext)
            break;
        text = nextText;
        tick = events->GetTime(next);
        current = next;
        // Event next is now the current lyric, so the scan resumes behind it and no event is
        // reported twice.
        i = next + 1;
    }
    return notTaken;
}
