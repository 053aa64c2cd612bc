#pragma once
// A song as a musician writes it down: a text chart of headings, then one line per bar with
// its chords, melody and lyrics. The format is described in content/songs/README.md.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace songgen {

// Ticks of a quarter note in every chart.
inline constexpr int32_t kQuarter = 144;

struct ChartChord {
    std::string name; // as written: "Am7", "G/B"
    int32_t tick = 0; // from the song's start
};

struct ChartNote {
    int32_t tick = 0;
    int32_t duration = 0;
    int pitch = 60;
    int velocity = 90;
};

struct ChartLyric {
    int32_t tick = 0;
    int32_t duration = 0;
    std::string text;
};

// A marker at a bar: its label and substyle (0 for the intro, 1-4 Main A-D, 16 the ending).
struct ChartMarker {
    int bar = 0;
    std::string label;
    int substyle = 0;
};

// A tempo change at a bar: a step at the bar's start, or a ramp reached at its end.
struct ChartTempo {
    int bar = 0;
    int bpm = 120;
    bool ramp = false;
};

// From this bar on the accompaniment plays another style, at its own level against the Band
// heading's (a chorus in a quieter style brought up, a louder one down).
struct ChartStyle {
    int bar = 0;
    std::string name;
    int bandDb = 0;
};

struct SongChart {
    std::string title;
    std::string music;     // the composer
    std::string lyrics;    // the lyricist, empty without words
    std::string arranger;
    std::string copyright;
    std::string comments;
    int beats = 4;         // meter numerator
    int unit = 4;          // meter denominator
    uint16_t key = 1;      // the major key as a spelled note code (C is 1)
    int tempo = 120;
    int melodySound = 0;   // General MIDI program of the melody, 0-127
    int bandDb = 0;        // the accompaniment's level against its styles' levels, -12 to 0 dB
    std::vector<ChartStyle> styles; // the first at bar 0
    int bars = 0;
    std::vector<std::vector<ChartChord>> chords; // per bar, at least one
    std::vector<ChartNote> melody;
    std::vector<ChartLyric> lyricLines;
    std::vector<ChartMarker> markers;
    std::vector<ChartTempo> tempos;

    int32_t BarTicks() const { return beats * kQuarter * 4 / unit; }
    uint16_t Meter() const { return uint16_t(beats << 8 | unit); }
};

// Reads a chart; false with a message naming the line when the text is not a valid chart
// (an unknown heading, a bar whose notes do not fill it, a lyric without a note...).
bool ParseSongChart(std::string_view text, SongChart& chart, std::string& error);

// The pitch of a note name such as "c4" (middle C, 60), "f#5" or "bb3"; -1 when it is none.
int ParseNoteName(std::string_view text);

} // namespace songgen
