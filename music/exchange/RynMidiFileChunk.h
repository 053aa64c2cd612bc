#pragma once
#include "music/exchange/MidiEventText.h"

#include <cstdint>
#include <string>
#include <vector>

class CKepEventArray;
class CKepEventKernel;
class CPlatformFile;

// One chunk of a Standard MIDI file: a four-character id and the body bytes. Builds the
// header chunk and track chunks, decodes a track chunk into events, reads and writes
// itself, and writes the lines of the file map while it decodes.
class CRynMidiFileChunk {
public:
    CRynMidiFileChunk() = default;
    virtual ~CRynMidiFileChunk();

    void Clear();
    // Empty while no id is set.
    const std::string& GetName() const { return m_name; }
    const std::vector<uint8_t>& GetBody() const { return m_body; }
    int GetSize() const { return int(m_body.size()); }

    void SetHeader(uint16_t format, uint16_t trackCount, uint16_t division);
    // False unless the id is exactly "MThd" and the body 6 bytes.
    bool GetHeader(uint16_t& format, uint16_t& trackCount, uint16_t& division) const;

    // Encodes the events that belong in files, closed by an end of track at the end tick.
    void WriteTrack(const CKepEventArray& events, int32_t endTick);
    // Decodes the body into the sink; the tick reached, or KEP_NONE when the body holds
    // bad data (the events before it stay). The offset is that of the chunk in the file;
    // naming values and the map file serve the map only.
    int32_t ReadTrack(CKepEventArray& sink, uint32_t fileOffset, uint16_t preference, bool lowerOctave,
                      const MidiNameLookup* names, CPlatformFile* map) const;

    // Reads the chunk at the position of a file of the given length; the position moves
    // past what was read. 0 read, 1 a read error, 2 no room for a chunk header, 3 a body
    // longer than the rest of the file.
    uint16_t Read(CPlatformFile& file, uint64_t& position, uint64_t fileLength);
    bool Write(CPlatformFile& file) const;
    // The reason of a read result, empty for other codes.
    static std::string GetReadErrorText(uint16_t result);

    // Map lines of the header chunk, and of a chunk that is not a track chunk.
    void DumpHeaderChunk(CPlatformFile* map) const;
    void DumpChunk(CPlatformFile* map, uint32_t fileOffset) const;

    // Appends a 16-bit value, most significant byte first.
    void WriteWord(uint16_t value);
    // Appends a variable-length number of up to 0x0FFFFFFF.
    void WriteVarLen(uint32_t value);
    // Reads a variable-length number at the position: false when it is longer than four
    // bytes or runs past the body.
    bool ReadVarLen(uint32_t& value, size_t position, int& used) const;
    bool GetByte(uint8_t& value, size_t position) const;
    bool GetWord(uint16_t& value, size_t position) const;
    // Encodes one file event: the head bytes (status and values, or status and meta type)
    // and, answering true, the data bytes that follow a length.
    bool EncodeEvent(const CKepEventKernel& event, std::vector<uint8_t>& head, std::vector<uint8_t>& data) const;

private:
    struct DecodeState;
    bool ReadEvent(DecodeState& state, CKepEventKernel& event, int& used) const;
    void WriteChunkHeaderLines(CPlatformFile* map, uint32_t fileOffset) const;
    void WriteEventLines(CPlatformFile* map, const DecodeState& state, uint32_t fileOffset, bool first,
                         uint16_t preference, bool lowerOctave, const MidiNameLookup* names) const;

    std::string m_name;
    std::vector<uint8_t> m_body;
};
