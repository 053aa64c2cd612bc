#include "music/exchange/MidiSourceTracks.h"

#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventKernel.h"
#include "framework/foundation/KepMidiKinds.h"
#include "platform/core/Cp1252.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr uint16_t kFileId = 2068;
// A line whose notes lie below E3 on average is a bass.
constexpr double kBassPitch = 52;
constexpr uint8_t kNoChannel = 128;
constexpr uint32_t kMetaText = 0x1080FF01;
constexpr uint32_t kMetaTrackName = 0x1080FF03;
constexpr uint32_t kMetaChannelPrefix = 0x1080FF20;

std::string Trimmed(const std::vector<uint8_t>& data)
{
    CVrxTraceScope trace(kFileId, 3);
    std::string text(data.begin(), data.end());
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    size_t first = 0;
    while (first < text.size() && blank(text[first]))
        ++first;
    return text.substr(first);
}

std::string TrackName(const CKepMidiTrack& chunk)
{
    CVrxTraceScope trace(kFileId, 4);
    for (int i = 0; i < chunk.GetCount(); ++i) {
        const CKepEventKernel* event = chunk.GetEvent(i);
        if (event->GetType() == kMetaTrackName)
            return Trimmed(event->GetDataArray());
    }
    return {};
}

// Names, texts, channel prefixes and ports alone make no source.
bool OnlyLabels(const CKepMidiTrack& part)
{
    CVrxTraceScope trace(kFileId, 5);
    for (int i = 0; i < part.GetCount(); ++i) {
        const uint32_t kind = part.GetEvent(i)->GetType();
        if (kind != kMetaText && kind != kMetaTrackName && kind != kMetaChannelPrefix && kind != KEP_MIDI_META_PORT)
            return false;
    }
    return true;
}

std::string Formatted(const std::string& format, int number)
{
    CVrxTraceScope trace(kFileId, 6);
    char text[64];
    std::snprintf(text, sizeof text, format.c_str(), number);
    return text;
}
} // namespace

void BuildMidiSourceTracks(const std::vector<CKepMidiTrack>& chunks, int format, const MidiSourceLabels& labels,
                           std::vector<std::unique_ptr<MidiImportSource>>& sources)
{
    CVrxTraceScope trace(kFileId, 1);
    sources.clear();
    for (size_t c = 0; c < chunks.size(); ++c) {
        // The one chunk of a file of format 0 is named after the song, not an instrument.
        const std::string trackName = format != 0 ? TrackName(chunks[c]) : std::string();
        std::string prefix;
        if (format != 0) {
            prefix = trackName;
            if (prefix.empty())
                prefix = Formatted(labels.chunkFormat, int(c) + 1);
            prefix += " / ";
        }
        std::vector<uint8_t> channels;
        chunks[c].GetChannels(channels);
        for (const uint8_t channel : channels) {
            auto source = std::make_unique<MidiImportSource>();
            chunks[c].CopyChannel(source->events, channel);
            if (channel == kNoChannel && (source->events.GetCount() == 0 || OnlyLabels(source->events)))
                continue;
            source->channel = channel;
            source->trackName = trackName;
            source->name = prefix + (channel == kNoChannel
                    ? labels.common : Formatted(labels.channelFormat, channel + (labels.channelsFromOne ? 1 : 0)));
            sources.push_back(std::move(source));
        }
    }
}

void ReadMidiTextsAsProgramText(std::vector<CKepMidiTrack>& chunks)
{
    CVrxTraceScope trace(kFileId, 8);
    // Meta events 0x01-0x07: text, copyright, track name, instrument, lyric, marker, cue.
    const auto isText = [](uint32_t kind) { return kind > kMetaText - 1 && kind < kMetaText + 7; };
    bool wide = false;
    for (const CKepMidiTrack& chunk : chunks) {
        for (int i = 0; i < chunk.GetCount(); ++i) {
            if (!isText(chunk.GetTypeAt(i)))
                continue;
            const std::vector<uint8_t>& data = chunk.GetEvent(i)->GetDataArray();
            if (std::all_of(data.begin(), data.end(), [](uint8_t b) { return b < 0x80; }))
                continue;
            const std::string bytes(data.begin(), data.end());
            // Accented text that does not read as UTF-8 comes back unchanged.
            if (FileNameToCp1252(bytes) == bytes)
                return;
            wide = true;
        }
    }
    if (!wide)
        return;
    for (CKepMidiTrack& chunk : chunks) {
        for (int i = 0; i < chunk.GetCount(); ++i) {
            if (isText(chunk.GetTypeAt(i))) {
                CKepEventKernel* event = chunk.GetEvent(i);
                const std::vector<uint8_t>& data = event->GetDataArray();
                event->SetDataString(Utf8ToCp1252(std::string(data.begin(), data.end())));
            }
        }
    }
}

std::string FindMidiFileTitle(const std::vector<CKepMidiTrack>& chunks, const std::string& controlName)
{
    CVrxTraceScope trace(kFileId, 2);
    const std::string name = chunks.empty() ? std::string() : TrackName(chunks.front());
    return name == controlName ? std::string() : name;
}

std::vector<bool> AutoselectMidiSources(const std::vector<std::unique_ptr<MidiImportSource>>& sources, int quota)
{
    CVrxTraceScope trace(kFileId, 7);
    std::vector<bool> marked(sources.size(), false);
    std::vector<int> notes(sources.size(), 0);
    for (size_t i = 0; i < sources.size(); ++i) {
        marked[i] = sources[i]->channel == 9 || sources[i]->channel == 128;
        notes[i] = sources[i]->events.CountNoteOns();
    }
    for (int taken = 0; taken < quota; ++taken) {
        size_t best = sources.size();
        for (size_t i = 0; i < sources.size(); ++i)
            if (!marked[i] && notes[i] > 0 && (best == sources.size() || notes[i] > notes[best]))
                best = i;
        if (best == sources.size())
            break;
        marked[best] = true;
    }
    // The bass is never left out: every line in the bass register is chosen beside the others
    // (a groove's walk and its bass figure are both the bass, however few notes they play; the
    // destination page gives them the song's bass track).
    for (size_t i = 0; i < sources.size(); ++i) {
        if (quota <= 0 || sources[i]->channel == 9 || sources[i]->channel == kNoChannel || notes[i] == 0)
            continue;
        double sum = 0;
        for (int e = 0; e < sources[i]->events.GetCount(); ++e) {
            const CKepEventKernel* event = sources[i]->events.GetEvent(e);
            if (event->GetType() == KEP_MIDI_NOTE_ON)
                sum += event->GetByte(1);
        }
        if (sum / notes[i] < kBassPitch)
            marked[i] = true;
    }
    return marked;
}
