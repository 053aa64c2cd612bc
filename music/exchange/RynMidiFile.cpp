/*
 * Moves a whole MIDI file between disk, memory and decoded tracks, leaving the byte work to the
 * chunk objects. Going in, Read loads the header and the announced chunks and settles the
 * division; ReadTracks then decodes the loaded chunks into the caller's tracks. Going out, Build
 * or BuildFromBlock encodes tracks into fresh chunks and Write stores them. Both directions share
 * the format, division, header and chunk list, so ReadTracks and Write need an earlier Read or
 * Build.
 */
#include "music/exchange/RynMidiFile.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepMidiKinds.h"
#include "framework/foundation/KepMidiTrack.h"
#include "music/exchange/ExchangeMessages.h"
#include "framework/foundation/KepStatusProgress.h"
#include "platform/core/MulDiv.h"
#include "platform/shell/PlatformFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr uint16_t kFileId = 2092;
constexpr int32_t kMinDivision = 24;
constexpr int32_t kMaxDivision = 62208;
constexpr int kMaxTracks = 64;
} // namespace

CRynMidiFile::CRynMidiFile()
{
    CVrxTraceScope trace(kFileId, 1);
}

CRynMidiFile::~CRynMidiFile()
{
    CVrxTraceScope trace(kFileId, 2);
    Clear();
}

// Format -1 and division 0 are the marks of an empty object that ReadTracks and Write test for.
// Pointers handed out by AddChunk are dead after this call.
void CRynMidiFile::Clear()
{
    CVrxTraceScope trace(kFileId, 3);
    m_format = -1;
    m_division = 0;
    m_header.Clear();
    m_chunks.clear();
}

int CRynMidiFile::CountTrackChunks() const
{
    CVrxTraceScope trace(kFileId, 4);
    return int(std::count_if(m_chunks.begin(), m_chunks.end(),
                             [](const auto& chunk) { return chunk->GetName() == "MTrk"; }));
}

int32_t CRynMidiFile::GetTotalSize() const
{
    CVrxTraceScope trace(kFileId, 5);
    // The header chunk takes 14 bytes: 4 of name, 4 of length and a body of 6.
    int64_t total = 14;
    const int n = std::min(CountTrackChunks(), int(m_chunks.size()));
    for (int i = 0; i < n; ++i)
        total += 8 + m_chunks[size_t(i)]->GetSize();
    // The sum runs in 64 bits and is capped here, so large chunks cannot turn the result negative.
    return int32_t(std::min<int64_t>(total, INT32_MAX));
}

// The list owns the chunk. Because it holds pointers, the returned address stays valid while
// further chunks are added.
CRynMidiFileChunk* CRynMidiFile::AddChunk()
{
    CVrxTraceScope trace(kFileId, 6);
    m_chunks.push_back(std::make_unique<CRynMidiFileChunk>());
    return m_chunks.back().get();
}

bool CRynMidiFile::Read(CPlatformFile& file, std::string& errorText)
{
    CVrxTraceScope trace(kFileId, 7);
    Clear();
    errorText.clear();
    const int64_t length = file.GetLength();
    uint64_t position = 0;
    uint16_t format = 0;
    uint16_t trackCount = 0;
    uint16_t division = 0;
    // The negative length is ruled out before the cast to unsigned. A position of 14 after the
    // read means a header body of exactly 6 bytes, so a longer header is refused.
    if (length < 0 || !file.SeekTo(0) || m_header.Read(file, position, uint64_t(length)) != 0 || position != 14
        || !m_header.GetHeader(format, trackCount, division)) {
        errorText = kTextNotMidiFile;
        return false;
    }
    // Format and division are set before the remaining checks, so a later failure leaves them and
    // the chunks read so far in place until the next Clear.
    m_format = int16_t(format);
    m_division = division;
    if (format > 2 || trackCount < 1 || (format == 0 && trackCount != 1)) {
        errorText = kTextTrackConfiguration;
        return false;
    }
    // A division too small to count a quarter note is no header a file can be read with.
    const bool timeCode = (division & 0x8000) != 0;
    if (!timeCode && division < kMinDivision) {
        errorText = kTextNotMidiFile;
        return false;
    }
    for (int i = 1; i <= trackCount; ++i) {
        // Reading moves the position on, so the chunk's start is kept for the error message.
        const uint64_t offset = position;
        const uint16_t result = AddChunk()->Read(file, position, uint64_t(length));
        if (result != 0) {
            char text[256];
            std::snprintf(text, sizeof text, kFormatChunkError, CRynMidiFileChunk::GetReadErrorText(result).c_str(),
                          i, unsigned(offset));
            errorText = text;
            return false;
        }
    }
    // This has to wait until the chunks are loaded, because the conversion looks for the first
    // tempo in them.
    if (timeCode && !ConvertTimeCodeDivision(division)) {
        errorText = kTextTimeCodeDivision;
        return false;
    }
    return true;
}

// Ticks of a time-code file count parts of a frame; at the file's first tempo a quarter
// note lasts a fixed number of them, which becomes the resolution.
bool CRynMidiFile::ConvertTimeCodeDivision(uint16_t division)
{
    CVrxTraceScope trace(kFileId, 8);
    // The high byte is the negated frame rate: 0xE7 is -25 as a signed byte, which gives 25
    // frames.
    const int frames = -int(int8_t(division >> 8));
    const int ticksPerFrame = division & 0xFF;
    double rate = 0;
    switch (frames) {
    case 24:
    case 25:
    case 30: rate = frames; break;
    case 29: rate = 30000.0 / 1001.0; break;
    default:
        // No frame rate: a plain resolution above 32767, as this writer makes them.
        if (division > kMaxDivision)
            return false;
        m_division = division;
        return true;
    }
    // 500000 microseconds per quarter note is the MIDI default, used when no track sets a tempo.
    uint32_t tempo = 500000;
    int32_t tempoTick = INT32_MAX;
    for (const auto& chunk : m_chunks) {
        if (chunk->GetName() != "MTrk")
            continue;
        CKepMidiTrack track;
        chunk->ReadTrack(track, 0, 0, false, nullptr, nullptr);
        const int index = track.FindType(KEP_MIDI_META_TEMPO, 0, true);
        // The strict comparison lets the earlier chunk win when two tracks have their first tempo
        // at the same tick.
        if (index >= 0 && index < track.GetCount() && track.GetTime(index) < tempoTick) {
            tempoTick = track.GetTime(index);
            tempo = KepGetTempo(track.GetEvent(index));
        }
    }
    // Ticks per second times seconds per quarter note. With division 0xE728 and the default tempo
    // that is 25 * 40 * 0.5 = 500 ticks. Zero ticks per frame gives 0 and fails the range check
    // below.
    const double ticks = std::round(rate * ticksPerFrame * tempo / 1e6);
    if (ticks < kMinDivision || ticks > kMaxDivision)
        return false;
    m_division = int32_t(ticks);
    return true;
}

int32_t CRynMidiFile::ReadTracks(int count, CKepMidiTrack* tracks, uint16_t preference, bool lowerOctave,
                                 const MidiNameLookup* names, CPlatformFile* map)
{
    CVrxTraceScope trace(kFileId, 9);
    if (m_format < 0 || m_chunks.empty() || m_division == 0) {
        AssertFail(422);
        return KEP_NONE;
    }
    if (count < 1 || tracks == nullptr) {
        AssertFail(423);
        return KEP_NONE;
    }
    // Mapping a long file takes a while: the status bar shows how far it is.
    if (map != nullptr) {
        KepBeginStatusProgress(kMsgMapping, int32_t(GetTotalSize()));
        m_header.DumpHeaderChunk(map);
    }
    uint32_t offset = 14;
    int k = 0;
    int32_t result = 0;
    for (const auto& chunk : m_chunks) {
        if (chunk->GetName() == "MTrk") {
            // With a map the loop runs past the caller's count, and the surplus tracks share the
            // last slot. ReadTrack empties its target first, so that slot ends up with the last
            // chunk decoded.
            const int32_t end = chunk->ReadTrack(tracks[std::min(k, count - 1)], offset, preference, lowerOctave,
                                                 names, map);
            if (end == KEP_NONE) {
                if (map == nullptr)
                    return KEP_NONE;
                // Once set, KEP_NONE sticks, while the loop goes on so that the map covers the
                // remaining chunks and the progress display is ended.
                result = KEP_NONE;
            } else if (result != KEP_NONE) {
                result = std::max(result, end);
            }
            ++k;
            if (k >= count && map == nullptr)
                break;
        } else if (map != nullptr) {
            chunk->DumpChunk(map, offset);
        }
        // Chunks of other names count as well, or the offsets shown for the tracks after them
        // would be wrong.
        offset += 8 + uint32_t(chunk->GetSize());
    }
    if (map != nullptr)
        KepEndStatusProgress();
    return result;
}

void CRynMidiFile::Build(int count, const CKepEventArray* const* tracks, int16_t format, int32_t division,
                         int32_t endTick)
{
    CVrxTraceScope trace(kFileId, 10);
    if (count < 1 || count > kMaxTracks || tracks == nullptr) {
        AssertFail(369);
        return;
    }
    if (division < kMinDivision || division > kMaxDivision) {
        AssertFail(370);
        return;
    }
    if (format != 0 && format != 1) {
        AssertFail(371);
        return;
    }
    // The argument checks come first, so a refused call leaves the previous contents untouched.
    Clear();
    m_format = format;
    m_division = division;
    if (endTick == KEP_NONE) {
        endTick = 0;
        for (int i = 0; i < count; ++i) {
            const auto* midi = dynamic_cast<const CKepMidiTrack*>(tracks[i]);
            int32_t last = 0;
            if (midi != nullptr) {
                last = midi->GetLastFileTime();
            } else {
                // Searching from the back finds the latest file event first, which relies on the
                // array being in time order.
                for (int e = tracks[i]->GetCount() - 1; e >= 0; --e) {
                    if (KepIsFileKind(tracks[i]->GetTypeAt(e))) {
                        last = tracks[i]->GetTime(e);
                        break;
                    }
                }
            }
            endTick = std::max(endTick, last);
        }
    }
    if (format == 1 || count == 1) {
        for (int i = 0; i < count; ++i)
            AddChunk()->WriteTrack(*tracks[i], endTick);
    } else {
        // Format 0 allows a single track chunk, so several tracks are merged into one before
        // encoding.
        CKepMidiTrack merged;
        merged.Merge(count, tracks);
        AddChunk()->WriteTrack(merged, endTick);
    }
    // The header comes last because its track count is the number of chunks made: 1 after a merge.
    // The largest division, 62208, still fits in 16 bits.
    m_header.SetHeader(uint16_t(format), uint16_t(m_chunks.size()), uint16_t(division & 0xFFFF));
}

// Build wants an array of pointers, so one is made to the caller's tracks; it lasts just for this
// call.
void CRynMidiFile::BuildFromBlock(int count, const CKepMidiTrack* tracks, int16_t format, int32_t division,
                                  int32_t endTick)
{
    CVrxTraceScope trace(kFileId, 11);
    std::vector<const CKepEventArray*> list;
    for (int i = 0; i < count && tracks != nullptr; ++i)
        list.push_back(&tracks[i]);
    Build(count, list.data(), format, division, endTick);
}

bool CRynMidiFile::Write(CPlatformFile& file) const
{
    CVrxTraceScope trace(kFileId, 12);
    if (m_format < 0 || m_division == 0 || m_header.GetSize() != 6 || m_chunks.empty()) {
        AssertFail(484);
        return false;
    }
    if (!m_header.Write(file))
        return false;
    // The first failed write ends the loop, and nothing here takes back the bytes already written.
    for (const auto& chunk : m_chunks) {
        if (!chunk->Write(file))
            return false;
    }
    return true;
}
