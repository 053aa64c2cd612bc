/*
 * Reads a song written as lines of text into a SongChart. ParseSongChart hands each line to a
 * Parser, which sorts it by its first character and by whether bars have begun: headings set up
 * the song, markers and directions apply from the bar that comes next, and the rest are bars of
 * chords, melody and lyrics. The count of bars read so far serves as the clock, from which
 * positions are worked out with the meter. The first error stops the reading; Finish runs last, to
 * check the whole and settle the syllables' lengths.
 */
#include "tools/songgen/SongChart.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

namespace songgen {
namespace {

// Semitones above C, indexed by LetterIndex, as is the table of codes below.
constexpr int kNaturalPitch[] = {0, 2, 4, 5, 7, 9, 11};   // C D E F G A B
constexpr uint16_t kNaturalCode[] = {1, 3, 5, 6, 8, 10, 12};
constexpr int kDefaultVelocity = 88;
// Added to the velocity of a note marked ">". The velocity direction stops at 127 less this, so an
// accented note cannot pass 127.
constexpr int kAccent = 16;

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string> Words(std::string_view text)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        const size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        if (i > start)
            words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

// The whole text must be a number, with blanks allowed around it: "120" is taken, while "", "12x"
// and a number too large for an int give false. The value may be overwritten even then, as "12x"
// leaves 12 in it.
bool ToInt(std::string_view text, int& value)
{
    text = Trim(text);
    const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
    return code == std::errc() && end == text.data() + text.size();
}

int LetterIndex(char c)
{
    static constexpr char kLetters[] = "cdefgab";
    const char lower = char(std::tolower(static_cast<unsigned char>(c)));
    for (int i = 0; i < 7; ++i) {
        if (kLetters[i] == lower)
            return i;
    }
    return -1;
}

// "C", "Eb", "F#m": the major key (the relative major of a minor one) as a spelled note code.
bool ParseKey(std::string_view text, uint16_t& code)
{
    text = Trim(text);
    if (text.empty())
        return false;
    int letter = LetterIndex(text.front());
    if (letter < 0)
        return false;
    text.remove_prefix(1);
    int accidentals = 0;
    while (!text.empty() && (text.front() == '#' || text.front() == 'b')) {
        accidentals += text.front() == '#' ? 1 : -1;
        text.remove_prefix(1);
    }
    if (text == "m") {
        // The relative major lies three semitones and two letters up. For F#m, (5 + 1 + 3 + 12) %
        // 12 is 9 and F moves to A, whose natural pitch is 9, so the key is A without an
        // accidental.
        const int pitch = (kNaturalPitch[letter] + accidentals + 3 + 12) % 12;
        letter = (letter + 2) % 7;
        accidentals = pitch - kNaturalPitch[letter];
        // The pitch and the letter can wrap at the octave at different times: Abm gives pitch 11
        // on the letter C, and 11 becomes -1, which is Cb.
        if (accidentals > 6)
            accidentals -= 12;
        if (accidentals < -6)
            accidentals += 12;
    } else if (!text.empty()) {
        return false;
    }
    if (accidentals < -1 || accidentals > 1)
        return false;
    // The accidental is a signed value in the high byte, the letter's code fills the low one: C is
    // 0x0001, Eb is 0xFF05.
    code = uint16_t(uint16_t(uint8_t(int8_t(accidentals))) << 8 | kNaturalCode[letter]);
    return true;
}

// A duration letter with its dot and triplet marks: "q", "e.", "e3", "h." ...
bool ParseDuration(std::string_view& text, int32_t& ticks)
{
    // What is read is taken off the front of the text and the rest is left there, so that Melody
    // can look for a tie mark after it.
    if (text.empty())
        return false;
    switch (text.front()) {
    case 'w': ticks = 4 * kQuarter; break;
    case 'h': ticks = 2 * kQuarter; break;
    case 'q': ticks = kQuarter; break;
    case 'e': ticks = kQuarter / 2; break;
    case 's': ticks = kQuarter / 4; break;
    default: return false;
    }
    text.remove_prefix(1);
    // The dot counts before the triplet mark: "q." lasts one and a half quarters, "e3" a third of
    // one.
    if (!text.empty() && text.front() == '.') {
        ticks += ticks / 2;
        text.remove_prefix(1);
    }
    if (!text.empty() && text.front() == '3') {
        ticks = ticks * 2 / 3;
        text.remove_prefix(1);
    }
    return true;
}

class Parser {
public:
    Parser(SongChart& chart, std::string& error) : m_chart(chart), m_error(error) {}

    bool Line(std::string_view line)
    {
        // Counted before any return, so that blank lines and comments keep the line numbers in
        // messages right.
        ++m_line;
        const size_t hash = line.find('#');
        // A "#" is a comment only at the start of a line or after a blank: "F#" is a note.
        if (hash != std::string_view::npos && (hash == 0 || line[hash - 1] == ' ' || line[hash - 1] == '\t'))
            line = line.substr(0, hash);
        line = Trim(line);
        if (line.empty())
            return true;
        if (line.front() == '@')
            return Marker(Trim(line.substr(1)));
        if (line.front() == '!')
            return Direction(Trim(line.substr(1)));
        const size_t colon = line.find(':');
        // Headings are recognised only before the first bar, so the meter cannot change once
        // positions have been worked out from it.
        if (m_chart.bars == 0 && colon != std::string_view::npos && line.find('|') == std::string_view::npos)
            return Heading(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
        return Bar(line);
    }

    bool Finish()
    {
        if (m_chart.title.empty())
            return Fail("the chart has no Title");
        if (m_chart.bars == 0)
            return Fail("the chart has no bars");
        if (m_tieOpen)
            return Fail("the last note is tied to nothing");
        // A syllable lasts as long as its note, ties included.
        for (size_t i = 0; i < m_lyricNotes.size(); ++i)
            m_chart.lyricLines[i].duration = m_chart.melody[m_lyricNotes[i]].duration;
        return true;
    }

private:
    bool Fail(const std::string& what)
    {
        m_error = "line " + std::to_string(m_line) + ": " + what;
        return false;
    }

    bool Heading(std::string_view name, std::string_view value)
    {
        std::string lower(name);
        std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return char(std::tolower(c)); });
        // A song's credit holds at most 40 characters; a longer one would lose its end.
        if ((lower == "music" || lower == "lyrics" || lower == "arranger" || lower == "copyright") && value.size() > 40)
            return Fail("the " + lower + " credit has more than 40 characters");
        // Exports take the copyright's first four characters as the song's year.
        if (lower == "copyright" && !value.empty()
            && (value.size() < 4 || !std::all_of(value.begin(), value.begin() + 4, [](char c) { return c >= '0' && c <= '9'; })))
            return Fail("the copyright credit begins with its year");
        if (lower == "title")
            m_chart.title = value;
        else if (lower == "music")
            m_chart.music = value;
        else if (lower == "lyrics")
            m_chart.lyrics = value;
        else if (lower == "arranger")
            m_chart.arranger = value;
        else if (lower == "copyright")
            m_chart.copyright = value;
        else if (lower == "comments")
            m_chart.comments = value;
        else if (lower == "style")
            m_chart.styles.push_back({0, std::string(value)});
        else if (lower == "meter") {
            const size_t slash = value.find('/');
            if (slash == std::string_view::npos || !ToInt(value.substr(0, slash), m_chart.beats)
                || !ToInt(value.substr(slash + 1), m_chart.unit) || m_chart.beats < 1 || m_chart.beats > 12
                || (m_chart.unit != 4 && m_chart.unit != 8 && m_chart.unit != 2))
                return Fail("the meter \"" + std::string(value) + "\" is not one of n/2, n/4 or n/8");
        } else if (lower == "key") {
            if (!ParseKey(value, m_chart.key))
                return Fail("the key \"" + std::string(value) + "\" is not a key");
        } else if (lower == "tempo") {
            if (!ToInt(value, m_chart.tempo) || m_chart.tempo < 20 || m_chart.tempo > 300)
                return Fail("the tempo must be 20 to 300 beats a minute");
        } else if (lower == "band") {
            if (!ToInt(value, m_chart.bandDb) || m_chart.bandDb < -12 || m_chart.bandDb > 0)
                return Fail("the band's level must be -12 to 0 dB");
        } else if (lower == "sound") {
            // Only the first word has to be a number; words after it, such as the sound's name,
            // are ignored.
            const std::vector<std::string> words = Words(value);
            if (words.empty() || !ToInt(words[0], m_chart.melodySound) || m_chart.melodySound < 0 || m_chart.melodySound > 127)
                return Fail("the sound must start with a General MIDI program 0-127");
        } else
            return Fail("unknown heading \"" + std::string(name) + "\"");
        return true;
    }

    bool Marker(std::string_view text)
    {
        std::vector<std::string> words = Words(text);
        if (words.empty())
            return Fail("a marker needs a substyle (-, A-D or X)");
        static const std::map<std::string, int> kSubstyles {{"-", 0}, {"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}, {"X", 16}};
        // "Verse 1 A" gives the label "Verse 1" and substyle 1; "-" alone gives an empty label and
        // 0.
        const auto found = kSubstyles.find(words.back());
        if (found == kSubstyles.end())
            return Fail("a marker ends with its substyle: -, A, B, C, D or X");
        std::string label;
        for (size_t i = 0; i + 1 < words.size(); ++i)
            label += (label.empty() ? "" : " ") + words[i];
        // The number of bars read is also the index of the next one, so the marker lands on the
        // bar that follows it. Tempo and style changes use the same count.
        m_chart.markers.push_back({m_chart.bars, label, found->second});
        return true;
    }

    bool Direction(std::string_view text)
    {
        const std::vector<std::string> words = Words(text);
        if (words.size() >= 2 && words[0] == "tempo") {
            std::string_view value = words[1];
            // Words returns no empty word, so front() is valid here. A lone "~" leaves an empty
            // value, which ToInt refuses.
            const bool ramp = value.front() == '~';
            if (ramp)
                value.remove_prefix(1);
            int bpm = 0;
            if (!ToInt(value, bpm) || bpm < 20 || bpm > 300)
                return Fail("a tempo change needs 20 to 300 beats a minute");
            m_chart.tempos.push_back({m_chart.bars, bpm, ramp});
            return true;
        }
        if (words.size() >= 2 && words[0] == "style") {
            // Taken from the text and not from the words, so that a name of several words keeps
            // its blanks as written.
            const std::string name = std::string(Trim(text.substr(text.find("style") + 5)));
            if (m_chart.styles.empty())
                return Fail("a style change comes after the Style heading");
            m_chart.styles.push_back({m_chart.bars, name});
            return true;
        }
        // The level is put on the last style added, so this line must follow the style change at
        // the same bar. The song's first style is refused here.
        if (words.size() == 2 && words[0] == "band") {
            // The level of the style that a style change starts at this bar.
            if (m_chart.styles.size() < 2 || m_chart.styles.back().bar != m_chart.bars)
                return Fail("a band level goes with a style change at its bar");
            int db = 0;
            if (!ToInt(words[1], db) || db < -12 || db > 6)
                return Fail("the band's level must be -12 to +6 dB");
            m_chart.styles.back().bandDb = db;
            return true;
        }
        if (words.size() == 2 && words[0] == "again")
            return Again(words[1]);
        if (words.size() == 2 && words[0] == "velocity") {
            // Holds for the notes read from here on, until the next such line; bars repeated by
            // "again" keep the velocities they were read with.
            if (!ToInt(words[1], m_velocity) || m_velocity < 1 || m_velocity > 127 - kAccent)
                return Fail("the velocity must be 1 to 111");
            return true;
        }
        return Fail("unknown direction \"" + std::string(text) + "\"");
    }

    // "again 5-12": bars 5 to 12 once more, their chords and melody without the words.
    bool Again(std::string_view span)
    {
        const size_t dash = span.find('-');
        int first = 0;
        int last = 0;
        if (dash == std::string_view::npos || !ToInt(span.substr(0, dash), first) || !ToInt(span.substr(dash + 1), last)
            || first < 1 || last < first || last > m_chart.bars)
            return Fail("\"again\" takes a span of earlier bars such as 5-12");
        // The next tied note would lengthen the last melody entry, which after the copying could
        // be a repeated note instead of the one that opened the tie.
        if (m_tieOpen)
            return Fail("a tied note runs into \"again\"");
        const int32_t barTicks = m_chart.BarTicks();
        const int32_t from = int32_t(first - 1) * barTicks;
        const int32_t end = int32_t(last) * barTicks;
        // With 20 bars read, "5-12" starts 4 bars in and the shift is 16 bars: bar 5 comes back as
        // bar 21, and the count ends at 28.
        const int32_t shift = int32_t(m_chart.bars) * barTicks - from;
        for (int bar = first - 1; bar < last; ++bar) {
            std::vector<ChartChord> copy = m_chart.chords[size_t(bar)];
            for (ChartChord& chord : copy)
                chord.tick += shift;
            m_chart.chords.push_back(copy);
        }
        // Taken before the loop, so that it does not visit the notes it adds.
        const size_t notes = m_chart.melody.size();
        for (size_t i = 0; i < notes; ++i) {
            ChartNote note = m_chart.melody[i];
            // Notes are chosen by where they start, so one held into the span from an earlier bar
            // is not repeated.
            if (note.tick < from || note.tick >= end)
                continue;
            // Cuts a note tied over the end of the span, whose copy would otherwise sound on into
            // what follows the repeat.
            note.duration = std::min(note.duration, end - note.tick);
            note.tick += shift;
            m_chart.melody.push_back(note);
        }
        m_chart.bars += last - first + 1;
        return true;
    }

    bool Bar(std::string_view line)
    {
        // There is one field more than there are "|" signs, so a line without any holds chords
        // alone.
        std::vector<std::string_view> fields;
        size_t start = 0;
        for (size_t bar = line.find('|'); bar != std::string_view::npos; bar = line.find('|', start)) {
            fields.push_back(Trim(line.substr(start, bar - start)));
            start = bar + 1;
        }
        fields.push_back(Trim(line.substr(start)));
        if (fields.size() > 3)
            return Fail("a bar has at most chords | melody | lyrics");
        const int32_t barStart = int32_t(m_chart.bars) * m_chart.BarTicks();
        if (!Chords(fields[0], barStart))
            return false;
        // The notes struck in this bar, as indices into the melody. Melody fills the list and
        // Lyrics then gives its syllables to those notes, so the order of the two calls matters.
        std::vector<size_t> attacks;
        if (fields.size() > 1 && !Melody(fields[1], barStart, attacks))
            return false;
        if (fields.size() > 2 && !Lyrics(fields[2], attacks))
            return false;
        // Raised only now, because the steps above take the count as the index of the bar being
        // read.
        ++m_chart.bars;
        return true;
    }

    bool Chords(std::string_view text, int32_t barStart)
    {
        std::vector<std::string> words = Words(text);
        if (words.size() == 1 && words[0] == "%") {
            if (m_chart.chords.empty())
                return Fail("\"%\" repeats the bar before, and there is none");
            std::vector<ChartChord> copy = m_chart.chords.back();
            // This comes to the length of one bar.
            const int32_t shift = barStart - (barStart - m_chart.BarTicks());
            for (ChartChord& chord : copy)
                chord.tick += shift;
            m_chart.chords.push_back(copy);
            return true;
        }
        if (words.empty())
            return Fail("a bar starts with its chords");
        if (m_chart.BarTicks() % int32_t(words.size()) != 0)
            return Fail("the bar cannot be divided into " + std::to_string(words.size()) + " equal chord slots");
        // The words share the bar equally: in "C . G ." C starts the bar and G comes halfway, each
        // "." letting the chord before it sound on.
        const int32_t slot = m_chart.BarTicks() / int32_t(words.size());
        std::vector<ChartChord> bar;
        for (size_t i = 0; i < words.size(); ++i) {
            if (words[i] == ".") {
                if (i == 0 && m_chart.chords.empty())
                    return Fail("the first bar starts with a chord");
                // A leading "." writes the last chord again at the bar's start. So every stored
                // bar has at least one chord, which is what back().back() relies on.
                if (i == 0)
                    bar.push_back({m_chart.chords.back().back().name, barStart});
                continue;
            }
            bar.push_back({words[i], barStart + int32_t(i) * slot});
        }
        m_chart.chords.push_back(bar);
        return true;
    }

    bool Melody(std::string_view text, int32_t barStart, std::vector<size_t>& attacks)
    {
        int32_t at = barStart;
        for (const std::string& word : Words(text)) {
            std::string_view token = word;
            int velocity = m_velocity;
            if (!token.empty() && token.front() == '>') {
                velocity += kAccent;
                token.remove_prefix(1);
            }
            int pitch = -1;
            if (!token.empty() && token.front() == 'r') {
                token.remove_prefix(1);
            } else {
                // The first character is the letter itself, so in "bb4q" the first b is the note
                // and the second its flat. The octave's digits end at the duration letter: "e5e3"
                // is E in octave 5 as a triplet eighth.
                size_t length = 1;
                while (length < token.size() && (token[length] == '#' || token[length] == 'b'))
                    ++length;
                while (length < token.size() && std::isdigit(static_cast<unsigned char>(token[length])))
                    ++length;
                pitch = ParseNoteName(token.substr(0, length));
                if (pitch < 0)
                    return Fail("\"" + word + "\" is not a note such as e5q, f#4e. or rh");
                token.remove_prefix(length);
            }
            int32_t ticks = 0;
            if (!ParseDuration(token, ticks))
                return Fail("\"" + word + "\" has no duration (w h q e s, then . or 3)");
            const bool tie = !token.empty() && token.front() == '~';
            if (tie)
                token.remove_prefix(1);
            if (!token.empty())
                return Fail("\"" + word + "\" has something after its duration");
            // A tied continuation only lengthens the note before it. It is not added to attacks,
            // so it takes no syllable, and an accent on it has no effect. The melody cannot be
            // empty here, since only a note opens a tie.
            if (pitch >= 0 && m_tieOpen) {
                ChartNote& last = m_chart.melody.back();
                if (last.pitch != pitch)
                    return Fail("\"" + word + "\" is tied from another pitch");
                last.duration += ticks;
            } else if (pitch >= 0) {
                m_chart.melody.push_back({at, ticks, pitch, velocity});
                attacks.push_back(m_chart.melody.size() - 1);
            } else if (m_tieOpen) {
                return Fail("a rest follows a tied note");
            }
            // Kept from bar to bar, so a tie may cross the bar line. A tie mark on a rest has no
            // effect.
            m_tieOpen = pitch >= 0 && tie;
            at += ticks;
        }
        // The bar must be filled exactly, rests included, because the next bar starts where the
        // bar count puts it and not where this melody stopped.
        if (at != barStart + m_chart.BarTicks())
            return Fail("the melody lasts " + std::to_string(at - barStart) + " ticks, the bar "
                + std::to_string(m_chart.BarTicks()));
        return true;
    }

    bool Lyrics(std::string_view text, const std::vector<size_t>& attacks)
    {
        const std::vector<std::string> words = Words(text);
        // Fewer syllables than notes are allowed; the notes left over at the end go without words.
        if (words.size() > attacks.size())
            return Fail("the bar has " + std::to_string(words.size()) + " syllables for "
                + std::to_string(attacks.size()) + " notes");
        for (size_t i = 0; i < words.size(); ++i) {
            // Uses up a note without giving it a syllable.
            if (words[i] == "_")
                continue;
            const ChartNote& note = m_chart.melody[attacks[i]];
            std::string syllable = words[i];
            // Blanks separate syllables, so "~" stands for one inside a syllable: "to~the" becomes
            // "to the".
            std::replace(syllable.begin(), syllable.end(), '~', ' ');
            m_chart.lyricLines.push_back({note.tick, note.duration, syllable});
            m_lyricNotes.push_back(attacks[i]);
        }
        return true;
    }

    SongChart& m_chart;
    std::string& m_error;
    int m_line = 0;
    int m_velocity = kDefaultVelocity;
    // True while the last note read waits for its continuation.
    bool m_tieOpen = false;
    // The melody index of the note under each entry of lyricLines; an index stays valid when the
    // melody list grows.
    std::vector<size_t> m_lyricNotes;
};

} // namespace

int ParseNoteName(std::string_view text)
{
    if (text.empty())
        return -1;
    const int letter = LetterIndex(text.front());
    if (letter < 0)
        return -1;
    text.remove_prefix(1);
    int accidentals = 0;
    while (!text.empty() && (text.front() == '#' || text.front() == 'b')) {
        accidentals += text.front() == '#' ? 1 : -1;
        text.remove_prefix(1);
    }
    int octave = 0;
    if (!ToInt(text, octave) || octave < 0 || octave > 9)
        return -1;
    // "c4" is 5 * 12 = 60 and "f#4" is 66. "g9" just reaches 127, while "a9" would be 129 and
    // gives -1.
    const int pitch = (octave + 1) * 12 + kNaturalPitch[letter] + accidentals;
    return pitch >= 0 && pitch <= 127 ? pitch : -1;
}

bool ParseSongChart(std::string_view text, SongChart& chart, std::string& error)
{
    // Nothing of an earlier chart remains. After a failure the chart holds what was read up to the
    // error.
    chart = SongChart();
    Parser parser(chart, error);
    size_t start = 0;
    // Text that ends in a newline gives one more, empty line, which Line skips. After the last
    // line the start lies past the size, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (!parser.Line(text.substr(start, end - start)))
            return false;
        start = end + 1;
    }
    return parser.Finish();
}

} // namespace songgen
