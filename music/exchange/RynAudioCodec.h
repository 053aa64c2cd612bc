#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Mp3Encoder;
class PcmRateReducer;

// What the export options keep of a compressed format: the codec by its name, the type
// (format tag) and one standard format of it.
struct RynCodecChoice {
    std::string name;
    uint32_t formatTag = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t averageBytesPerSecond = 0;
    uint16_t channels = 0;
};

// A codec (tag 0) or one of its types, in one list where a codec comes before its types.
struct RynCodecEntry {
    int driverId = 0;
    uint32_t formatTag = 0;
    std::string name;
};

struct RynCodecFormat {
    int driverId = 0;
    uint32_t formatTag = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t averageBytesPerSecond = 0;
    uint16_t channels = 0;
    std::string description;
    int kbps = 0;
};

// An item of a codec, type or format chooser: its text and the data stored with it.
struct RynCodecItem {
    std::string text;
    uint32_t data = 0;
};

// The encoders this program has for the compressed-audio export, listed as codecs, types and
// formats; and the conversion of 44100 Hz stereo 16-bit audio into one of them, in time slices
// that a window timer drives.
class CRynAudioCodec {
public:
    static constexpr uint32_t kTagPcm = 0x0001;
    static constexpr uint32_t kTagMpegLayer3 = 0x0055;

    // The PCM choice of one of the twelve wave format codes, and back (0 when it is none).
    static RynCodecChoice PcmChoice(uint32_t waveFormat);
    static uint32_t PcmWaveFormat(const RynCodecChoice& choice);

    CRynAudioCodec();
    virtual ~CRynAudioCodec();
    CRynAudioCodec(const CRynAudioCodec&) = delete;
    CRynAudioCodec& operator=(const CRynAudioCodec&) = delete;

    // True when at least one format of the accepted tags was found.
    bool Enumerate(const uint32_t* tags, int count);
    void Clear();
    bool IsEnumerated() const { return m_enumerated; }

    bool ResolveChoice(RynCodecChoice& choice) const;
    // Codec, type and format on three lines; empty when the choice cannot be resolved.
    std::string Describe(const RynCodecChoice& choice) const;
    uint64_t EstimateSize(const RynCodecChoice& choice, uint64_t pcmBytes) const;

    std::vector<RynCodecItem> DriverItems() const;
    std::vector<RynCodecItem> TypeItems(int driverId) const;
    std::vector<RynCodecItem> FormatItems(int driverId, uint32_t formatTag) const;

    // Indices, or the none value.
    int FindDriverByName(const std::string& name) const;
    int FindFirstDriver() const;
    int FindDriver(int driverId) const;
    int FindType(int driverId, uint32_t formatTag) const;
    int FindFirstType(int driverId) const;
    int FindFormat(int driverId, uint32_t formatTag, uint32_t samplesPerSecond, uint32_t averageBytesPerSecond,
                   uint16_t channels) const;
    int FindFirstFormat(int driverId, uint32_t formatTag) const;
    int GetEntryCount() const { return int(m_entries.size()); }
    int GetFormatCount() const { return int(m_formats.size()); }
    const RynCodecEntry& GetEntry(int index) const;
    const RynCodecFormat& GetFormat(int index) const;

    // The source is interleaved 44100 Hz stereo 16-bit and must outlive the conversion.
    bool Open(const std::vector<int16_t>& source, RynCodecChoice& choice);
    // Converts for about the budget; true when the conversion has ended (finished or failed),
    // a failure leaving percent at 0. A format at 44100 Hz stereo reports 0 to 100 percent;
    // any other reports its PCM stage as 0 to 50 and the encoding as 50 to 100.
    bool Convert(uint32_t budgetMs, int& percent);
    // The encoded stream once finished, else null.
    const std::vector<uint8_t>* GetOutput() const;
    void Close();
    static uint32_t GetSourceFormat() { return 0x0800; }

private:
    void AddFormat(const RynCodecFormat& format);

    bool m_enumerated = false;
    std::vector<uint32_t> m_tags;
    std::vector<RynCodecEntry> m_entries;
    std::vector<RynCodecFormat> m_formats;
    bool m_open = false;
    bool m_twoStage = false;
    bool m_finished = false;
    const std::vector<int16_t>* m_source = nullptr;
    // A format at another rate or with one channel: the source first becomes PCM at that
    // rate and channel count (the intermediate audio), which the encoder then takes.
    std::unique_ptr<PcmRateReducer> m_reducer;
    std::vector<int16_t> m_intermediate;
    size_t m_firstPosition = 0;  // source frames the PCM stage has taken
    int m_inputRate = 0;         // of the encoder's input
    int m_inputChannels = 0;
    size_t m_position = 0;       // input frames the encoder has taken
    std::unique_ptr<Mp3Encoder> m_encoder;
    std::vector<uint8_t> m_output;
};
