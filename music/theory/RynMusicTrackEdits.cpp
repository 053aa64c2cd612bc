// Whole-track operations of a compiled track: initial states, cropping, transposing,
// statistics, state captures and texts.
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventState.h"
#include "framework/foundation/KepMidiMap.h"
#include "music/basics/MusicTime.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "platform/core/MulDiv.h"

#include <algorithm>
#include <unordered_map>

namespace {
constexpr uint16_t kFileId = 2057;

bool IsNote(const CKepEventKernel& event) {
    CVrxTraceScope trace(kFileId, 10);
    return event.GetType() == RYN_MUSIC_NOTE;
}

// The end is computed in 64 bits, since the tick plus the length (int 0 of the note) can pass the
// int32 range.
int64_t NoteEnd(int32_t tick, const CKepEventKernel& note) {
    CVrxTraceScope trace(kFileId, 11);
    return int64_t(tick) + note.GetInt(0);
}

// Appends the chosen event of each kind to the state in the order of the kind list.
void FillState(CKepEventState& state, const std::vector<uint32_t>& kinds,
               const std::unordered_map<uint32_t, const CKepEventKernel*>& chosen) {
    CVrxTraceScope trace(kFileId, 12);
    for (uint32_t kind : kinds) {
        const auto it = chosen.find(kind);
        if (it != chosen.end())
            state.SetEvent(it->second);
    }
}

// The result refers to the caller's list or to the fallback, so the fallback must live as long as
// the result is used. The default list leaves notes out.
const std::vector<uint32_t>& KindsOrDefault(const std::vector<uint32_t>* kinds, std::vector<uint32_t>& fallback) {
    CVrxTraceScope trace(kFileId, 13);
    if (kinds != nullptr)
        return *kinds;
    RynListMusicEventTypes(&fallback, false);
    return fallback;
}
}  // namespace

// The order matters, because a state is played in order: the note and controller resets come first
// so that they cannot undo the values set after them. Volume and expression start at 16383, the
// 14-bit maximum, balance and pan at 8192, its middle.
void RynSetDefaultControllerState(CKepEventState& state) {
    CVrxTraceScope trace(kFileId, 1);
    state.RemoveAll();
    CKepEventKernel e;
    const auto add = [&](uint32_t kind, int32_t value) {
        e.SetType(kind);
        if (KepEventParamCount(kind) > 0)
            e.SetLong(0, value);
        state.SetEvent(&e);
    };
    add(RYN_MUSIC_ALL_NOTE_OFF, 0);
    add(RYN_MUSIC_ALL_CTLR_OFF, 0);
    e.SetType(RYN_MUSIC_BEND_LIMITS);
    e.SetByte(0, 2);
    e.SetByte(1, 0);
    state.SetEvent(&e);
    add(RYN_MUSIC_PITCH_BEND, 0);
    add(RYN_MUSIC_VOICE_BANK, 0);
    add(RYN_MUSIC_PORTAMENTO, 0);
    add(RYN_MUSIC_SOSTENUTO, 0);
    add(RYN_MUSIC_SOFT_PEDAL, 0);
    add(RYN_MUSIC_VOICE, 0);
    add(RYN_MUSIC_CHAN_PRESSURE, 0);
    add(RYN_MUSIC_MOD_WHEEL, 0);
    add(RYN_MUSIC_CHORUS, 0);
    add(RYN_MUSIC_REVERB, 0);
    add(RYN_MUSIC_SUSTAIN, 0);
    add(RYN_MUSIC_EXPRESSION, 16383);
    add(RYN_MUSIC_CHAN_VOLUME, 16383);
    add(RYN_MUSIC_BALANCE, 8192);
    add(RYN_MUSIC_PAN, 8192);
}

void CRynMusicTrack::InsertState(int32_t tick, const CKepEventState* state) {
    CVrxTraceScope trace(kFileId, 2);
    if (state == nullptr)
        state = m_initialState.get();
    if (state == nullptr)
        return;
    // Each insert goes ahead of what is already at the tick, so walking backwards keeps the
    // state's order: C, B, A inserted in turn leave A, B, C.
    for (int i = state->GetCount() - 1; i >= 0; --i)
        Insert(tick, state->GetAt(i), true);
}

void CRynMusicTrack::InsertResetState(int32_t tick) {
    CVrxTraceScope trace(kFileId, 14);
    CKepEventKernel e;
    e.SetType(RYN_MUSIC_SUSTAIN);
    e.SetByte(0, 0);
    Insert(tick, &e, false);
    e.SetType(RYN_MUSIC_ALL_CTLR_OFF);
    Insert(tick, &e, false);
}

void CRynMusicTrack::Clear(bool keepState) {
    CVrxTraceScope trace(kFileId, 15);
    RemoveAll();
    if (!keepState)
        m_initialState.reset();
}

// A negative start searches from the first event, and KEP_NONE means no match. With knownOnly, a
// meter that FindTimeSig does not find is passed over and the search goes on.
int CRynMusicTrack::FindValidTimeSig(int start, bool knownOnly) const {
    CVrxTraceScope trace(kFileId, 16);
    for (int i = std::max(0, start); i < GetCount(); ++i) {
        if (GetTypeAt(i) != RYN_MUSIC_TIME_SIG)
            continue;
        if (!knownOnly || FindTimeSig(GetEvent(i)->GetWord(0)) != KEP_NONE)
            return i;
    }
    return KEP_NONE;
}

// The start edge comes first, so a piece cut there can be cut again at the end: in mode 1, a note
// at tick 100 with length 300, cropped to 200..350, becomes a piece at 200 with length 200, then
// 150. Events other than notes before the start go in every mode, so controller values needed
// later must be captured beforehand.
void CRynMusicTrack::Crop(int32_t start, int32_t end, int mode) {
    CVrxTraceScope trace(kFileId, 3);
    if (start != KEP_NONE) {
        std::vector<CKepEventKernel> cut;
        int i = 0;
        while (i < GetCount() && GetTime(i) < start) {
            const CKepEventKernel& event = *GetEvent(i);
            if (IsNote(event) && NoteEnd(GetTime(i), event) > start) {
                if (mode == 1) {
                    CKepEventKernel piece = event;
                    piece.SetInt(0, int32_t(NoteEnd(GetTime(i), event) - start));
                    cut.push_back(piece);
                } else if (mode == 2) {
                    ++i;
                    continue;
                }
            }
            // The index stays, as the next event moves into the freed place.
            RemoveAt(i);
        }
        for (const CKepEventKernel& piece : cut)
            Insert(start, &piece, false);
    }
    if (end != KEP_NONE) {
        RemoveRange(end, KEP_NONE);
        // The events left begin before the end, so a cut length is at least 1. Going backwards
        // keeps the indices still to be visited valid after a removal. A note that stops exactly
        // at the end is left whole.
        for (int i = GetCount() - 1; i >= 0; --i) {
            CKepEventKernel& event = *GetEvent(i);
            if (!IsNote(event) || NoteEnd(GetTime(i), event) <= end)
                continue;
            if (mode == 0)
                RemoveAt(i);
            else if (mode == 1)
                event.SetInt(0, end - GetTime(i));
        }
    }
}

int CRynMusicTrack::Transpose(int32_t semitones) {
    CVrxTraceScope trace(kFileId, 4);
    if (semitones < -12 || semitones > 12)
        return 0;
    int count = 0;
    for (int i = 0; i < GetCount(); ++i) {
        CKepEventKernel& event = *GetEvent(i);
        int index = 0;
        if (event.GetType() == RYN_MUSIC_NOTE)
            index = 1;
        else if (event.GetType() != RYN_MUSIC_KEY_PRESSURE)
            continue;
        // One octave is enough for pitches 0..127, because the shift is at most 12: 120 + 10 = 130
        // becomes 118, and 3 - 5 = -2 becomes 10.
        int pitch = event.GetByte(index) + semitones;
        if (pitch < 0)
            pitch += 12;
        else if (pitch > 127)
            pitch -= 12;
        event.SetByte(index, uint8_t(pitch));
        ++count;
    }
    return count;
}

// Every event lands in exactly one of others, skipped and counted, so the three add up to
// GetCount. With nothing counted, lowest and highest stay at 128, one above the top pitch.
void CRynMusicTrack::GetNoteStats(RynNoteStats& stats, CKepMidiMap& pitches, int32_t minimumLength,
                                  bool skipQuiet) const {
    CVrxTraceScope trace(kFileId, 5);
    stats = RynNoteStats{};
    pitches.Fill(0);
    for (int i = 0; i < GetCount(); ++i) {
        const CKepEventKernel& event = *GetEvent(i);
        if (!IsNote(event)) {
            ++stats.others;
            continue;
        }
        const int32_t length = event.GetInt(0);
        const uint8_t pitch = event.GetByte(1);
        // KEP_NONE turns the length test off. The pitch bound also keeps the index into the map
        // within 0..127.
        if ((minimumLength != KEP_NONE && length < minimumLength) || (skipQuiet && event.GetByte(2) < 2) ||
            pitch > 127) {
            ++stats.skipped;
            continue;
        }
        ++stats.counted;
        // The tally of a pitch stops at 255 instead of wrapping to 0.
        pitches.SetAt(pitch, uint8_t(std::min(255, pitches.GetAt(pitch) + 1)));
        if (stats.lowest == 128 || pitch < stats.lowest)
            stats.lowest = pitch;
        // The starting 128 needs its own test, since no counted pitch exceeds it.
        if (stats.highest == 128 || pitch > stats.highest)
            stats.highest = pitch;
    }
}

// A null map entry marks a wanted kind not met yet, so later events of a kind already found are
// ignored. The entries point at this track's own events, so the track must not change until
// FillState is done.
void CRynMusicTrack::CaptureFirstState(CKepEventState* state, const std::vector<uint32_t>* kinds) const {
    CVrxTraceScope trace(kFileId, 7);
    if (state == nullptr) {
        AssertFail(300);
        return;
    }
    state->RemoveAll();
    std::vector<uint32_t> fallback;
    const auto& list = KindsOrDefault(kinds, fallback);
    std::unordered_map<uint32_t, const CKepEventKernel*> chosen;
    for (uint32_t kind : list)
        chosen.emplace(kind, nullptr);
    for (int i = 0; i < GetCount(); ++i) {
        const auto it = chosen.find(GetTypeAt(i));
        if (it != chosen.end() && it->second == nullptr)
            it->second = GetEvent(i);
    }
    // FillState passes on whatever the map holds, so kinds without an event have to leave it
    // first.
    std::erase_if(chosen, [](const auto& entry) { return entry.second == nullptr; });
    FillState(*state, list, chosen);
}

void CRynMusicTrack::CaptureMaxState(CKepEventState* state, const std::vector<uint32_t>* kinds) const {
    CVrxTraceScope trace(kFileId, 8);
    if (state == nullptr) {
        AssertFail(334);
        return;
    }
    state->RemoveAll();
    std::vector<uint32_t> fallback;
    const auto& list = KindsOrDefault(kinds, fallback);
    std::unordered_map<uint32_t, const CKepEventKernel*> chosen;
    for (uint32_t kind : list)
        chosen.emplace(kind, nullptr);
    for (int i = 0; i < GetCount(); ++i) {
        const auto it = chosen.find(GetTypeAt(i));
        if (it == chosen.end())
            continue;
        const CKepEventKernel* event = GetEvent(i);
        // Values compare as unsigned 16-bit numbers, and a kind without values counts as 0. Only a
        // greater value replaces the choice, so among equals the earliest event stays.
        const auto first = [](const CKepEventKernel* e) {
            return KepEventValueCount(e->GetType()) > 0 ? uint16_t(e->GetLong(0)) : uint16_t(0);
        };
        if (it->second == nullptr || first(event) > first(it->second))
            it->second = event;
    }
    std::erase_if(chosen, [](const auto& entry) { return entry.second == nullptr; });
    FillState(*state, list, chosen);
}

void CRynMusicTrack::CaptureStateAt(CKepEventState* state, int32_t tick, const std::vector<uint32_t>* kinds) const {
    CVrxTraceScope trace(kFileId, 9);
    if (state == nullptr) {
        AssertFail(380);
        return;
    }
    state->RemoveAll();
    std::vector<uint32_t> fallback;
    const auto& list = KindsOrDefault(kinds, fallback);
    std::unordered_map<uint32_t, const CKepEventKernel*> chosen;
    for (uint32_t kind : list)
        chosen.emplace(kind, nullptr);
    // One backward pass from the tick: the first event met of each kind is its last.
    size_t missing = chosen.size();
    // With events at 0, 480, 480 and 960 and tick 480, FindTime(481) is 3 and the loop begins at
    // index 2, the later of the two at 480. INT32_MAX is passed unchanged because adding 1 would
    // overflow. The loop stops early once each wanted kind has its event.
    for (int i = FindTime(tick == INT32_MAX ? tick : tick + 1) - 1; i >= 0 && missing > 0; --i) {
        const auto it = chosen.find(GetTypeAt(i));
        if (it != chosen.end() && it->second == nullptr) {
            it->second = GetEvent(i);
            --missing;
        }
    }
    std::erase_if(chosen, [](const auto& entry) { return entry.second == nullptr; });
    FillState(*state, list, chosen);
}

// Only the ends of the joined text are trimmed, so "A" and "B" give A, CR LF, B. A kind without
// data gives an empty string and removes nothing.
std::string CRynMusicTrack::CollectTexts(uint32_t kind, bool firstOnly, bool remove) {
    CVrxTraceScope trace(kFileId, 6);
    if (!KepEventHasData(kind))
        return {};
    std::string text;
    for (int i = 0; i < GetCount();) {
        if (GetTypeAt(i) != kind) {
            ++i;
            continue;
        }
        text += GetEvent(i)->GetDataString();
        text += "\r\n";
        // The text has been copied by now. After a removal the next event sits at the same index,
        // so the index advances only when the event stays.
        if (remove)
            RemoveAt(i);
        else
            ++i;
        if (firstOnly)
            break;
    }
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    const auto first = std::find_if_not(text.begin(), text.end(), isSpace);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isSpace).base();
    // For a text of blanks alone, first is the end and last the beginning, and the test avoids
    // building a string from a reversed range.
    return first < last ? std::string(first, last) : std::string();
}
