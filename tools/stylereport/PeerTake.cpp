/*
 * Has the MMA program play a chart of one groove and turns the MIDI file it writes into a take.
 * The chart goes to a folder, the program is run on it and waited for, and the resulting file is
 * parsed into one list of channel events in time order, each tagged with its part. From that list
 * note-ons are paired with note-offs and pedal presses with releases. The same list, filtered by
 * part, is turned back into a stream when loudness is wanted. If the run or the reading fails, the
 * take comes back with its name and tempo but no notes.
 */
#include "tools/stylereport/Render.h"
#include "tools/stylereport/Takes.h"

#include "framework/foundation/KepMidiEvent.h"
#include "framework/foundation/KepMidiStream.h"
#include "framework/foundation/KepMidiTrack.h"

#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <map>

extern char** environ;

namespace stylereport {
namespace {

// A channel event at its absolute tick. The part is filled in once the whole track is read,
// because it depends on the track's name.
struct RawEvent {
    int32_t tick;
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
    int part;
};

struct MidiFile {
    // Ticks a quarter note, the divisor that turns ticks into beats.
    int division = 0;
    uint32_t tempo = 500000; // microseconds a quarter
    std::vector<RawEvent> events;
};

// Which part a peer track plays, by its channel and name.
int PartOf(int channel, const std::string& name)
{
    // Channel 9, counted from 0, is the General MIDI drum channel, and it decides before any name
    // is looked at.
    if (channel == 9)
        return kDrums;
    if (name.find("Bass") != std::string::npos || name.find("Walk") != std::string::npos)
        return kBass;
    if (name.find("Chord") != std::string::npos || name.find("Plectrum") != std::string::npos)
        return kComp;
    // Whatever no test above claims is a pad, so a track without a name lands here too.
    return kPad;
}

// Reads a number stored high byte first: 0x01 0xE0 gives 480. Bytes beyond the end of the string
// are left out of the value.
uint32_t Be(const std::string& bytes, size_t at, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count && at + size_t(i) < bytes.size(); ++i)
        value = value << 8 | uint8_t(bytes[at + size_t(i)]);
    return value;
}

// A Standard MIDI File of the peer: its notes and channel events; false when unreadable.
bool ReadMidiFile(const std::string& path, MidiFile& file)
{
    std::error_code code;
    const auto size = std::filesystem::file_size(path, code);
    if (code || size > (1u << 24))
        return false;
    std::string bytes(size_t(size), '\0');
    std::ifstream in(path, std::ios::binary);
    if (!in.read(bytes.data(), std::streamsize(bytes.size())))
        return false;
    if (bytes.size() < 14 || bytes.compare(0, 4, "MThd") != 0)
        return false;
    const int tracks = int(Be(bytes, 10, 2));
    file.division = int(Be(bytes, 12, 2));
    // A division with the top bit set counts ticks by time code frames instead of quarter notes,
    // which gives no beats to measure in; zero could not be divided by.
    if (file.division <= 0 || file.division >= 0x8000)
        return false;
    // The header's own length says where the first track begins: 14 for the usual six bytes,
    // further on for a longer header.
    size_t at = 8 + Be(bytes, 4, 4);
    for (int t = 0; t < tracks && at + 8 <= bytes.size(); ++t) {
        // Cut to the file's size, so a track that claims more bytes than there are ends with the
        // file.
        const size_t end = std::min(bytes.size(), at + 8 + Be(bytes, at + 4, 4));
        at += 8;
        std::string name;
        std::vector<RawEvent> events;
        int32_t tick = 0;
        uint8_t running = 0;
        while (at < end) {
            uint32_t delta = 0;
            do {
                // Seven bits a byte, with the high bit set while more follow: 0x83 0x60 is 3 * 128
                // + 96, or 480 ticks.
                delta = delta << 7 | (uint8_t(bytes[at]) & 0x7F);
            } while ((uint8_t(bytes[at++]) & 0x80) != 0 && at < end);
            tick += int32_t(delta);
            if (at >= end)
                break;
            uint8_t status = uint8_t(bytes[at]);
            // Meta and system exclusive events carry their own length, by which their contents are
            // stepped over once the name or tempo has been taken.
            if (status == 0xFF || status == 0xF0 || status == 0xF7) {
                const uint8_t type = status == 0xFF ? uint8_t(bytes[at + 1]) : 0;
                at += status == 0xFF ? 2 : 1;
                uint32_t length = 0;
                do {
                    length = length << 7 | (uint8_t(bytes[at]) & 0x7F);
                } while ((uint8_t(bytes[at++]) & 0x80) != 0 && at < end);
                if (type == 0x03)
                    name = bytes.substr(at, length);
                // Just a tempo at the very start counts, so one tempo holds for the whole file.
                if (type == 0x51 && length == 3 && tick == 0)
                    file.tempo = Be(bytes, at, 3);
                at += length;
                continue;
            }
            // A byte without the high bit is already data: the event repeats the last channel
            // status, and the position must stay where it is.
            if ((status & 0x80) != 0)
                ++at;
            else
                status = running;
            running = status;
            // Program changes and channel pressure have one data byte, other channel messages two.
            // A wrong width would put the reader out of step for the rest of the track.
            const int width = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            const uint8_t d1 = uint8_t(bytes[at]);
            const uint8_t d2 = width == 2 ? uint8_t(bytes[at + 1]) : 0;
            at += size_t(width);
            events.push_back({tick, status, d1, d2, 0});
        }
        for (RawEvent& e : events)
            e.part = PartOf(e.status & 0x0F, name);
        file.events.insert(file.events.end(), events.begin(), events.end());
        at = end;
    }
    // The tracks were appended one after another. A stable sort keeps the file's order within a
    // tick, so a note's release written before its next strike stays before it.
    std::stable_sort(file.events.begin(), file.events.end(), [](const RawEvent& a, const RawEvent& b) { return a.tick < b.tick; });
    return true;
}

bool RunPeer(const std::string& chart, const std::string& midi)
{
    std::vector<std::string> args {"mma", "-f", midi, chart};
    // These pointers lead into the strings of args, which must stay unchanged until the program
    // has been started. No shell is involved, so spaces in a path need no quoting.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, "mma", &files, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&files);
    int status = 0;
    // Waiting here matters: the MIDI file is read as soon as this function returns true.
    if (!started || waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The peer's events as a stream: everything but the notes of the parts left out.
void StreamOf(CKepMidiStream& stream, const MidiFile& file, int onlyPart)
{
    CKepMidiTrack track;
    CKepMidiEvent event;
    for (const RawEvent& e : file.events) {
        const uint8_t kind = e.status & 0xF0;
        const uint8_t channel = e.status & 0x0F;
        const bool note = kind == 0x80 || kind == 0x90;
        // Just notes are filtered. Programs, volumes and pedals of the other parts stay in, and a
        // negative part lets every note through.
        if (note && onlyPart >= 0 && e.part != onlyPart)
            continue;
        track.Insert(e.tick, event.SetChannelMessage(kind, channel, e.data1, e.data2), false);
    }
    // Tenths of a beat a minute, rounded: 500000 microseconds a quarter gives 1200.
    const uint16_t tempo = uint16_t((600000000.0 / file.tempo) + 0.5);
    stream.BuildFromTracks(1, &track, tempo, 0x3FFF, 40, file.division, 0, KEP_NONE, false, 0);
}

Loudness PartLoudness(const MidiFile& file, int onlyPart)
{
    CKepMidiStream stream;
    StreamOf(stream, file, onlyPart);
    return RenderLoudness(stream);
}

} // namespace

Take PeerTake(const std::string& groove, int tempo, const std::string& folder, bool render)
{
    Take take;
    take.name = "MMA " + groove;
    take.tempo = tempo;
    const std::string chart = folder + "/" + groove + "-" + std::to_string(tempo) + ".mma";
    const std::string midi = folder + "/" + groove + "-" + std::to_string(tempo) + ".mid";
    {
        // The stream lives in a block of its own, so the chart is flushed and closed before the
        // program opens it.
        std::ofstream out(chart);
        out << "Tempo " << tempo << "\nGroove " << groove << "\nRndSeed 1\n";
        for (int bar = 0; bar < take.bars; ++bar)
            out << bar + 1 << " " << kChordNames[bar] << "\n";
    }
    MidiFile file;
    if (!RunPeer(chart, midi) || !ReadMidiFile(midi, file))
        return take;
    // The file's tempo replaces the one asked for, so the take's milliseconds agree with what was
    // written.
    take.tempo = int(60000000.0 / file.tempo + 0.5);
    std::map<std::pair<int, int>, size_t> sounding; // channel and pitch to the note
    std::map<int, double> pedalDown;                 // channel to the pedal's press
    for (const RawEvent& e : file.events) {
        const uint8_t kind = e.status & 0xF0;
        if (kind == 0xB0 && e.data1 == 64) {
            const double at = double(e.tick) / file.division;
            const auto down = pedalDown.find(e.status & 0x0F);
            // A repeated press while the pedal is down keeps the first press as the start of the
            // span.
            if (e.data2 >= 64 && down == pedalDown.end())
                pedalDown[e.status & 0x0F] = at;
            else if (e.data2 < 64 && down != pedalDown.end()) {
                take.pedal[size_t(e.part)].emplace_back(down->second, at);
                pedalDown.erase(down);
            }
            continue;
        }
        const std::pair<int, int> key {e.status & 0x0F, e.data1};
        // A note-on with velocity 0 is a release in MIDI and goes to the branch below.
        if (kind == 0x90 && e.data2 > 0) {
            // An index and not a pointer, because the vector may move its notes as it grows.
            sounding[key] = take.notes.size();
            take.notes.push_back({double(e.tick) / file.division, 0, e.data1, e.data2, e.part});
        } else if (kind == 0x80 || kind == 0x90) {
            const auto it = sounding.find(key);
            if (it != sounding.end()) {
                TakeNote& note = take.notes[it->second];
                // Known just at the release: with 480 ticks a quarter, a note from tick 960 to
                // 1200 starts at beat 2 and lasts half a beat.
                note.length = double(e.tick) / file.division - note.beat;
                sounding.erase(it);
            }
        }
    }
    if (!render)
        return take;
    // One full render for each part and another for the peak of them together, which is why the
    // caller can turn rendering off.
    for (int part = 0; part < kParts; ++part)
        take.levelDb[size_t(part)] = PartLoudness(file, part).rmsDb;
    take.peakDb = PartLoudness(file, -1).peakDb;
    return take;
}

} // namespace stylereport
