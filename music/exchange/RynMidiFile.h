#pragma once
#include "music/exchange/MidiEventText.h"
#include "music/exchange/RynMidiFileChunk.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CKepEventArray;
class CKepMidiTrack;
class CPlatformFile;

// A Standard MIDI file in memory: the header chunk and the chunks after it. Reads and
// checks files, decodes their track chunks into MIDI tracks, and builds and writes files
// of format 0 or 1 from MIDI tracks.
class CRynMidiFile {
public:
    CRynMidiFile();
    virtual ~CRynMidiFile();
    CRynMidiFile(const CRynMidiFile&) = delete;
    CRynMidiFile& operator=(const CRynMidiFile&) = delete;

    // -1 when empty.
    int16_t GetFormat() const { return m_format; }
    // Ticks per quarter note, 0 when empty. A file that counts in time-code frames
    // answers the resolution its frames give at its first tempo.
    int32_t GetDivision() const { return m_division; }
    void Clear();
    int CountTrackChunks() const;
    // The bytes of the header and of the track chunks: the range of the map's progress.
    int32_t GetTotalSize() const;
    CRynMidiFileChunk* AddChunk();
    int GetChunkCount() const { return int(m_chunks.size()); }
    const CRynMidiFileChunk& GetChunk(int index) const { return *m_chunks[size_t(index)]; }
    const CRynMidiFileChunk& GetHeaderChunk() const { return m_header; }

    // Reads and checks the header and the announced chunks from the start of the file;
    // false with the message in the error text.
    bool Read(CPlatformFile& file, std::string& errorText);
    // Decodes track chunk k into track min(k, count - 1): the end tick of the longest
    // track, or KEP_NONE when a track holds bad data. With a map file, every chunk is
    // listed there and the tracks after a bad one are still decoded.
    int32_t ReadTracks(int count, CKepMidiTrack* tracks, uint16_t preference, bool lowerOctave,
                       const MidiNameLookup* names, CPlatformFile* map);
    // Builds a file of format 0 or 1 from 1 to 64 tracks; an end tick of KEP_NONE ends
    // every track at the latest file event of them all.
    void Build(int count, const CKepEventArray* const* tracks, int16_t format, int32_t division, int32_t endTick);
    void BuildFromBlock(int count, const CKepMidiTrack* tracks, int16_t format, int32_t division, int32_t endTick);
    // True only when every chunk was written.
    bool Write(CPlatformFile& file) const;

private:
    bool ConvertTimeCodeDivision(uint16_t division);

    int16_t m_format = -1;
    int32_t m_division = 0;
    CRynMidiFileChunk m_header;
    std::vector<std::unique_ptr<CRynMidiFileChunk>> m_chunks;
};
