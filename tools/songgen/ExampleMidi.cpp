/*
 * Turns a chart into the bytes of a Standard MIDI File. Each Track gathers events at absolute
 * ticks in whatever order the arranging code adds them; WriteChunk later sorts them and turns the
 * ticks into the delta times the format wants. MakeExampleMidi fills the tracks from the chart's
 * melody, chords and meter, then writes the header and the chunks. The output is cleared only
 * after every chord has been understood, so a failure leaves the caller's bytes as they were.
 */
#include "tools/songgen/ExampleMidi.h"

#include "tools/songgen/ChordNames.h"

#include <algorithm>

namespace songgen {
namespace {

constexpr uint8_t kKick = 36;
constexpr uint8_t kSnare = 38;
constexpr uint8_t kHat = 42;
constexpr uint8_t kCrash = 49;

struct Event {
    int32_t tick;
    // Meta events share 0 with the note-offs and program changes take 1, so a track's sound is set
    // before a note-on at tick 0.
    int order; // note-offs before note-ons at the same tick
    std::vector<uint8_t> data;
};

class Track {
public:
    void Meta(int32_t tick, uint8_t type, const std::vector<uint8_t>& data)
    {
        std::vector<uint8_t> bytes {0xFF, type};
        Length(bytes, uint32_t(data.size()));
        bytes.insert(bytes.end(), data.begin(), data.end());
        m_events.push_back({tick, 0, bytes});
    }
    void Text(int32_t tick, uint8_t type, const std::string& text)
    {
        Meta(tick, type, std::vector<uint8_t>(text.begin(), text.end()));
    }
    void Program(uint8_t channel, uint8_t program)
    {
        m_events.push_back({0, 1, {uint8_t(0xC0 | channel), program}});
    }
    void Note(uint8_t channel, int32_t tick, int32_t duration, int pitch, int velocity)
    {
        // A note-on with velocity 0 means a note-off in MIDI, so the velocity is kept at 1 or
        // more.
        m_events.push_back({tick, 2, {uint8_t(0x90 | channel), uint8_t(pitch), uint8_t(std::clamp(velocity, 1, 127))}});
        // The off lies at least one tick after its on; at the same tick its lower order would sort
        // it first and leave the note sounding.
        m_events.push_back({tick + std::max<int32_t>(1, duration), 0, {uint8_t(0x80 | channel), uint8_t(pitch), 0}});
    }
    void WriteChunk(std::vector<uint8_t>& out)
    {
        // Each off is added right after its on, so the list is out of order where notes overlap,
        // and a delta taken from it could be negative. The stable sort keeps meta events of one
        // tick as they were added.
        std::stable_sort(m_events.begin(), m_events.end(),
            [](const Event& a, const Event& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });
        std::vector<uint8_t> body;
        int32_t last = 0;
        for (const Event& event : m_events) {
            Length(body, uint32_t(event.tick - last));
            last = event.tick;
            body.insert(body.end(), event.data.begin(), event.data.end());
        }
        body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        Word(out, uint32_t(body.size()), 4);
        out.insert(out.end(), body.begin(), body.end());
    }
    static void Word(std::vector<uint8_t>& out, uint32_t value, int bytes)
    {
        for (int i = bytes - 1; i >= 0; --i)
            out.push_back(uint8_t(value >> (8 * i)));
    }

private:
    // A variable-length quantity: seven bits a byte, the high bit set on all but the last.
    static void Length(std::vector<uint8_t>& out, uint32_t value)
    {
        // Five groups of seven bits hold any 32-bit value. They come out lowest first and are
        // written in reverse: 480 is stored as 0x60, 0x03 and written as 0x83 0x60.
        uint8_t bytes[5];
        int count = 0;
        do {
            bytes[count++] = uint8_t(value & 0x7F);
            value >>= 7;
        } while (value != 0);
        while (count > 0) {
            --count;
            out.push_back(uint8_t(bytes[count] | (count > 0 ? 0x80 : 0)));
        }
    }

    std::vector<Event> m_events;
};

// The pitch of a pitch class nearest above a floor.
int Above(int pitchClass, int floor)
{
    // Tries the floor's own octave first: for floor 55 that starts at 48, so class 7 gives 55
    // itself, while class 0 gives 48 and is raised to 60.
    int pitch = floor - (floor % 12) + pitchClass;
    return pitch < floor ? pitch + 12 : pitch;
}

} // namespace

bool MakeExampleMidi(const SongChart& chart, std::vector<uint8_t>& bytes, std::string& error)
{
    const int32_t bar = chart.BarTicks();
    const int32_t beat = kQuarter * 4 / chart.unit;
    Track conductor;
    conductor.Text(0, 0x03, chart.title);
    conductor.Text(0, 0x02, chart.copyright);
    const uint32_t microseconds = uint32_t(60000000 / chart.tempo);
    conductor.Meta(0, 0x51, {uint8_t(microseconds >> 16), uint8_t(microseconds >> 8), uint8_t(microseconds)});
    // The meter's lower number is stored as a power of two: 3 for 8, 1 for 2, 2 for 4.
    conductor.Meta(0, 0x58, {uint8_t(chart.beats), uint8_t(chart.unit == 8 ? 3 : chart.unit == 2 ? 1 : 2), 24, 8});

    Track melody;
    melody.Text(0, 0x03, "Melody");
    melody.Program(0, uint8_t(chart.melodySound));
    for (const ChartNote& note : chart.melody)
        melody.Note(0, note.tick, note.duration - note.duration / 10, note.pitch, note.velocity);

    Track bass;
    bass.Text(0, 0x03, "Bass");
    bass.Program(1, 33);
    Track piano;
    piano.Text(0, 0x03, "Piano");
    piano.Program(2, 0);
    for (int b = 0; b < chart.bars; ++b) {
        const std::vector<ChartChord>& chords = chart.chords[size_t(b)];
        for (size_t i = 0; i < chords.size(); ++i) {
            ChordTones tones;
            if (!ChordTonesOf(chords[i].name, tones)) {
                error = "bar " + std::to_string(b + 1) + ": \"" + chords[i].name + "\" is not a chord the program knows";
                return false;
            }
            const int32_t start = chords[i].tick;
            const int32_t end = i + 1 < chords.size() ? chords[i + 1].tick : (b + 1) * bar;
            // The bass: the root (or the slash bass) on the chord's first beat, the fifth
            // halfway when the chord lasts long enough.
            const int root = Above(tones.bass, 36);
            const int32_t length = end - start;
            if (length >= 2 * beat) {
                bass.Note(1, start, length / 2 - beat / 4, root, 100);
                // Counted from the chord's root even over a slash bass: D/F# plays F# at 42, then
                // A at 45.
                const int fifth = Above((tones.root + 7) % 12, 36);
                bass.Note(1, start + length / 2, length / 2 - beat / 4, fifth, 88);
            } else {
                bass.Note(1, start, length - beat / 4, root, 100);
            }
            // The piano: every chord tone from G3 up, struck on each beat.
            for (int32_t t = start; t < end; t += beat) {
                // Counted from the bar and not from the chord, so a chord that enters on the
                // second beat does not shift the accents.
                const int velocity = (t - b * bar) % (2 * beat) == 0 ? 80 : 66;
                for (const int tone : tones.tones)
                    piano.Note(2, t, beat - beat / 6, Above(tone, 55), velocity);
            }
        }
    }

    Track drums;
    drums.Text(0, 0x03, "Drums");
    for (int b = 0; b < chart.bars; ++b) {
        const int32_t start = b * bar;
        if (b == 0)
            drums.Note(9, start, beat, kCrash, 100);
        for (int i = 0; i < chart.beats; ++i) {
            const int32_t t = start + i * beat;
            drums.Note(9, t, beat / 2, i % 2 == 0 ? kKick : kSnare, i % 2 == 0 ? 104 : 96);
            drums.Note(9, t, beat / 4, kHat, 80);
            drums.Note(9, t + beat / 2, beat / 4, kHat, 62);
        }
    }

    bytes.clear();
    bytes.insert(bytes.end(), {'M', 'T', 'h', 'd'});
    Track::Word(bytes, 6, 4);
    Track::Word(bytes, 1, 2);
    // The number of tracks, which must match the list written below.
    Track::Word(bytes, 5, 2);
    Track::Word(bytes, uint32_t(kQuarter), 2);
    for (Track* track : {&conductor, &melody, &bass, &piano, &drums})
        track->WriteChunk(bytes);
    return true;
}

} // namespace songgen
