/*
 * Turns typed calls into event records and adds them to a music track. Each typed method fills the
 * shared record through Begin and hands it to Put, which inserts it at once in Direct mode or
 * copies it to the staging lists in Staged mode. Ticks and records are staged in two lists that
 * must stay the same length, as Flush passes them on side by side. The track is held by reference
 * and must outlive the writer, because the destructor flushes.
 */
#include "music/tracks/RynTrackWriter.h"

#include "music/theory/RynMusicTrack.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2264;
}  // namespace

CRynTrackWriter::CRynTrackWriter(CRynMusicTrack& track, Mode mode) : m_track(track), m_mode(mode) {}

CRynTrackWriter::~CRynTrackWriter() {
    CVrxTraceScope trace(kFileId, 1);
    Flush();
}

// Does nothing in Direct mode, where the staging lists stay empty.
void CRynTrackWriter::Flush() {
    CVrxTraceScope trace(kFileId, 2);
    if (m_staged.empty())
        return;
    std::vector<const CKepEventKernel*> records;
    records.reserve(m_staged.size());
    // Iterates by reference because the addresses are kept: they must point into m_staged, which
    // may be cleared only after the merge.
    for (const CKepEventKernel& record : m_staged)
        records.push_back(&record);
    m_track.InsertAfterAll(m_stagedTicks, records);
    m_stagedTicks.clear();
    m_staged.clear();
}

// The returned record is shared, so its fields must be set and Put called before the next Begin
// changes it.
CKepEventKernel& CRynTrackWriter::Begin(uint32_t kind) {
    CVrxTraceScope trace(kFileId, 3);
    m_record.SetType(kind);
    return m_record;
}

void CRynTrackWriter::Put(int32_t tick) {
    CVrxTraceScope trace(kFileId, 4);
    Put(tick, m_record);
}

void CRynTrackWriter::Put(int32_t tick, const CKepEventKernel& record) {
    CVrxTraceScope trace(kFileId, 5);
    if (m_mode == Mode::Direct) {
        m_track.Insert(tick, &record, false);
        return;
    }
    // The record is stored as a copy, since the caller's is usually m_record, which the next event
    // overwrites.
    m_stagedTicks.push_back(tick);
    m_staged.push_back(record);
}

void CRynTrackWriter::Note(int32_t tick, uint8_t pitch, uint8_t velocity, int32_t length) {
    CVrxTraceScope trace(kFileId, 6);
    CKepEventKernel& r = Begin(RYN_MUSIC_NOTE);
    r.SetInt(0, length);
    r.SetByte(1, pitch);
    r.SetByte(2, velocity);
    Put(tick);
}

void CRynTrackWriter::Byte(int32_t tick, uint32_t kind, uint8_t value) {
    CVrxTraceScope trace(kFileId, 7);
    Begin(kind).SetByte(0, value);
    Put(tick);
}

void CRynTrackWriter::Word(int32_t tick, uint32_t kind, uint16_t value) {
    CVrxTraceScope trace(kFileId, 8);
    Begin(kind).SetWord(0, value);
    Put(tick);
}

void CRynTrackWriter::Short(int32_t tick, uint32_t kind, int16_t value) {
    CVrxTraceScope trace(kFileId, 9);
    Begin(kind).SetShort(0, value);
    Put(tick);
}

void CRynTrackWriter::Pair(int32_t tick, uint32_t kind, uint16_t value, uint16_t base) {
    CVrxTraceScope trace(kFileId, 10);
    CKepEventKernel& r = Begin(kind);
    r.SetWord(0, value);
    r.SetWord(1, base);
    Put(tick);
}

void CRynTrackWriter::BendLimits(int32_t tick, uint8_t semitones, uint8_t cents) {
    CVrxTraceScope trace(kFileId, 11);
    CKepEventKernel& r = Begin(RYN_MUSIC_BEND_LIMITS);
    r.SetByte(0, semitones);
    r.SetByte(1, cents);
    Put(tick);
}

void CRynTrackWriter::Position(int32_t tick, uint16_t section, int16_t bar, uint16_t offset) {
    CVrxTraceScope trace(kFileId, 12);
    CKepEventKernel& r = Begin(RYN_MUSIC_SONG_POS);
    r.SetWord(0, section);
    r.SetShort(1, bar);
    r.SetWord(2, offset);
    Put(tick);
}

void CRynTrackWriter::Marker(int32_t tick, std::string_view text) {
    CVrxTraceScope trace(kFileId, 13);
    Begin(RYN_MUSIC_MARKER).SetDataString(text);
    Put(tick);
}

void CRynTrackWriter::Lyric(int32_t tick, int32_t length, std::string_view text) {
    CVrxTraceScope trace(kFileId, 14);
    CKepEventKernel& r = Begin(RYN_MUSIC_LYRIC);
    r.SetInt(0, length);
    r.SetDataString(text);
    Put(tick);
}

void CRynTrackWriter::EndCount(int32_t tick) {
    CVrxTraceScope trace(kFileId, 15);
    Begin(RYN_MUSIC_END_COUNT);
    Put(tick);
}

// Bypasses the shared record, so an event of any kind goes through with its data unchanged.
void CRynTrackWriter::Copy(int32_t tick, const CKepEventKernel& record) {
    CVrxTraceScope trace(kFileId, 16);
    Put(tick, record);
}
