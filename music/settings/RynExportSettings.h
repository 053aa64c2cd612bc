#pragma once
#include "framework/settings/KepSettings.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// The options of one export of a song file.
struct RynExportOptions {
    uint16_t type = 1; // 1 MIDI, 2 WAV, 3 MP3
    int32_t countOff = 0;
    int32_t loopCount = 1;
    bool metronome = false;
    bool muteTracks = false;
    bool trimSpan = true;
    int32_t transpose = 0;
    std::string folder;
    std::string fileName;
    uint16_t midiLayout = 1; // 0, 1 or 0x8000 (one format-0 file per track)
    uint16_t masterVolume = 0;
    bool controlTrack = true;
    bool lyricsTrack = true;
    bool exportTempo = true;
    std::string fileSuffix;
    int32_t audioGain = 0;
    int32_t samplePeriod = 50;
    uint16_t wavFormat = 2048;
    std::string codecName;
    uint32_t codecFormatTag = 0;
    uint32_t codecSampleRate = 0;
    uint32_t codecByteRate = 0;
    uint16_t codecChannels = 0;

    bool operator==(const RynExportOptions&) const = default;
};

// The export options last used for every exported song file, by the file's full path
// (group 206). A value that cannot be read costs only its own record.
class CRynExportSettings : public CKepSettings {
    KEP_SETTINGS_CLASS(CRynExportSettings)
public:
    void ResetDefaults() override { Clear(); }
    void WriteToMap(KepStringMap& map) const override;
    bool ReadFromMap(const KepStringMap& map) override;
    void CopyFrom(const CKepSettings& other, bool copyVariant) override;

    const RynExportOptions* Find(const std::string& key) const;
    void Store(const std::string& key, const RynExportOptions& options);
    void Clear() { m_options.clear(); }
    const std::map<std::string, RynExportOptions>& Options() const { return m_options; }

private:
    std::map<std::string, RynExportOptions> m_options;
};

void InitExportOptions(RynExportOptions& options, std::string_view songFileName, std::string_view folder, int32_t gain,
    int32_t countOff, bool metronome);
// The stored text of one record, without the key: the 23 fields joined by ",".
std::string ExportOptionsText(const RynExportOptions& options);
// Reads the fields present; false when one does not read or the record is not usable.
bool ReadExportOptions(RynExportOptions& options, std::string_view text);
std::string DefaultExportPath(const RynExportOptions& options);
std::string TrackExportPath(const RynExportOptions& options, std::string_view name);
std::string ExportTypeName(uint16_t type);
uint32_t ExportFilterStringId(uint16_t type);
uint32_t ExportTypeIconId(uint16_t type);
// The codec format tags a type accepts (MP3: 0x0055); null and 0 for the others.
const uint32_t* ExportCodecFormatTags(uint16_t type, int& count);
