/*
 * Builds the examples of the music tutorials, each a record that holds both what its picture shows
 * and the text lines that sound it. Small formatters turn pitches and times into note lines,
 * builders for keyboards, chord cells and rhythms add the picture's fields, and TutorialExamples
 * calls the builders in the order the results are written out. Note times are in milliseconds,
 * while the hits of a rhythm count sixteenths. KeyLabelRows works on a finished keyboard example
 * and finds which labels must drop to a second row.
 */
#include "Examples.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {
// How the black keys are named. A picture names its keys as its lesson spells the notes: a
// chord or scale with sharps (Caug: C E G#) or with flats (Cdim: C Eb Gb); the rest of the
// pictures use the common names.
using Spelling = const char* const*;
// Each spelling is indexed by pitch % 12 with C at 0, so a table needs all twelve names in this
// order.
const char* const kCommon[12] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
const char* const kSharps[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
const char* const kFlats[12] = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};

// The one place that fixes the field order of a note line. The mask is written in hexadecimal
// without a prefix, the other nine fields in decimal.
std::string Line(int kind, int start, int pitch, int extra, uint32_t mask, int program, int part, int velocity,
                 int step, int duration)
{
    // snprintf cuts a longer text at 95 characters instead of overrunning the buffer; the lines
    // built here are less than half that long.
    char text[96];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d,%X,%d,%d,%d,%d,%d", kind, start, pitch, extra, mask, program, part,
                  velocity, step, duration);
    return text;
}

// The optional arguments run velocity, part, program, while Line takes program, part, velocity.
// Note(0, 60, 460) gives 78,0,60,0,0,0,0,96,0,460.
std::string Note(int start, int pitch, int duration, int velocity = 96, int part = 0, int program = 0)
{
    return Line(78, start, pitch, 0, 0, program, part, velocity, 0, duration);
}

// A chord of any pitches (within 21 half steps of the lowest), struck repeat times.
std::string Chord(int start, const std::vector<int>& pitches, int duration, int step = 0, int repeat = 1,
                  int velocity = 90, int part = 0, int program = 0)
{
    // The lowest pitch is the root whatever the order of the list. The list must not be empty,
    // since the result of min_element is read at once.
    const int root = *std::min_element(pitches.begin(), pitches.end());
    uint32_t mask = 0;
    // The top bit stands for the root and each bit below it for one half step more. C E G (60, 64,
    // 67) sets bits 31, 27 and 24, which prints as 89000000.
    for (int pitch : pitches)
        mask |= 1u << (31 - (pitch - root));
    return Line(67, start, root, repeat, mask, program, part, velocity, step, duration);
}

// Here the pitch field holds the first note and the extra field the last, where a chord keeps its
// repeat count. The degrees are half steps above the first note.
std::string Scale(int start, int from, int top, const std::vector<int>& degrees, int step, int duration)
{
    uint32_t mask = 0;
    // Same bit order as in a chord, but folded into one octave: the major scale 0 2 4 5 7 9 11
    // gives AD500000.
    for (int degree : degrees)
        mask |= 1u << (31 - degree % 12);
    return Line(83, start, from, top, mask, 0, 0, 90, step, duration);
}

// The bass note of a chord symbol: the note after a slash, else the root; in the octave from
// the C two octaves below middle C.
int BassOf(const std::string& symbol)
{
    // G/B is read as B and gives 47, F/C as C and gives 36; a symbol without a slash is read from
    // its first letter.
    const size_t slash = symbol.find('/');
    const std::string note = slash == std::string::npos ? symbol : symbol.substr(slash + 1);
    // Half steps above C for the letters A to G, in that order. The note must begin with one of
    // these capitals, or the index falls outside the table.
    static const int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};
    int pitch = kSteps[note[0] - 'A'];
    // Only the second character can be an accidental, so Bdim stays B (11) and Am stays A (9),
    // while Bb becomes 10.
    if (note.size() > 1 && note[1] == '#')
        ++pitch;
    else if (note.size() > 1 && note[1] == 'b')
        --pitch;
    // Adding 12 before the remainder keeps Cb from going negative: -1 becomes 11, so the result
    // stays between 36 and 47.
    return 36 + (pitch + 12) % 12;
}

// The names keep the order of the pitches, so labels[i] belongs to keys[i]; the drawing relies on
// that pairing.
std::vector<std::string> Names(const std::vector<int>& pitches, Spelling spelling)
{
    std::vector<std::string> names;
    for (int pitch : pitches)
        names.push_back(spelling[pitch % 12]);
    return names;
}

// The marked keys must lie between low and low + 12 * octaves, both included, because the drawing
// finds a key's place only inside that range.
Example Keys(const std::string& name, int sound, const std::string& caption, int low, int octaves,
             const std::vector<int>& keys, std::vector<std::string> notes, Spelling spelling = kCommon)
{
    Example example;
    example.kind = Example::kKeyboard;
    example.name = name;
    example.sound = sound;
    example.caption = caption;
    example.low = low;
    example.octaves = octaves;
    example.keys = keys;
    example.labels = Names(keys, spelling);
    example.notes = std::move(notes);
    return example;
}

// A chord shown on one octave (two when it reaches beyond), struck and then broken upward.
Example ChordKeys(const std::string& name, int sound, const std::string& caption, const std::vector<int>& keys,
                  Spelling spelling = kCommon)
{
    // Rounds the first key down to a C, for example 66 to 60. The keys must ascend, as the first
    // is taken for the lowest and the last for the highest.
    const int low = keys.front() / 12 * 12;
    // The second inversion 67 72 76 starts from 60 and its top key is 16 above that, so it gets
    // two octaves; 60 64 67 gets one.
    const int octaves = keys.back() - low >= 12 ? 2 : 1;
    return Keys(name, sound, caption, low, octaves, keys, {Chord(0, keys, 1200), Chord(1400, keys, 1400, 250)}, spelling);
}

// The start note and the lowest C shown are given separately, since most scales here begin in the
// middle of the picture.
Example ScaleKeys(const std::string& name, int sound, const std::string& caption, int low, const std::vector<int>& degrees,
                  int from, Spelling spelling = kCommon)
{
    std::vector<int> keys;
    for (int degree : degrees)
        keys.push_back(from + degree);
    // The degrees leave out the octave, so the closing key is added for the picture; the note line
    // gets it as its top pitch.
    keys.push_back(from + 12);
    return Keys(name, sound, caption, low, 2, keys, {Scale(0, from, from + 12, degrees, 350, 350)}, spelling);
}

// Chord cells; each chord fills one cell of the given length, played as a simple accompaniment
// of a bass note under the chord struck on every beat.
Example Cells(const std::string& name, int sound, const std::string& caption, const std::vector<std::string>& cells,
              const std::vector<std::vector<int>>& chords, int cellLength = 1600, int strikes = 4)
{
    Example example;
    example.kind = Example::kChords;
    example.name = name;
    example.sound = sound;
    example.caption = caption;
    example.cells = cells;
    // The start time also picks the cell: at 3200 with cells of 1600 the bass is read from
    // cells[2]. There may be fewer chords than cells, even none, but not more.
    int start = 0;
    // With the defaults a beat is 400, so each strike lasts 360. The 40 taken off here and from
    // the bass leaves a short gap before the next attack.
    const int beat = cellLength / strikes;
    for (const std::vector<int>& chord : chords) {
        // The bass goes to part 1 with its own program and more velocity, apart from the chord,
        // which stays in part 0.
        example.notes.push_back(Note(start, BassOf(cells[size_t(start / cellLength)]), cellLength - 40, 100, 1, 32));
        std::vector<int> upper(chord.begin(), chord.end());
        example.notes.push_back(Chord(start, upper, beat - 40, 0, strikes, 80));
        start += cellLength;
    }
    return example;
}

// Hits and accents are positions in sixteenths from the start of the first bar. The piano-roll
// examples start from this builder too, then fill the same fields with other meanings.
Example Rhythm(const std::string& name, int sound, const std::string& caption, int beats, int bars,
               const std::vector<int>& hits, const std::vector<int>& accents, std::vector<std::string> notes)
{
    Example example;
    example.kind = Example::kRhythm;
    example.name = name;
    example.sound = sound;
    example.caption = caption;
    example.beats = beats;
    example.bars = bars;
    example.hits = hits;
    example.accents = accents;
    example.notes = std::move(notes);
    return example;
}

// Woodblock clicks on the sixteenths given, each a sixteenth of the tempo long; accents louder.
std::vector<std::string> Clicks(const std::vector<int>& hits, const std::vector<int>& accents, int sixteenth,
                                int pitch = 76)
{
    // Accents are matched by position, not by index. For hits 0 4 8 12 and accents {0} only the
    // first is louder and one half step higher; an accent that is not also a hit makes no click.
    std::vector<std::string> notes;
    for (int hit : hits) {
        const bool accent = std::find(accents.begin(), accents.end(), hit) != accents.end();
        notes.push_back(Note(hit * sixteenth, accent ? pitch + 1 : pitch, sixteenth, accent ? 120 : 75, 0, 115));
    }
    return notes;
}

// The second argument is how many values to make, not where to stop: Every(4, 8) runs from 0 to
// 28, the quarter notes of two 4/4 bars.
std::vector<int> Every(int step, int count, int from = 0)
{
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(from + i * step);
    return values;
}

// C major chords, by name, in the octave above middle C.
const std::vector<int> kC{60, 64, 67}, kF{60, 65, 69}, kG{59, 62, 67}, kAm{60, 64, 69}, kDm{62, 65, 69},
    kEm{59, 64, 67}, kBdim{59, 62, 65}, kE{59, 64, 68};
} // namespace

// An example's name becomes its file name and its sound number heads its entry in the sound list,
// so both must stay unique: a second example with the same name would overwrite the first one's
// picture.
std::vector<Example> TutorialExamples()
{
    std::vector<Example> all;
    // The program's tour.
    all.push_back(Cells("tour-chords", 1041, "A chord track: C  F  G  C", {"C", "F", "G", "C"}, {kC, kF, kG, kC}));
    // Reading chord symbols.
    all.push_back(ChordKeys("sym-c", 2021, "C  (C major)", {60, 64, 67}));
    all.push_back(ChordKeys("sym-cm", 2022, "Cm  (C minor)", {60, 63, 67}));
    all.push_back(ChordKeys("sym-c7", 2031, "C7", {60, 64, 67, 70}));
    all.push_back(ChordKeys("sym-cmaj7", 2032, "Cmaj7", {60, 64, 67, 71}));
    all.push_back(ChordKeys("sym-cm7", 2033, "Cm7", {60, 63, 67, 70}));
    all.push_back(ChordKeys("sym-cdim", 2041, "Cdim", {60, 63, 66}, kFlats));
    all.push_back(ChordKeys("sym-caug", 2042, "Caug  (C+)", {60, 64, 68}, kSharps));
    all.push_back(ChordKeys("sym-csus4", 2043, "Csus4", {60, 65, 67}));
    all.push_back(ChordKeys("sym-c6", 2044, "C6", {60, 64, 67, 69}));
    // Built with Keys directly to hold the chord longer than ChordKeys does. The chord rings until
    // 1400 and the broken one starts at 1600.
    all.push_back(Keys("sym-slash", 2051, "C/E  (C with E in the bass)", 48, 2, {52, 60, 64, 67},
                       {Chord(0, {52, 60, 64, 67}, 1400), Chord(1600, {52, 60, 64, 67}, 1400, 250)}));
    // The sharp spelling is needed for 70, which has to read A# in this chord; the common names
    // would print Bb.
    all.push_back(ChordKeys("sym-fsharp", 2061, "F#  (F sharp major)", {66, 70, 73}, kSharps));
    all.push_back(ChordKeys("sym-bflat", 2062, "Bb  (B flat major)", {58, 62, 65}));
    // Building chords.
    all.push_back(Keys("int-half", 3011, "A half step: C to C#", 60, 1, {60, 61}, {Line(73, 0, 60, 61, 0, 0, 0, 90, 600, 550)}));
    // The interval lines carry their two notes in the pitch and extra fields. With a step of 600
    // and a length of 550 the first note ends just before the second begins.
    all.push_back(Keys("int-whole", 3012, "A whole step: C to D", 60, 1, {60, 62}, {Line(73, 0, 60, 62, 0, 0, 0, 90, 600, 550)}));
    // The pair is given twice: first a step of 600 apart, then from 1300 with no step, so the two
    // notes sound together for 1000.
    all.push_back(Keys("int-major3", 3013, "A major third: C to E, four half steps", 60, 1, {60, 64},
                       {Line(73, 0, 60, 64, 0, 0, 0, 90, 600, 550), Line(73, 1300, 60, 64, 0, 0, 0, 90, 0, 1000)}));
    all.push_back(Keys("int-minor3", 3014, "A minor third: C to Eb, three half steps", 60, 1, {60, 63},
                       {Line(73, 0, 60, 63, 0, 0, 0, 90, 600, 550), Line(73, 1300, 60, 63, 0, 0, 0, 90, 0, 1000)}));
    all.push_back(ChordKeys("triad-stack", 3021, "C - E - G: two thirds stacked", {60, 64, 67}));
    all.push_back(ChordKeys("inv-root", 3041, "Root position: C E G", {60, 64, 67}));
    all.push_back(ChordKeys("inv-first", 3042, "First inversion: E G C", {64, 67, 72}));
    all.push_back(ChordKeys("inv-second", 3043, "Second inversion: G C E", {67, 72, 76}));
    all.push_back(ChordKeys("sev-g7", 3051, "G7 in root position: G B D F", {55, 59, 62, 65}));
    all.push_back(ChordKeys("sev-g7-first", 3052, "G7, first inversion: B D F G", {59, 62, 65, 67}));
    all.push_back(Cells("lead-root", 3061, "All in root position", {"C", "F", "G", "C"},
                        {{48, 52, 55}, {53, 57, 60}, {55, 59, 62}, {48, 52, 55}}));
    // The voices move three half steps at most from chord to chord, against jumps of up to seven
    // in root position. The slash also moves the bass, to 36 under F/C and 47 under G/B.
    all.push_back(Cells("lead-smooth", 3062, "With inversions: C  F/C  G/B  C", {"C", "F/C", "G/B", "C"},
                        {{48, 52, 55}, {48, 53, 57}, {47, 50, 55}, {48, 52, 55}}));
    // Scales and keys.
    const std::vector<int> major{0, 2, 4, 5, 7, 9, 11}, minor{0, 2, 3, 5, 7, 8, 10}, harmonic{0, 2, 3, 5, 7, 8, 11},
        melodic{0, 2, 3, 5, 7, 9, 11}, penta{0, 2, 4, 7, 9}, blues{0, 3, 5, 6, 7, 10};
    all.push_back(ScaleKeys("scale-cmajor", 4011, "The C major scale", 60, major, 60));
    // The scale runs from 57 to 69 while the picture starts at the C below, 48; both ends fall
    // inside its two octaves.
    all.push_back(ScaleKeys("scale-aminor", 4021, "The A natural minor scale", 48, minor, 57));
    all.push_back(ScaleKeys("scale-gmajor", 4031, "The G major scale: one sharp, F#", 48, major, 55));
    all.push_back(ScaleKeys("scale-fmajor", 4032, "The F major scale: one flat, Bb", 48, major, 53));
    // The raised seventh is 57 + 11 = 68, which the common names would label Ab, so the sharp
    // spelling is passed.
    all.push_back(ScaleKeys("scale-aharmonic", 4051, "A harmonic minor: G# instead of G", 48, harmonic, 57, kSharps));
    all.push_back(ScaleKeys("scale-amelodic", 4052, "A melodic minor (going up): F# and G#", 48, melodic, 57, kSharps));
    all.push_back(ScaleKeys("scale-cpenta", 4061, "The C major pentatonic scale", 60, penta, 60));
    // The blues scale on C contains 66, labelled Gb here; its labels around F, Gb and G need both
    // rows.
    all.push_back(ScaleKeys("scale-cblues", 4062, "The C blues scale", 60, blues, 60, kFlats));
    // Rhythm and meter.
    all.push_back(Rhythm("beat-60", 5011, "Four beats at 60 beats per minute", 4, 1, Every(4, 4), {0},
                         Clicks(Every(4, 4), {0}, 250)));
    {
        // A metronome as it sounds, recorded: two bars of 4/4 at 120 beats per minute.
        Example count = Rhythm("count-clicks", 5041, "A metronome counting two bars: the high click is beat one", 4, 2,
                               Every(4, 8), {0, 16}, {});
        // Four sixteenths of 125 make a beat of 500, or 120 beats per minute. The note list stays
        // empty, because a value above 0 has the sound written as a wave file.
        count.waveSixteenthMs = 125;
        all.push_back(count);
    }
    all.push_back(Rhythm("beat-120", 5012, "Eight beats at 120 beats per minute", 4, 2, Every(4, 8), {0, 16},
                         Clicks(Every(4, 8), {0, 16}, 125)));
    {
        // Whole, half, quarter and eighth notes, one bar each, at 100 beats per minute.
        const int sixteenth = 150;
        // Notes and hits are filled side by side from the same positions, so the dots in the
        // picture match what is heard.
        std::vector<std::string> notes;
        std::vector<int> hits;
        int bar = 0;
        // The lengths are in sixteenths and each fills one bar: 1, 2, 4 and 8 notes, 15 in all.
        // The last bar starts at sixteenth 48.
        for (int length : {16, 8, 4, 2}) {
            for (int at = 0; at < 16; at += length) {
                hits.push_back(bar * 16 + at);
                // The notes all repeat one pitch, so each ends 30 early to keep its neighbour's
                // attack distinct.
                notes.push_back(Note((bar * 16 + at) * sixteenth, 72, length * sixteenth - 30));
            }
            ++bar;
        }
        // A quiet pulse on part 1 marks all sixteen beats of the four bars, so that the long notes
        // can be counted.
        for (int beat = 0; beat < 16; ++beat)
            notes.push_back(Note(beat * 4 * sixteenth, 42, 80, 60, 1, 115));
        all.push_back(Rhythm("values", 5021, "Whole, half, quarter and eighth notes", 4, 4, hits, {}, notes));
    }
    all.push_back(Rhythm("meter-44", 5031, "4/4: ONE two three four", 4, 2, Every(4, 8), {0, 16},
                         Clicks(Every(4, 8), {0, 16}, 125)));
    all.push_back(Rhythm("meter-34", 5032, "3/4: ONE two three", 3, 2, Every(4, 6), {0, 12}, Clicks(Every(4, 6), {0, 12}, 125)));
    all.push_back(Rhythm("meter-68", 5033, "6/8: ONE two three FOUR five six", 6, 2, Every(2, 12), {0, 6, 12, 18},
                         Clicks(Every(2, 12), {0, 6, 12, 18}, 100)));
    {
        // Each bar of 16 sixteenths is split 6 + 6 + 4, so the hits at 6 and 22 fall between
        // beats.
        const std::vector<int> hits{0, 6, 12, 16, 22, 28};
        std::vector<std::string> notes = Clicks(hits, {}, 125, 72);
        // Eight beats of 500 match the four sixteenths of 125 used for the clicks above.
        for (int beat = 0; beat < 8; ++beat)
            notes.push_back(Note(beat * 500, 42, 60, 55, 1, 115));
        all.push_back(Rhythm("syncopation", 5051, "Three plus three plus two, against the beat", 4, 2, hits, {}, notes));
    }
    {
        std::vector<std::string> straight;
        std::vector<std::string> swing;
        const std::vector<int> melody{67, 64, 65, 62, 64, 60, 62, 59};
        // Both versions play the same melody with 600 to a beat. Straight notes come every 300;
        // swung ones at 0 and 400 within the beat, so note 3 starts at 600 + 400 = 1000. Lengths
        // are cut by 20 in both.
        for (int i = 0; i < 8; ++i) {
            straight.push_back(Note(i * 300, melody[size_t(i)], 280));
            swing.push_back(Note(i / 2 * 600 + (i % 2 ? 400 : 0), melody[size_t(i)], i % 2 ? 180 : 380));
        }
        all.push_back(Rhythm("straight", 5061, "Straight eighth notes: long-long", 4, 1, Every(2, 8), {}, straight));
        Example swung = Rhythm("swing", 5062, "Swing eighth notes: long-short", 4, 1, Every(2, 8), {}, swing);
        // This value moves only the dots in the picture; the sound has its delay from the 400 of
        // 600 above, which is about 67 percent.
        swung.offbeatPercent = 67;
        all.push_back(swung);
    }
    // Common progressions.
    all.push_back(Cells("key-chords", 6011, "The chords of C major: I ii iii IV V vi vii", {"C", "Dm", "Em", "F", "G", "Am", "Bdim"},
                        {kC, kDm, kEm, kF, kG, kAm, kBdim}, 800, 1));
    all.push_back(Cells("prog-145", 6021, "I - IV - V - I in C", {"C", "F", "G", "C"}, {kC, kF, kG, kC}));
    all.push_back(Cells("prog-1564", 6031, "I - V - vi - IV in C", {"C", "G", "Am", "F"}, {kC, kG, kAm, kF}));
    all.push_back(Cells("prog-251", 6041, "ii - V - I in C", {"Dm7", "G7", "Cmaj7", "Cmaj7"},
                        {{62, 65, 69, 72}, {59, 62, 65, 67}, {59, 64, 67, 72}, {59, 64, 67, 72}}));
    {
        // The inversions keep all three chords between 59 and 70, so the hands hardly move; the
        // roots are heard in the bass that Cells adds.
        const std::vector<int> c7{60, 64, 67, 70}, f7{60, 63, 65, 69}, g7{59, 62, 65, 67};
        all.push_back(Cells("prog-blues", 6051, "The twelve-bar blues in C",
                            {"C7", "C7", "C7", "C7", "F7", "F7", "C7", "C7", "G7", "F7", "C7", "G7"},
                            {c7, c7, c7, c7, f7, f7, c7, c7, g7, f7, c7, g7}, 1000, 4));
    }
    all.push_back(Cells("prog-minor", 6061, "i - iv - V - i in A minor", {"Am", "Dm", "E", "Am"}, {kAm, kDm, kE, kAm}));
    all.push_back(Cells("prog-minor2", 6062, "i - VI - III - VII in A minor", {"Am", "F", "C", "G"}, {kAm, kF, kC, kG}));
    // Arranging with styles.
    {
        // One strike per cell makes each chord a single held block of 1560.
        Example block = Cells("style-block", 7031, "C  Am  F  G as block chords", {"C", "Am", "F", "G"}, {kC, kAm, kF, kG}, 1600, 1);
        all.push_back(block);
        // Without chords Cells fills only the picture's fields, and the loop below writes the
        // notes.
        Example broken = Cells("style-broken", 7032, "The same chords, broken and with a bass line", {"C", "Am", "F", "G"},
                               {}, 1600, 4);
        const std::vector<std::vector<int>> chords{kC, kAm, kF, kG};
        for (size_t i = 0; i < chords.size(); ++i) {
            const int start = int(i) * 1600;
            // The roots follow the order C Am F G and give 36, 45, 41 and 43, the same pitches
            // that BassOf finds for these symbols. Changing the chords means changing this choice
            // as well.
            const int root = (i == 1 ? 57 : i == 2 ? 53 : i == 3 ? 55 : 48) - 12;
            broken.notes.push_back(Note(start, root, 750, 100, 1, 32));
            // The second half of each cell moves the bass up a fifth, seven half steps: from 36 to
            // 43 under C.
            broken.notes.push_back(Note(start + 800, root + 7, 750, 90, 1, 32));
            broken.notes.push_back(Chord(start, chords[i], 180, 200, 2, 80));
        }
        all.push_back(broken);
    }
    // Recording and editing a melody.
    {
        // Position and length are in sixteenths; the last tone, 24 + 8, ends exactly with the
        // second bar.
        struct Tone {
            int at;
            int length;
            int pitch;
        };
        const std::vector<Tone> tune{{0, 4, 60}, {4, 4, 64}, {8, 4, 67}, {12, 4, 64}, {16, 4, 65}, {20, 4, 62}, {24, 8, 60}};
        // The shift is in half steps and late holds one offset per tone in milliseconds, negative
        // for early. A list that is too short, even an empty one, counts as zero for the rest: the
        // second tone with -45 starts at 500 - 45 = 455.
        const auto play = [&](int shift, const std::vector<int>& late) {
            std::vector<std::string> notes;
            for (size_t i = 0; i < tune.size(); ++i)
                notes.push_back(Note(tune[i].at * 125 + (i < late.size() ? late[i] : 0), tune[i].pitch + shift,
                                     tune[i].length * 125 - 40));
            return notes;
        };
        // Reuses the record's fields for a piano roll: hits, keys and labels run in step, one
        // entry for each tone, with the tone's length stored as text in the label.
        const auto roll = [&](const std::string& name, int sound, const std::string& caption, int shift,
                              const std::vector<int>& late) {
            Example example = Rhythm(name, sound, caption, 4, 2, {}, {}, play(shift, late));
            for (const Tone& tone : tune)
                example.hits.push_back(tone.at);
            example.keys.clear();
            for (const Tone& tone : tune)
                example.keys.push_back(tone.pitch + shift);
            for (size_t i = 0; i < tune.size(); ++i)
                example.labels.push_back(std::to_string(tune[i].length));
            example.accents = late;  // milliseconds early or late, drawn as they were played
            example.low = -1;        // drawn as a piano roll
            return example;
        };
        all.push_back(roll("mel-tune", 8011, "A short melody", 0, {}));
        all.push_back(roll("mel-uneven", 8041, "As played: a little early and late", 0, {30, -45, 60, -20, 55, -35, 25}));
        // Takes the same arguments as the first melody apart from its names, so it plays exactly
        // the tones that mel-uneven shifts.
        all.push_back(roll("mel-quantized", 8042, "Quantized to eighth notes", 0, {}));
        all.push_back(roll("mel-transposed", 8051, "Transposed up five half steps, into F", 5, {}));
        // Four clicks of a quarter each, 4 * 500, fill the 2000 by which the melody is moved back
        // below.
        std::vector<std::string> count = Clicks(Every(4, 4), {0}, 125);
        for (const std::string& note : play(0, {})) {
            // The melody starts after the bar of count-in clicks.
            int kind = 0, start = 0;
            std::sscanf(note.c_str(), "%d,%d", &kind, &start);
            // Only the start field is replaced: 78,500,64 becomes 78,2500,64 and the rest of the
            // line follows unchanged. Taking the first three characters works because the kind of
            // a Note line has two digits.
            count.push_back(note.substr(0, 3) + std::to_string(start + 2000) + note.substr(note.find(',', 3)));
        }
        all.push_back(Rhythm("count-in", 8031, "One bar of count-in clicks, then the melody", 4, 2, Every(4, 4), {0}, count));
    }
    return all;
}

std::vector<int> KeyLabelRows(const Example& example)
{
    // Where each key's label is centred, in half white keys from the picture's lowest C: a
    // white key in the middle of its key, a black key on the line between two white keys.
    const auto place = [&example](int pitch) {
        // Counts the white keys from low up to, but not including, the pitch. From C at 60 this
        // places C at 1, C# at 2, Eb at 4 and E at 5.
        int whites = 0;
        for (int below = example.low; below < pitch; ++below) {
            const int pc = below % 12;
            if (pc != 1 && pc != 3 && pc != 6 && pc != 8 && pc != 10)
                ++whites;
        }
        const int pc = pitch % 12;
        const bool black = pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
        return black ? 2 * whites : 2 * whites + 1;
    };
    // Indices are sorted instead of the keys, so that the returned rows stay in the order of
    // example.keys even if the keys are not ascending.
    std::vector<size_t> order(example.keys.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return place(example.keys[a]) < place(example.keys[b]); });
    // Labels a white key apart fit side by side; closer ones take turns between the rows.
    std::vector<int> rows(example.keys.size(), 0);
    // Far enough to the left that the first label finds both rows free.
    int last[2] = {-1000, -1000};
    for (size_t i : order) {
        const int at = place(example.keys[i]);
        // The upper row is used whenever it has room, and also when neither row has. In the C
        // blues scale F sits at 7 and Gb at 8, so Gb drops to row 1; G at 9 is two away from F and
        // returns to row 0.
        const int row = at - last[0] >= 2 || at - last[1] < 2 ? 0 : 1;
        rows[i] = row;
        last[row] = at;
    }
    return rows;
}
