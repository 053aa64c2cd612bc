/*
 * Builds one band song in memory and turns the same notes into the inputs of two synthesizers.
 * MakeBand returns a Band of raw MIDI messages in time order; MakeStream converts it to a
 * VrmStreamJob for rendering inside the process, and WriteMidiFile serializes it for
 * CommandLineRender, which needs that file on disk before it starts its child process.
 * WriteMidiFile depends on the time order, because it stores the distance between neighbouring
 * events. Seconds is the shared stopwatch, so both sides are timed by the same steady clock.
 */
#pragma once
// The audio benchmarks' song: a band over 4/4 bars at 120 beats per minute and 480 ticks per
// quarter, as notes for the software synthesizer's stream and as a MIDI file for the
// command-line synthesizer that the figures are taken against.
#include "framework/foundation/KepMidiEvent.h"
#include "framework/foundation/KepMidiKinds.h"
#include "framework/foundation/KepMidiStream.h"
#include "framework/foundation/KepMidiTrack.h"
#include "platform/core/MulDiv.h"
#include "platform/midi/SoftSynth.h"
#include "platform/vrmulti/VrmStreamPlayer.h"

#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace bandsong {

// The tick is absolute, counted from the start of the song, and the bytes are a whole MIDI
// message: status with channel, pitch, velocity.
struct Note {
    int32_t tick;
    std::array<uint8_t, 3> bytes;
};

struct Band {
    std::vector<Note> notes;                          // note-ons and note-offs in time order
    std::vector<std::array<uint8_t, 2>> programs;     // program changes at the start
};

constexpr int kTicksPerQuarter = 480;

// Drums, bass, piano chords, a string pad and a melody; a full band adds a guitar, an organ and
// a second melody.
inline Band MakeBand(int bars, bool full)
{
    Band band;
    std::vector<Note>& notes = band.notes;
    // Adds both ends of a note at once. The lengths used below stay shorter than the distance to
    // the next strike of the same pitch on that channel, such as 220 ticks for a bass note in a
    // 240-tick eighth, so a note-off never cuts a later note.
    auto note = [&](int32_t tick, int32_t length, uint8_t channel, uint8_t pitch, uint8_t velocity) {
        notes.push_back({tick, {uint8_t(0x90 | channel), pitch, velocity}});
        notes.push_back({tick + length, {uint8_t(0x80 | channel), pitch, 0}});
    };
    const uint8_t roots[] = {48, 53, 55, 48, 57, 53, 55, 55};
    for (int bar = 0; bar < bars; ++bar) {
        const int32_t start = bar * 4 * kTicksPerQuarter;
        const uint8_t root = roots[bar % 8];
        for (int beat = 0; beat < 4; ++beat) {
            const int32_t t = start + beat * kTicksPerQuarter;
            note(t, 120, 9, beat % 2 ? 38 : 36, 100);
            note(t, 60, 9, 42, 70);
            note(t + 240, 60, 9, 42, 60);
            // The bass plays an octave below the root on the beat and the fifth above that on the
            // off-beat: root 48 gives 36, then 43.
            note(t, 220, 1, uint8_t(root - 12), 90);
            note(t + 240, 220, 1, uint8_t(root - 5), 80);
            // The melody climbs by semitones and wraps after seven: bar 3, beat 2 gives 48 + 24 +
            // 5 = 77.
            note(t + 240, 200, 3, uint8_t(root + 24 + (bar + beat) % 7), 85);
        }
        for (int half = 0; half < 2; ++half)
            for (uint8_t interval : {0, 4, 7})
                note(start + half * 960, 900, 0, uint8_t(root + 12 + interval), 75);
        for (uint8_t interval : {0, 7, 12, 16})
            note(start, 1900, 2, uint8_t(root + interval), 55);
        if (!full)
            continue;
        for (int eighth = 0; eighth < 8; ++eighth)
            note(start + eighth * 240, 200, 4, uint8_t(root + 12 + (eighth % 3) * 4), 70);
        note(start, 1800, 5, uint8_t(root + 7), 50);
        note(start + 960, 900, 6, uint8_t(root + 28 - bar % 5), 80);
    }
    // Needed because each note-off was added directly behind its note-on and the parts were added
    // one after another. The stable sort keeps events of the same tick in the order they were
    // added, so the result is fully determined.
    std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.tick < b.tick; });
    band.programs = {{0xC0, 0}, {0xC1, 33}, {0xC2, 48}, {0xC3, 73}};
    if (full)
        band.programs.insert(band.programs.end(), {{0xC4, 25}, {0xC5, 16}, {0xC6, 65}});
    return band;
}

inline void WriteMidiFile(const Band& band, const std::string& path)
{
    std::vector<uint8_t> track;
    // Writes a MIDI variable-length number. The loop collects groups of seven bits from the lowest
    // up, marking all but the lowest with 0x80, and the bytes then go out in reverse. For 240 it
    // collects 0x70 and 0x81 and writes 81 70. Five bytes are enough for any 32-bit value.
    auto delta = [&](uint32_t value) {
        uint8_t bytes[5];
        int n = 0;
        bytes[n++] = value & 0x7F;
        while (value >>= 7)
            bytes[n++] = uint8_t(0x80 | (value & 0x7F));
        while (n)
            track.push_back(bytes[--n]);
    };
    delta(0);
    // The tempo event: 0x07A120 is 500,000 microseconds per quarter, which is 120 beats per
    // minute.
    track.insert(track.end(), {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
    for (const auto& program : band.programs) {
        delta(0);
        track.insert(track.end(), program.begin(), program.end());
    }
    int32_t last = 0;
    for (const Note& n : band.notes) {
        // Needs notes in time order; a step backwards would wrap to a huge unsigned delta.
        delta(uint32_t(n.tick - last));
        last = n.tick;
        track.insert(track.end(), n.bytes.begin(), n.bytes.end());
    }
    delta(0);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    std::ofstream file(path, std::ios::binary);
    const uint8_t header[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, kTicksPerQuarter >> 8, kTicksPerQuarter & 0xFF,
                              'M', 'T', 'r', 'k'};
    file.write(reinterpret_cast<const char*>(header), sizeof header);
    // The chunk length precedes the data and is big-endian, so the track is completed in memory
    // before anything is written.
    const uint32_t size = uint32_t(track.size());
    const uint8_t length[] = {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)};
    file.write(reinterpret_cast<const char*>(length), 4);
    file.write(reinterpret_cast<const char*>(track.data()), std::streamsize(track.size()));
}

// The stream as the compiler hands it over: one event list merged into a stream buffer.
inline VrmStreamJob MakeStream(const Band& band)
{
    // The static makes the registration run once per process, before the first event is made,
    // however many streams are built.
    static const bool registered = [] {
        KepRegisterMidiKinds();
        return true;
    }();
    (void)registered;
    CKepMidiTrack track;
    CKepMidiEvent event;
    for (const auto& program : band.programs)
        track.Insert(0, event.SetProgram(program[0] & 0x0F, program[1]), false);
    for (const Note& n : band.notes) {
        const uint8_t channel = n.bytes[0] & 0x0F;
        track.Insert(n.tick,
                     (n.bytes[0] & 0xF0) == 0x90 ? event.SetNoteOn(channel, n.bytes[1], n.bytes[2])
                                                 : event.SetNoteOff(channel, n.bytes[1], 0),
                     false);
    }
    CKepMidiStream stream;
    stream.BuildFromTracks(1, &track, 1200, 0x3FFF, 40, kTicksPerQuarter, 0, KEP_NONE, false, 0);
    VrmStreamJob job;
    job.ticksPerQuarter = stream.GetTicksPerQuarter();
    job.tempo = stream.GetTempo();
    job.masterVolume = stream.GetMasterVolume();
    job.reverb = 0xFFFF;
    // The buffer size is in bytes, hence the division by four for the end pointer. The job takes
    // its own copy, since the stream ends with this function.
    job.first.assign(stream.GetBuffer(), stream.GetBuffer() + stream.GetBufferSize() / 4);
    return job;
}

inline double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Wall time of the command-line synthesizer rendering the file, or -1 when it is not installed.
inline double CommandLineRender(const std::string& midi, const std::string& wav)
{
    const char* program = "/usr/bin/fluidsynth";
    if (access(program, X_OK) != 0)
        return -1;
    std::vector<std::string> args{program, "-ni", "-q", "-F", wav, "-r", "44100", SoftSynth::DefaultSoundFont(), midi};
    // These pointers lead into the strings of args, so args must stay unchanged until the spawn;
    // the null entry ends the list.
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    // Taken before the spawn, so the time includes process start and loading the SoundFont.
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program, &files, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&files);
    return Seconds(start);
}

} // namespace bandsong
