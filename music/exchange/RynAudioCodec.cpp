#include "music/exchange/RynAudioCodec.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/exchange/PcmRateReducer.h"
#include "platform/audio/Mp3Encoder.h"
#include "platform/core/MulDiv.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr uint16_t kFileId = 2221;
constexpr int kNone = INT32_MIN;
constexpr int kLameDriver = 1;
constexpr int kPcmDriver = 2;
constexpr const char* kPcmDriverName = "PCM Wave";
constexpr const char* kPcmTypeName = "PCM";
constexpr int kSourceRate = 44100;
constexpr uint32_t kSourceBytesPerSecond = 176400;

// "128 kBit/s, 44,100 Hz, Stereo"
std::string FormatDescription(const Mp3Format& format)
{
    CVrxTraceScope trace(kFileId, 11);
    char text[64];
    std::snprintf(text, sizeof text, " %d kBit/s, %d,%03d Hz, %s", format.kbps, format.sampleRate / 1000,
                  format.sampleRate % 1000, format.channels == 2 ? "Stereo" : "Mono");
    return text;
}

// The twelve wave format codes: 11025, 22050 and 44100 Hz; mono 8, stereo 8, mono 16, stereo 16.
struct PcmFormat {
    uint32_t code;
    uint32_t rate;
    uint16_t channels;
    uint16_t bits;
};
constexpr PcmFormat kPcmFormats[] = {
    {0x001, 11025, 1, 8},  {0x002, 11025, 2, 8},  {0x004, 11025, 1, 16}, {0x008, 11025, 2, 16},
    {0x010, 22050, 1, 8},  {0x020, 22050, 2, 8},  {0x040, 22050, 1, 16}, {0x080, 22050, 2, 16},
    {0x100, 44100, 1, 8},  {0x200, 44100, 2, 8},  {0x400, 44100, 1, 16}, {0x800, 44100, 2, 16},
};

std::string PcmDescription(const PcmFormat& format)
{
    CVrxTraceScope trace(kFileId, 12);
    char text[64];
    std::snprintf(text, sizeof text, " %d,%03d Hz, %d Bit, %s", int(format.rate / 1000), int(format.rate % 1000),
                  int(format.bits), format.channels == 2 ? "Stereo" : "Mono");
    return text;
}

} // namespace

RynCodecChoice CRynAudioCodec::PcmChoice(uint32_t waveFormat)
{
    CVrxTraceScope trace(kFileId, 13);
    for (const PcmFormat& f : kPcmFormats)
        if (f.code == waveFormat)
            return {kPcmDriverName, kTagPcm, f.rate, f.rate * f.channels * f.bits / 8u, f.channels};
    return {};
}

uint32_t CRynAudioCodec::PcmWaveFormat(const RynCodecChoice& choice)
{
    CVrxTraceScope trace(kFileId, 14);
    for (const PcmFormat& f : kPcmFormats)
        if (choice.formatTag == kTagPcm && f.rate == choice.samplesPerSecond && f.channels == choice.channels
            && f.rate * f.channels * f.bits / 8u == choice.averageBytesPerSecond)
            return f.code;
    return 0;
}

CRynAudioCodec::CRynAudioCodec() = default;

CRynAudioCodec::~CRynAudioCodec()
{
    CVrxTraceScope trace(kFileId, 15);
    Clear();
}

bool CRynAudioCodec::Enumerate(const uint32_t* tags, int count)
{
    CVrxTraceScope trace(kFileId, 1);
    Clear();
    m_enumerated = true;
    m_tags.assign(tags, tags + std::max(count, 0));
    // The encoders linked into this build stand for the installed codecs.
    if (std::find(m_tags.begin(), m_tags.end(), kTagMpegLayer3) != m_tags.end()) {
        for (const Mp3Format& format : Mp3Encoder::Formats()) {
            if (FindDriver(kLameDriver) == kNone)
                m_entries.push_back({kLameDriver, 0, Mp3Encoder::EncoderName()});
            if (FindType(kLameDriver, kTagMpegLayer3) == kNone)
                m_entries.push_back({kLameDriver, kTagMpegLayer3, "MPEG Layer-3"});
            AddFormat({kLameDriver, kTagMpegLayer3, uint32_t(format.sampleRate), uint32_t(format.kbps) * 125,
                       uint16_t(format.channels), FormatDescription(format), format.kbps});
        }
    }
    if (std::find(m_tags.begin(), m_tags.end(), kTagPcm) != m_tags.end()) {
        m_entries.push_back({kPcmDriver, 0, kPcmDriverName});
        m_entries.push_back({kPcmDriver, kTagPcm, kPcmTypeName});
        for (const PcmFormat& f : kPcmFormats)
            AddFormat({kPcmDriver, kTagPcm, f.rate, f.rate * f.channels * f.bits / 8u, f.channels, PcmDescription(f), 0});
    }
    return !m_formats.empty();
}

void CRynAudioCodec::AddFormat(const RynCodecFormat& format)
{
    CVrxTraceScope trace(kFileId, 16);
    if (FindFormat(format.driverId, format.formatTag, format.samplesPerSecond, format.averageBytesPerSecond,
                   format.channels)
        == kNone)
        m_formats.push_back(format);
}

void CRynAudioCodec::Clear()
{
    CVrxTraceScope trace(kFileId, 2);
    Close();
    m_enumerated = false;
    m_tags.clear();
    m_entries.clear();
    m_formats.clear();
}

bool CRynAudioCodec::ResolveChoice(RynCodecChoice& choice) const
{
    CVrxTraceScope trace(kFileId, 3);
    int driver = FindDriverByName(choice.name);
    if (driver == kNone) {
        driver = FindFirstDriver();
        if (driver == kNone)
            return false;
        choice.name = m_entries[size_t(driver)].name;
    }
    const int id = m_entries[size_t(driver)].driverId;
    if (choice.formatTag == 0 || FindType(id, choice.formatTag) == kNone) {
        const int type = FindFirstType(id);
        if (type == kNone)
            return false;
        choice.formatTag = m_entries[size_t(type)].formatTag;
    }
    if (FindFormat(id, choice.formatTag, choice.samplesPerSecond, choice.averageBytesPerSecond, choice.channels)
        == kNone) {
        const int first = FindFirstFormat(id, choice.formatTag);
        if (first == kNone)
            return false;
        const RynCodecFormat& format = m_formats[size_t(first)];
        choice.samplesPerSecond = format.samplesPerSecond;
        choice.averageBytesPerSecond = format.averageBytesPerSecond;
        choice.channels = format.channels;
    }
    return true;
}

std::string CRynAudioCodec::Describe(const RynCodecChoice& choice) const
{
    CVrxTraceScope trace(kFileId, 4);
    RynCodecChoice resolved = choice;
    if (!ResolveChoice(resolved))
        return {};
    const int driver = FindDriverByName(resolved.name);
    if (driver == kNone) {
        AssertFail(987);
        return {};
    }
    const int id = m_entries[size_t(driver)].driverId;
    const int type = FindType(id, resolved.formatTag);
    if (type == kNone) {
        AssertFail(990);
        return {};
    }
    const int format = FindFormat(id, resolved.formatTag, resolved.samplesPerSecond,
                                  resolved.averageBytesPerSecond, resolved.channels);
    if (format == kNone) {
        AssertFail(996);
        return {};
    }
    std::string description = m_formats[size_t(format)].description;
    description.erase(0, description.find_first_not_of(' '));
    return m_entries[size_t(driver)].name + "\r\n" + m_entries[size_t(type)].name + "\r\n" + description;
}

uint64_t CRynAudioCodec::EstimateSize(const RynCodecChoice& choice, uint64_t pcmBytes) const
{
    CVrxTraceScope trace(kFileId, 5);
    RynCodecChoice resolved = choice;
    if (!ResolveChoice(resolved))
        return 0;
    // A resolved choice names a listed codec and format.
    const int driver = FindDriverByName(resolved.name);
    if (driver == kNone) {
        AssertFail(1030);
        return 0;
    }
    if (FindFormat(m_entries[size_t(driver)].driverId, resolved.formatTag, resolved.samplesPerSecond,
                   resolved.averageBytesPerSecond, resolved.channels)
        == kNone) {
        AssertFail(1038);
        return 0;
    }
    // Rounded to the nearest byte, as every scaling of the program is.
    const uint64_t scaled = pcmBytes * resolved.averageBytesPerSecond;
    return (scaled + kSourceBytesPerSecond / 2) / kSourceBytesPerSecond;
}

std::vector<RynCodecItem> CRynAudioCodec::DriverItems() const
{
    CVrxTraceScope trace(kFileId, 17);
    std::vector<RynCodecItem> items;
    for (const RynCodecEntry& entry : m_entries)
        if (entry.formatTag == 0)
            items.push_back({" " + entry.name, uint32_t(entry.driverId)});
    return items;
}

std::vector<RynCodecItem> CRynAudioCodec::TypeItems(int driverId) const
{
    CVrxTraceScope trace(kFileId, 18);
    std::vector<RynCodecItem> items;
    for (const RynCodecEntry& entry : m_entries)
        if (entry.driverId == driverId && entry.formatTag != 0)
            items.push_back({" " + entry.name, entry.formatTag});
    return items;
}

std::vector<RynCodecItem> CRynAudioCodec::FormatItems(int driverId, uint32_t formatTag) const
{
    CVrxTraceScope trace(kFileId, 19);
    std::vector<RynCodecItem> items;
    for (size_t i = 0; i < m_formats.size(); ++i) {
        if (m_formats[i].driverId != driverId || m_formats[i].formatTag != formatTag)
            continue;
        std::string description = m_formats[i].description;
        description.erase(0, description.find_first_not_of(' '));
        items.push_back({" " + description, uint32_t(i)});
    }
    return items;
}

int CRynAudioCodec::FindDriverByName(const std::string& name) const
{
    CVrxTraceScope trace(kFileId, 20);
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].formatTag == 0 && m_entries[i].name == name)
            return int(i);
    return kNone;
}

int CRynAudioCodec::FindFirstDriver() const
{
    CVrxTraceScope trace(kFileId, 21);
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].formatTag == 0)
            return int(i);
    return kNone;
}

int CRynAudioCodec::FindDriver(int driverId) const
{
    CVrxTraceScope trace(kFileId, 22);
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].formatTag == 0 && m_entries[i].driverId == driverId)
            return int(i);
    return kNone;
}

int CRynAudioCodec::FindType(int driverId, uint32_t formatTag) const
{
    CVrxTraceScope trace(kFileId, 23);
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].formatTag != 0 && m_entries[i].driverId == driverId && m_entries[i].formatTag == formatTag)
            return int(i);
    return kNone;
}

int CRynAudioCodec::FindFirstType(int driverId) const
{
    CVrxTraceScope trace(kFileId, 24);
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].formatTag != 0 && m_entries[i].driverId == driverId)
            return int(i);
    return kNone;
}

int CRynAudioCodec::FindFormat(int driverId, uint32_t formatTag, uint32_t samplesPerSecond,
                               uint32_t averageBytesPerSecond, uint16_t channels) const
{
    CVrxTraceScope trace(kFileId, 25);
    for (size_t i = 0; i < m_formats.size(); ++i) {
        const RynCodecFormat& f = m_formats[i];
        if (f.driverId == driverId && f.formatTag == formatTag && f.samplesPerSecond == samplesPerSecond
            && f.averageBytesPerSecond == averageBytesPerSecond && f.channels == channels)
            return int(i);
    }
    return kNone;
}

int CRynAudioCodec::FindFirstFormat(int driverId, uint32_t formatTag) const
{
    CVrxTraceScope trace(kFileId, 26);
    for (size_t i = 0; i < m_formats.size(); ++i)
        if (m_formats[i].driverId == driverId && m_formats[i].formatTag == formatTag)
            return int(i);
    return kNone;
}

const RynCodecEntry& CRynAudioCodec::GetEntry(int index) const
{
    CVrxTraceScope trace(kFileId, 9);
    if (index < 0 || index >= int(m_entries.size())) {
        AssertFail(692);
        static const RynCodecEntry none;
        return none;
    }
    return m_entries[size_t(index)];
}

const RynCodecFormat& CRynAudioCodec::GetFormat(int index) const
{
    CVrxTraceScope trace(kFileId, 10);
    if (index < 0 || index >= int(m_formats.size())) {
        AssertFail(751);
        static const RynCodecFormat none;
        return none;
    }
    return m_formats[size_t(index)];
}

bool CRynAudioCodec::Open(const std::vector<int16_t>& source, RynCodecChoice& choice)
{
    CVrxTraceScope trace(kFileId, 6);
    if (!m_enumerated) {
        AssertFail(290);
        return false;
    }
    if (!ResolveChoice(choice))
        return false;
    Close();
    const int driver = FindDriverByName(choice.name);
    if (driver == kNone) {
        AssertFail(307);
        return false;
    }
    const int id = m_entries[size_t(driver)].driverId;
    const int index = FindFormat(id, choice.formatTag, choice.samplesPerSecond, choice.averageBytesPerSecond,
                                 choice.channels);
    if (index == kNone) {
        AssertFail(311);
        return false;
    }
    const RynCodecFormat& format = m_formats[size_t(index)];
    // PCM needs no conversion: WAVE files are written as they are rendered.
    if (format.kbps == 0)
        return false;
    m_source = &source;
    m_inputRate = kSourceRate;
    m_inputChannels = 2;
    if (format.samplesPerSecond != kSourceRate || format.channels != 2) {
        m_twoStage = true;
        m_reducer = std::make_unique<PcmRateReducer>();
        if (!m_reducer->Setup(kSourceRate, int(format.samplesPerSecond), int(format.channels))) {
            Close();
            return false;
        }
        m_inputRate = int(format.samplesPerSecond);
        m_inputChannels = int(format.channels);
        m_intermediate.reserve(m_reducer->TargetFrames(source.size() / 2) * size_t(m_inputChannels));
    }
    m_encoder = std::make_unique<Mp3Encoder>();
    if (!m_encoder->Open({int(format.samplesPerSecond), int(format.channels), format.kbps}, m_inputRate,
                         m_inputChannels)) {
        Close();
        return false;
    }
    m_open = true;
    return true;
}

bool CRynAudioCodec::Convert(uint32_t budgetMs, int& percent)
{
    CVrxTraceScope trace(kFileId, 7);
    percent = 0;
    if (!m_enumerated || !m_open) {
        AssertFail(434);
        return true;
    }
    if (m_finished) {
        percent = 100;
        return true;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const size_t sourceFrames = m_source->size() / 2;
    const std::vector<int16_t>& input = m_twoStage ? m_intermediate : *m_source;
    while (Clock::now() - start <= std::chrono::milliseconds(budgetMs)) {
        // One second of its input a pass, for either stage.
        if (m_twoStage && m_firstPosition < sourceFrames) {
            const size_t count = std::min<size_t>(kSourceRate, sourceFrames - m_firstPosition);
            m_reducer->Convert(*m_source, m_firstPosition, count, m_intermediate);
            m_firstPosition += count;
            continue;
        }
        const size_t inputFrames = input.size() / size_t(m_inputChannels);
        const size_t count = std::min<size_t>(size_t(m_inputRate), inputFrames - m_position);
        if (count > 0
            && !m_encoder->Encode(input.data() + m_position * size_t(m_inputChannels), int(count), m_output))
            return true;
        m_position += count;
        if (m_position >= inputFrames) {
            // The encoder holds the last frames back until it is flushed.
            if (!m_encoder->Finish(m_output))
                return true;
            m_finished = true;
            break;
        }
    }
    const auto share = [](int scale, size_t done, size_t total) {
        return total == 0 ? scale : MulDiv(scale, int32_t(done), int32_t(total));
    };
    const size_t inputFrames = input.size() / size_t(m_inputChannels);
    if (m_finished)
        percent = 100;
    else if (!m_twoStage)
        percent = share(100, m_position, inputFrames);
    else if (m_firstPosition < sourceFrames)
        percent = share(50, m_firstPosition, sourceFrames);
    else
        percent = 50 + share(50, m_position, inputFrames);
    return m_finished;
}

const std::vector<uint8_t>* CRynAudioCodec::GetOutput() const
{
    CVrxTraceScope trace(kFileId, 27);
    return m_enumerated && m_open && m_finished ? &m_output : nullptr;
}

void CRynAudioCodec::Close()
{
    CVrxTraceScope trace(kFileId, 8);
    m_encoder.reset();
    m_output.clear();
    m_output.shrink_to_fit();
    m_reducer.reset();
    m_intermediate.clear();
    m_intermediate.shrink_to_fit();
    m_source = nullptr;
    m_firstPosition = 0;
    m_position = 0;
    m_inputRate = 0;
    m_inputChannels = 0;
    m_open = false;
    m_twoStage = false;
    m_finished = false;
}
