/*
 * Holds one chunk of a MIDI file as a name and a body of raw bytes, and translates between those
 * bytes and events. Read and Write move the chunk from and to disk. WriteTrack encodes an event
 * array into the body, and ReadTrack decodes it by calling ReadEvent once per event. The two share
 * a DecodeState, which carries running status, time and byte positions from event to event. With a
 * map file, the same state lets WriteEventLines list the bytes of the event just read.
 */
#include "music/exchange/RynMidiFileChunk.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventArray.h"
#include "framework/foundation/KepEventKernel.h"
#include "framework/foundation/KepMidiKinds.h"
#include "framework/foundation/KepStatusProgress.h"
#include "framework/foundation/KepTextUtility.h"
#include "music/exchange/ExchangeMessages.h"
#include "music/exchange/MidiMapLines.h"
#include "platform/core/MulDiv.h"
#include "platform/shell/PlatformFile.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr uint16_t kFileId = 2093;
// Four groups of 7 bits, 28 bits in all, are the most a variable-length number holds.
constexpr uint32_t kMaxVarLen = 0x0FFFFFFF;

// True for the classes with a single data byte, program and channel pressure. It is meaningful
// just for channel statuses.
bool IsTwoByteClass(uint8_t status)
{
    CVrxTraceScope trace(kFileId, 14);
    const uint8_t cls = status & 0xF0;
    return cls == 0xC0 || cls == 0xD0;
}

// Anything unlisted becomes a pitch bend, so callers must rule out statuses from 0xF0 up
// beforehand.
uint32_t ChannelKind(uint8_t cls)
{
    CVrxTraceScope trace(kFileId, 15);
    switch (cls) {
    case 0x80: return KEP_MIDI_NOTE_OFF;
    case 0x90: return KEP_MIDI_NOTE_ON;
    case 0xA0: return KEP_MIDI_KEY_PRESSURE;
    case 0xB0: return KEP_MIDI_CONTROLLER;
    case 0xC0: return KEP_MIDI_PROGRAM;
    case 0xD0: return KEP_MIDI_CHANNEL_PRESSURE;
    default: return KEP_MIDI_PITCH_BEND;
    }
}

// Stores the channel in byte 0 and the data after it. Status 0x93 with data 60 and 0 becomes a
// note off on channel 3 for key 60. Callers pass 128 as data2 when the message has no second data
// byte.
void SetChannelEvent(CKepEventKernel& event, uint8_t status, uint8_t data1, uint8_t data2)
{
    CVrxTraceScope trace(kFileId, 16);
    uint8_t cls = status & 0xF0;
    if (cls == 0x90 && data2 == 0)
        cls = 0x80;  // a note on without velocity ends the note
    const uint32_t kind = ChannelKind(cls);
    event.SetType(kind);
    event.SetByte(0, status & 0x0F);
    event.SetByte(1, data1);
    if (KepEventParamCount(kind) == 3)
        event.SetByte(2, data2);
}

// Packs up to four leading bytes, first byte highest, and fills missing ones with zero: 7E 7F
// gives 0x7E7F0000. The pointer may be null when the count is 0.
uint32_t PackHeader(const uint8_t* bytes, uint32_t count)
{
    CVrxTraceScope trace(kFileId, 17);
    uint32_t header = 0;
    for (uint32_t i = 0; i < 4; ++i)
        header = header << 8 | (i < count ? bytes[i] : 0u);
    return header;
}

// Splits the value into 7-bit groups, lowest first, then emits them in reverse with the top bit
// set on all but the last. 480 splits into 0x60 and 0x03 and is written as 83 60; 0 is written as
// a single 00. Bits above the 28th are lost, so WriteVarLen limits the value first.
void AppendVarLen(std::vector<uint8_t>& out, uint32_t value)
{
    CVrxTraceScope trace(kFileId, 18);
    uint8_t groups[4];
    int count = 0;
    do {
        groups[count++] = uint8_t(value & 0x7F);
        value >>= 7;
    } while (value != 0 && count < 4);
    while (count > 1)
        out.push_back(groups[--count] | 0x80);
    out.push_back(groups[0]);
}

// The events that an escaped packet (F7 not continuing a message) sends as they stand.
void DecodeEscapedBytes(const uint8_t* bytes, uint32_t count, int32_t tick, CKepEventArray& sink)
{
    CVrxTraceScope trace(kFileId, 19);
    CKepEventKernel event;
    uint32_t i = 0;
    // Running status is not followed here: a data byte without its own status is passed over, and
    // so are F0 and F7.
    while (i < count) {
        const uint8_t status = bytes[i];
        if (status >= 0x80 && status < 0xF0) {
            const uint32_t needed = IsTwoByteClass(status) ? 1 : 2;
            // The length test stands first so that the data bytes are looked at only when they lie
            // inside the packet.
            if (i + needed < count && bytes[i + 1] < 0x80 && (needed == 1 || bytes[i + 2] < 0x80)) {
                SetChannelEvent(event, status, bytes[i + 1], needed == 2 ? bytes[i + 2] : 128);
                sink.Insert(tick, &event, false);
                i += 1 + needed;
                continue;
            }
        } else if (status > 0xF0 && status != 0xF7) {
            // F2 takes two data bytes, F1 and F3 take one, and the other system statuses take
            // none.
            const uint32_t values = status == 0xF2 ? 2 : (status == 0xF1 || status == 0xF3) ? 1 : 0;
            // The kind is put together from the data byte count and the status, so F2 gives
            // 0x100200F2. KepIsMidiKind then decides whether such a kind exists.
            const uint32_t kind = 0x10000000u | values << 16 | status;
            bool dataOk = i + values < count;
            for (uint32_t v = 1; dataOk && v <= values; ++v)
                dataOk = bytes[i + v] < 0x80;
            if (dataOk && KepIsMidiKind(kind)) {
                event.SetType(kind);
                for (uint32_t v = 0; v < values; ++v)
                    event.SetByte(int(v), bytes[i + 1 + v]);
                sink.Insert(tick, &event, false);
                i += 1 + values;
                continue;
            }
        }
        ++i;  // a byte that starts no message it can finish
    }
}
} // namespace

// What the decoder knows about the event it read last.
struct CRynMidiFileChunk::DecodeState {
    // Offset in the body of the current event's delta time. ReadEvent leaves it alone and
    // ReadTrack moves it on, so the event's bytes can be listed in between.
    size_t position = 0;
    // The last complete channel status, or 0 when there is none to repeat.
    uint8_t running = 0;
    // Running sum of the deltas. It is 64 bits wide so that ReadEvent can test the next sum before
    // it exceeds a 32-bit tick.
    int64_t time = 0;
    int deltaBytes = 0;
    uint32_t delta = 0;
    uint8_t status = 0;
    bool fromRunning = false;
    // 128 stands for a data byte that is absent, as real ones are below 0x80.
    uint8_t data1 = 128;
    uint8_t data2 = 128;
    uint8_t metaType = 0;
    // Size of the length field in front of the data. Going back this far from dataPosition finds
    // its first byte.
    int countBytes = 0;
    uint32_t dataLength = 0;
    size_t dataPosition = 0;
    // Body offset of the byte at which the last read failed, used in the map's error line.
    size_t failPosition = 0;
};

CRynMidiFileChunk::~CRynMidiFileChunk()
{
    CVrxTraceScope trace(kFileId, 1);
}

void CRynMidiFileChunk::Clear()
{
    CVrxTraceScope trace(kFileId, 2);
    m_name.clear();
    m_body.clear();
}

void CRynMidiFileChunk::SetHeader(uint16_t format, uint16_t trackCount, uint16_t division)
{
    CVrxTraceScope trace(kFileId, 3);
    Clear();
    m_name = "MThd";
    WriteWord(format);
    WriteWord(trackCount);
    WriteWord(division);
}

bool CRynMidiFileChunk::GetHeader(uint16_t& format, uint16_t& trackCount, uint16_t& division) const
{
    CVrxTraceScope trace(kFileId, 4);
    if (m_name != "MThd" || m_body.size() != 6)
        return false;
    // The results can be ignored because the body is known to hold exactly 6 bytes.
    GetWord(format, 0);
    GetWord(trackCount, 2);
    GetWord(division, 4);
    return true;
}

// MIDI files store words with the high byte first, which GetWord undoes.
void CRynMidiFileChunk::WriteWord(uint16_t value)
{
    CVrxTraceScope trace(kFileId, 20);
    m_body.push_back(uint8_t(value >> 8));
    m_body.push_back(uint8_t(value));
}

void CRynMidiFileChunk::WriteVarLen(uint32_t value)
{
    CVrxTraceScope trace(kFileId, 13);
    if (value > kMaxVarLen) {
        AssertFail(1031);
        value = kMaxVarLen;
    }
    AppendVarLen(m_body, value);
}

// Reads back what AppendVarLen writes: 83 60 gives 3 * 128 + 96 = 480. It fails when the body ends
// inside the number or when the fourth byte still announces another. The count of bytes used is
// for the caller to step over.
bool CRynMidiFileChunk::ReadVarLen(uint32_t& value, size_t position, int& used) const
{
    CVrxTraceScope trace(kFileId, 21);
    value = 0;
    used = 0;
    while (used < 4) {
        if (position + size_t(used) >= m_body.size())
            return false;
        const uint8_t byte = m_body[position + size_t(used)];
        ++used;
        value = value << 7 | (byte & 0x7Fu);
        if ((byte & 0x80) == 0)
            return true;
    }
    return false;
}

bool CRynMidiFileChunk::GetByte(uint8_t& value, size_t position) const
{
    CVrxTraceScope trace(kFileId, 22);
    if (position >= m_body.size())
        return false;
    value = m_body[position];
    return true;
}

bool CRynMidiFileChunk::GetWord(uint16_t& value, size_t position) const
{
    CVrxTraceScope trace(kFileId, 23);
    if (position + 1 >= m_body.size())
        return false;
    value = uint16_t(m_body[position] << 8 | m_body[position + 1]);
    return true;
}

// Splits an event into its leading bytes and its data. True tells WriteTrack that a length and the
// data must follow the head, even when the data is empty. Both vectors are cleared first, so the
// caller can reuse them from event to event.
bool CRynMidiFileChunk::EncodeEvent(const CKepEventKernel& event, std::vector<uint8_t>& head,
                                    std::vector<uint8_t>& data) const
{
    CVrxTraceScope trace(kFileId, 5);
    head.clear();
    data.clear();
    const uint32_t kind = event.GetType();
    if (KepIsChannelKind(kind)) {
        // Values are masked to what a data byte can carry, so no value can pose as a status.
        head.push_back(uint8_t((kind & 0xF0) | (event.GetByte(0) & 0x0F)));
        head.push_back(event.GetByte(1) & 0x7F);
        if (KepEventParamCount(kind) > 2)
            head.push_back(event.GetByte(2) & 0x7F);
        return false;
    }
    if (KepIsMetaKind(kind)) {
        head.push_back(0xFF);
        // A meta event of the general kind carries its type number in byte 0, where ReadEvent put
        // it; the others have it in the low bits of their kind.
        head.push_back(uint8_t(kind == KEP_MIDI_META_OTHER ? event.GetByte(0) & 0x7F : kind & 0x7F));
        data = event.GetDataArray();
        return true;
    }
    if (kind == KEP_MIDI_SYSEX) {
        head.push_back(0xF0);
        // The data starts after the F0 and includes the closing F7 if the event has one, the same
        // form in which ReadTrack stores it.
        data = event.GetDataArray();
        return true;
    }
    AssertFail(KepEventHasData(kind) ? 737 : 711);
    return false;
}

void CRynMidiFileChunk::WriteTrack(const CKepEventArray& events, int32_t endTick)
{
    CVrxTraceScope trace(kFileId, 6);
    Clear();
    m_name = "MTrk";
    int32_t lastTick = 0;
    std::vector<uint8_t> head;
    std::vector<uint8_t> data;
    const int count = events.GetCount();
    // An estimate to save reallocations: about four bytes per event and four for the end of track.
    m_body.reserve(size_t(count) * 4 + 4);
    for (int i = 0; i < count; ++i) {
        const CKepEventKernel* event = events.GetEvent(i);
        // A skipped event does not touch lastTick, so the next written delta spans the gap.
        if (!KepIsFileKind(event->GetType()))
            continue;
        const int32_t tick = events.GetTime(i);
        const bool hasData = EncodeEvent(*event, head, data);
        // Events have to be in time order. A step back would wrap to a huge unsigned number, which
        // WriteVarLen reports and cuts to its maximum.
        WriteVarLen(uint32_t(tick - lastTick));
        m_body.insert(m_body.end(), head.begin(), head.end());
        if (hasData) {
            WriteVarLen(uint32_t(data.size()));
            m_body.insert(m_body.end(), data.begin(), data.end());
        }
        lastTick = tick;
    }
    // The track cannot end before its last event, so an earlier end tick is moved out to it.
    if (endTick < lastTick) {
        AssertFail(346);
        endTick = lastTick;
    }
    // A track whose end lies further past its last event than a delta time can say (a file's
    // tracks all end with the longest) ends as far out as one can: nothing sounds in between.
    WriteVarLen(std::min(uint32_t(endTick - lastTick), kMaxVarLen));
    // FF 2F 00 is the end-of-track meta event with a length of zero.
    m_body.push_back(0xFF);
    m_body.push_back(0x2F);
    m_body.push_back(0x00);
}

// Decodes the event at state.position and reports its full size, delta included, in used. The
// caller must add that to the position itself. On failure the time may already include the delta,
// and failPosition tells where the bytes went wrong.
bool CRynMidiFileChunk::ReadEvent(DecodeState& state, CKepEventKernel& event, int& used) const
{
    CVrxTraceScope trace(kFileId, 24);
    size_t at = state.position;
    // A delta that is malformed or leads past the largest tick is reported at its first byte.
    state.failPosition = at;
    uint32_t delta = 0;
    int bytes = 0;
    if (!ReadVarLen(delta, at, bytes))
        return false;
    // A track of many long deltas must not run past what a tick can hold.
    if (state.time + int64_t(delta) > int64_t(INT32_MAX))
        return false;
    state.time += delta;
    state.delta = delta;
    state.deltaBytes = bytes;
    at += size_t(bytes);
    // From here a failure points past the delta it took: at the status or the data byte.
    state.failPosition = at;
    uint8_t status = 0;
    if (!GetByte(status, at))
        return false;
    // A byte below 0x80 is already the first data byte. The offset therefore stays on it, and it
    // is read again as data1 below.
    state.fromRunning = status < 0x80;
    if (state.fromRunning) {
        if (state.running == 0)
            return false;
        status = state.running;
    } else {
        ++at;
    }
    state.status = status;
    state.data1 = state.data2 = 128;
    state.countBytes = 0;
    state.dataLength = 0;
    if (status == 0xF0 || status == 0xF7 || status == 0xFF) {
        if (status == 0xFF) {
            if (!GetByte(state.metaType, at) || state.metaType >= 0x80) {
                state.failPosition = at;
                return false;
            }
            ++at;
        } else {
            // System exclusive packets end running status, while a meta event leaves it as it was.
            state.running = 0;
        }
        uint32_t length = 0;
        // A successful ReadVarLen means the length field lies inside the body, so the subtraction
        // cannot wrap. Comparing with the bytes left also avoids adding a large length to an
        // offset.
        if (!ReadVarLen(length, at, bytes) || length > m_body.size() - at - size_t(bytes)) {
            state.failPosition = at;
            return false;
        }
        state.countBytes = bytes;
        state.dataLength = length;
        at += size_t(bytes);
        state.dataPosition = at;
        // With no data the offset may equal the body size, where taking an element's address would
        // be out of range.
        const uint8_t* data = length != 0 ? &m_body[at] : nullptr;
        if (status == 0xFF) {
            const uint32_t kind = KEP_MIDI_META | state.metaType;
            if (KepIsMidiKind(kind)) {
                event.SetType(kind);
            } else {
                // An unknown meta type keeps its number in byte 0, so EncodeEvent can write it
                // back.
                event.SetType(KEP_MIDI_META_OTHER);
                event.SetByte(0, state.metaType);
            }
        } else {
            event.SetType(KEP_MIDI_SYSEX);  // an F7 packet is told apart by its status
        }
        event.SetData(int(length), data);
        at += length;
    } else if (status >= 0xF1) {
        // A status from F1 to FE other than F7 is not accepted in a track. It was stepped over
        // above, so the failure points one byte back.
        state.failPosition = at - 1;
        return false;
    } else {
        if (!GetByte(state.data1, at) || state.data1 >= 0x80) {
            state.failPosition = at;
            return false;
        }
        ++at;
        if (!IsTwoByteClass(status)) {
            if (!GetByte(state.data2, at) || state.data2 >= 0x80) {
                state.failPosition = at;
                return false;
            }
            ++at;
        }
        // The status is remembered only after its data bytes have passed their checks.
        state.running = status;
        SetChannelEvent(event, status, state.data1, state.data2);
    }
    used = int(at - state.position);
    return true;
}

// Replaces the contents of the sink with the decoded events and returns the tick reached, or
// KEP_NONE for bad data. After a failure the sink still holds the events before it. A body that
// stops between two events without an end of track is accepted.
int32_t CRynMidiFileChunk::ReadTrack(CKepEventArray& sink, uint32_t fileOffset, uint16_t preference,
                                     bool lowerOctave, const MidiNameLookup* names, CPlatformFile* map) const
{
    CVrxTraceScope trace(kFileId, 7);
    sink.RemoveAll();
    DecodeState state;
    if (map != nullptr) {
        WriteChunkHeaderLines(map, fileOffset);
        KepStepStatusProgress(int32_t(fileOffset));
    }
    CKepEventKernel event;
    int openSysEx = -1;  // a message whose F7 has not come yet, continued by F7 packets
    bool failed = false;
    bool first = true;
    while (state.position < m_body.size()) {
        int used = 0;
        if (!ReadEvent(state, event, used)) {
            if (map != nullptr) {
                char line[64];
                // The 8 skips the chunk's name and length, since failPosition counts from the
                // start of the body.
                std::snprintf(line, sizeof line, "**** ERROR:  Invalid byte value or EOF at offset %08X",
                              unsigned(fileOffset + 8 + state.failPosition));
                WriteMidiMapLine(map, line);
            }
            failed = true;
            break;
        }
        // The listing reads the event's bytes at state.position, so it must come before the
        // position moves on.
        if (map != nullptr)
            WriteEventLines(map, state, fileOffset, first, preference, lowerOctave, names);
        state.position += size_t(used);
        first = false;
        const int32_t tick = int32_t(state.time);
        // The end of track is not inserted. Its tick survives as the return value, and bytes after
        // it appear in the map as raw data.
        if (event.GetType() == KEP_MIDI_META_END_OF_TRACK)
            break;
        if (state.status == 0xF7) {
            // A copy is needed because SetData below refills the same event from these bytes.
            const std::vector<uint8_t> data = event.GetDataArray();
            // The bytes join the message already in the sink and the packet's own tick is dropped.
            // If F0 brought 43 12 00 and this packet brings 43 F7, the event ends as 43 12 00 43
            // F7 and is closed. Other events may be inserted in between, so the index must go on
            // naming the same event.
            if (openSysEx >= 0) {
                std::vector<uint8_t>& open = sink.GetEvent(openSysEx)->GetDataArray();
                open.insert(open.end(), data.begin(), data.end());
                if (!data.empty() && data.back() == 0xF7)
                    openSysEx = -1;
            } else if (!data.empty() && data.front() == 0xF0) {
                // A packet that itself begins with F0 starts a message. The F0 is removed because
                // stored data begins after it.
                event.SetData(int(data.size()) - 1, data.size() > 1 ? &data[1] : nullptr);
                const int index = sink.Insert(tick, &event, false);
                openSysEx = data.back() == 0xF7 && data.size() > 1 ? -1 : index;
            } else {
                DecodeEscapedBytes(data.data(), uint32_t(data.size()), tick, sink);
            }
            continue;
        }
        const int index = sink.Insert(tick, &event, false);
        if (event.GetType() == KEP_MIDI_SYSEX) {
            const std::vector<uint8_t>& data = event.GetDataArray();
            // Data without a closing F7 leaves the message open for the F7 packets that follow.
            openSysEx = data.empty() || data.back() != 0xF7 ? index : -1;
        }
    }
    // After a failure the position still stands at the bad event, so the raw listing begins with
    // its delta.
    if (map != nullptr)
        WriteMidiMapRawBytes(map, fileOffset + 8 + uint32_t(state.position), m_body.data() + state.position,
                             m_body.size() - state.position);
    return failed ? KEP_NONE : int32_t(state.time);
}

// Expects the file to stand at position, which is moved along with the reads. Returns 0 for
// success, 1 for a failed read, 2 when fewer than 8 bytes are left for name and length, and 3 when
// the body is shorter than its stated length. GetReadErrorText takes the same codes.
uint16_t CRynMidiFileChunk::Read(CPlatformFile& file, uint64_t& position, uint64_t fileLength)
{
    CVrxTraceScope trace(kFileId, 8);
    Clear();
    if (position > fileLength || fileLength - position < 8)
        return 2;
    uint8_t head[8];
    const int64_t got = file.Read(head, sizeof head);
    if (got < 0)
        return 1;
    if (got < 8)
        return 2;
    position += 8;
    // A zero byte cuts the name short, and Write refuses a chunk whose name is not 4 characters
    // long.
    for (int i = 0; i < 4 && head[i] != 0; ++i)
        m_name += char(head[i]);
    const uint32_t length = uint32_t(head[4]) << 24 | uint32_t(head[5]) << 16 | uint32_t(head[6]) << 8 | head[7];
    // The stated length is held against the rest of the file before the body is sized, so a false
    // length cannot demand a huge buffer.
    if (length > fileLength - position)
        return 3;
    m_body.resize(length);
    if (length != 0) {
        const int64_t read = file.Read(m_body.data(), length);
        if (read < 0)
            return 1;
        if (uint64_t(read) < length)
            return 3;
    }
    position += length;
    return 0;
}

bool CRynMidiFileChunk::Write(CPlatformFile& file) const
{
    CVrxTraceScope trace(kFileId, 9);
    if (m_name.size() != 4) {
        AssertFail(466);
        return false;
    }
    const uint32_t length = uint32_t(m_body.size());
    const uint8_t head[8] = {uint8_t(m_name[0]), uint8_t(m_name[1]), uint8_t(m_name[2]), uint8_t(m_name[3]),
                             uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
    if (!file.Write(head, sizeof head))
        return false;
    return m_body.empty() || file.Write(m_body.data(), m_body.size());
}

// The reasons are one text divided by '|'. For code 2 the first part is removed and the text up to
// the next '|' is returned; the last part runs to the end. Codes outside 1 to 3 give an empty
// string.
std::string CRynMidiFileChunk::GetReadErrorText(uint16_t result)
{
    CVrxTraceScope trace(kFileId, 10);
    if (result < 1 || result > 3)
        return std::string();
    std::string_view reasons = kTextChunkErrorReasons;
    for (uint16_t i = 1; i < result; ++i)
        reasons.remove_prefix(reasons.find('|') + 1);
    return std::string(reasons.substr(0, reasons.find('|')));
}

void CRynMidiFileChunk::WriteChunkHeaderLines(CPlatformFile* map, uint32_t fileOffset) const
{
    CVrxTraceScope trace(kFileId, 25);
    WriteMidiMapLine(map, MidiMapRule());
    // An id cut short by a zero byte is listed with blanks in place of the missing bytes.
    uint8_t id[4] = {' ', ' ', ' ', ' '};
    for (size_t i = 0; i < m_name.size() && i < 4; ++i)
        id[i] = uint8_t(m_name[i]);
    std::string line = MidiMapByteLine(fileOffset, nullptr, 0, id, 4);
    PadMidiMapLine(line, 50);
    line += m_name;
    WriteMidiMapLine(map, line);
    const uint32_t length = uint32_t(m_body.size());
    const uint8_t bytes[4] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
    line = MidiMapByteLine(fileOffset + 4, nullptr, 0, bytes, 4);
    PadMidiMapLine(line, 50);
    line += "Length=" + std::to_string(length);
    WriteMidiMapLine(map, line);
}

// Must be called on a header chunk. The offsets start at 0 because the header opens the file,
// which puts the three words at 8, 10 and 12.
void CRynMidiFileChunk::DumpHeaderChunk(CPlatformFile* map) const
{
    CVrxTraceScope trace(kFileId, 11);
    uint16_t format = 0;
    uint16_t tracks = 0;
    uint16_t division = 0;
    if (!GetHeader(format, tracks, division)) {
        AssertFail(199);
        return;
    }
    WriteMidiMapLine(map, MidiMapRule());
    WriteMidiMapLine(map, kTextFileMapHeading);
    WriteChunkHeaderLines(map, 0);
    const char* labels[3] = {"Format=", "Tracks=", "TimeDiv="};
    const uint16_t values[3] = {format, tracks, division};
    for (int i = 0; i < 3; ++i) {
        std::string line = MidiMapByteLine(uint32_t(8 + 2 * i), nullptr, 0, &m_body[size_t(2 * i)], 2);
        PadMidiMapLine(line, 50);
        line += labels[i] + std::to_string(values[i]);
        WriteMidiMapLine(map, line);
    }
}

void CRynMidiFileChunk::DumpChunk(CPlatformFile* map, uint32_t fileOffset) const
{
    CVrxTraceScope trace(kFileId, 12);
    WriteChunkHeaderLines(map, fileOffset);
    WriteMidiMapRawBytes(map, fileOffset + 8, m_body.data(), m_body.size());
}

// Lists the event that ReadEvent has just decoded, taking all its details from the state. A
// channel message fills one line; a meta or system exclusive event adds a line for its length and
// further lines for its data.
void CRynMidiFileChunk::WriteEventLines(CPlatformFile* map, const DecodeState& state, uint32_t fileOffset, bool first,
                                        uint16_t preference, bool lowerOctave, const MidiNameLookup* names) const
{
    CVrxTraceScope trace(kFileId, 26);
    const size_t position = state.position;
    const uint32_t offset = fileOffset + 8 + uint32_t(position);
    std::string line = MidiMapByteLine(offset, &m_body[position], state.deltaBytes, nullptr, -1);
    const uint8_t status = state.status;
    const bool channel = status < 0xF0;
    if (channel) {
        // Blanks take the place of a status byte that is not in the file, which keeps the data
        // bytes in their columns.
        if (state.fromRunning)
            line += "   ";
        else
            AppendMidiMapCells(line, &status, 1);
        AppendMidiMapCells(line, &state.data1, 1);
        if (state.data2 < 0x80)
            AppendMidiMapCells(line, &state.data2, 1);
    } else {
        AppendMidiMapCells(line, &status, 1);
        if (status == 0xFF)
            AppendMidiMapCells(line, &state.metaType, 1);
    }
    PadMidiMapLine(line, 37);
    // The time is left out when it equals that of the line before, except on the first event.
    if (state.delta != 0 || first) {
        line += KepRightAlignText(std::to_string(state.time), 7);
    }
    if (channel) {
        PadMidiMapLine(line, 46);
        char text[8];
        std::snprintf(text, sizeof text, "%02d", status & 0x0F);
        line += text;
    }
    PadMidiMapLine(line, 50);
    const uint8_t* data = state.dataLength != 0 ? &m_body[state.dataPosition] : nullptr;
    // An absent second data byte is passed on as 0 and not as the marker 128.
    if (channel)
        line += FormatChannelMessage(status & 0xF0, state.data1, state.data2 < 0x80 ? state.data2 : 0, 22, preference,
                                     lowerOctave, names);
    else if (status == 0xFF)
        line += FormatMetaEvent(state.metaType, 22);
    else
        line += FormatSysExEvent(PackHeader(data, state.dataLength), 22);
    WriteMidiMapLine(map, line);
    if (channel)
        return;
    line.assign(23, ' ');
    // The bytes of the length field are shown as they stand in the file, found by stepping back
    // from the data.
    AppendMidiMapCells(line, &m_body[state.dataPosition - size_t(state.countBytes)], state.countBytes);
    PadMidiMapLine(line, 51);
    line += "Length=" + std::to_string(state.dataLength);
    WriteMidiMapLine(map, line);
    // Four bytes go on each line, so 10 bytes make lines of 4, 4 and 2.
    for (uint32_t at = 0; at < state.dataLength; at += 4) {
        const int count = int(std::min<uint32_t>(4, state.dataLength - at));
        line.assign(23, ' ');
        AppendMidiMapCells(line, data + at, count);
        PadMidiMapLine(line, 51);
        line += "> " + MidiMapCharacters(data + at, count);
        WriteMidiMapLine(map, line);
    }
}
