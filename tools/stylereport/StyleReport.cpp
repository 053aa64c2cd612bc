// Measures the style library beside the grooves of a peer accompaniment generator, over the
// same chords: notes per bar of each part, distinct drum velocities, the spread of the drum
// onsets around the beat, the swing ratio, comping notes per hit, the comping's note length
// and register, the distinct drum bars in eight bars of Main A and of Main D and, from
// offline renders, each part's level and the mix's peak. Then the comping's length by
// family and register by instrument, the swing at 0.75, 1 and 1.5 times each swinging
// style's tempo, and, given the sample songs, the melody against the accompaniment in every
// chorus; and, by style, the comping part's Auto Sustain setting, how long its chords are
// heard, how long the bass holds its notes and the spread of the drum velocities; and, as
// heard, the comping's level over the bass, the distinct bars of a sixteen-bar Main, the
// drum velocities' spread and lanes and how each fill's last bass note reaches the next
// chord (the swing table is taken at the song's tempo, which the style follows). Writes the
// tables as Markdown, and a piano-roll picture and a WAVE file of each take it lists.
//
//   kes_stylereport <styles folder> <output folder> [<songs folder>]
//
// Every style is rendered for the peak; the first table lists the first two styles of each
// family. The peer (mma) is optional: without it the tables hold the library alone.
#include "tools/stylereport/Takes.h"

#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
#include "framework/foundation/KepMidiKinds.h"
#include "music/events/SegmentEventKinds.h"
#include "music/services/RynStyleManager.h"
#include "music/song/RynSectionRefex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using namespace stylereport;

// Peer grooves beside the families they compare with, at those families' tempos.
struct PeerGroove {
    const char* groove;
    int tempo;
};
const PeerGroove kPeers[] = {{"8Beat", 112}, {"Ballad", 70}, {"Blues", 96}, {"BossaNova", 128}, {"ChaCha", 118},
    {"Rhumba", 104}, {"Salsa", 180}, {"Samba", 100}, {"Ska", 84}, {"Swing", 160}, {"Tango", 118}, {"Waltz", 96}};

std::string FamilyOf(const std::string& name)
{
    const size_t blank = name.rfind(' ');
    if (blank != std::string::npos && blank + 1 < name.size()
        && name.find_first_not_of("0123456789", blank + 1) == std::string::npos)
        return name.substr(0, blank);
    return name;
}

std::string Db(double value)
{
    if (value < -200)
        return "-";
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string Ratio(double swing)
{
    if (swing <= 0)
        return "straight";
    char text[16];
    std::snprintf(text, sizeof text, "%.2f:1", swing);
    return text;
}

// `distinct` is the distinct drum bars of eight bars of Main A and of Main D (the peer's
// groove has one figure).
std::string Row(const Take& take, const std::string& distinct)
{
    const Figures f = Measure(take);
    char text[768];
    std::snprintf(text, sizeof text,
        "| %s | %d | %.1f / %.1f / %.1f / %.1f | %d | %.1f | %s | %.1f | %.2f | %d-%d (%.0f) | %s | %s / %s / %s / %s | %s |",
        take.name.c_str(), take.tempo, f.notesPerBar[0], f.notesPerBar[1], f.notesPerBar[2], f.notesPerBar[3],
        f.drumVelocities, f.spreadMs, Ratio(f.swing).c_str(), f.notesPerHit, f.compLength, f.compLowest, f.compHighest,
        f.compMean, distinct.c_str(), Db(take.levelDb[kDrums]).c_str(), Db(take.levelDb[kBass]).c_str(),
        Db(take.levelDb[kComp]).c_str(), Db(take.levelDb[kPad]).c_str(), Db(take.peakDb).c_str());
    return text;
}

// The General MIDI instrument families the comping plays.
std::string InstrumentOf(int program)
{
    if (program < 0)
        return "?";
    if (program <= 3)
        return "piano";
    if (program <= 7)
        return "electric piano";
    if (program <= 15)
        return "mallets";
    if (program <= 20)
        return "organ";
    if (program <= 23)
        return "accordion and harmonica";
    if (program == 28)
        return "muted guitar";
    if (program == 29 || program == 30)
        return "driven guitar";
    if (program <= 31)
        return "guitar";
    if (program >= 48 && program <= 55)
        return "strings and choir";
    if (program >= 56 && program <= 63)
        return "brass";
    if (program == 105)
        return "banjo";
    return "synthesizer";
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
    return values[values.size() / 2];
}

std::string HeldRow(const std::string& name, int sustain, const Figures& f, double velocitySpread)
{
    char text[256];
    std::snprintf(text, sizeof text, "| %s | %s | %.2f | %.2f | %.1f |", name.c_str(),
        sustain < 0 ? "-" : std::to_string(sustain).c_str(), f.compHeard, f.bassHeld, velocitySpread);
    return text;
}

// A style's row of the table as heard: its levels from Main A's render, its sixteen bars and
// its fills into the next chord.
std::string HeardRow(CRynStyleManager& library, const std::string& name, const Take& mainA, const Figures& a)
{
    const Figures sixteen = Measure(StyleTake(library, name, 1, 1.0, false, {}, 16, true));
    const Take fills = StyleTake(library, name, kFillPass, 1.0, false);
    std::string reach;
    int steps = 0;
    for (int bar = 1; bar < fills.bars - 1; bar += 2) {
        const TakeNote* last = nullptr;
        for (const TakeNote& n : fills.notes) {
            if (n.part == kBass && n.beat >= bar * fills.beatsPerBar && n.beat < (bar + 1) * fills.beatsPerBar
                && (last == nullptr || n.beat >= last->beat))
                last = &n;
        }
        if (last == nullptr) {
            reach += reach.empty() ? "-" : " / -";
            continue;
        }
        const int distance = ((ChordRootOfBar(bar + 1) - last->pitch) % 12 + 18) % 12 - 6;
        steps += std::abs(distance) == 1 || std::abs(distance) == 2 ? 1 : 0;
        reach += (reach.empty() ? "" : " / ") + std::string(distance > 0 ? "+" : "") + std::to_string(distance);
    }
    char text[320];
    std::snprintf(text, sizeof text, "| %s | %s | %d / %d / %d | %.1f / %d-%d / %d | %s (%d by step) |", name.c_str(),
        Db(mainA.levelDb[kComp] - mainA.levelDb[kBass]).c_str(), sixteen.distinctDrumBars, sixteen.distinctBassBars,
        sixteen.distinctCompBars, a.drumVelocityDeviation, a.drumVelocityLowest, a.drumVelocityHighest, a.drumLanes,
        reach.c_str(), steps);
    return text;
}

std::string FileName(const std::string& name)
{
    std::string file;
    for (char c : name)
        file.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    return file + ".png";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: kes_stylereport <styles folder> <output folder> [<songs folder>]\n");
        return 2;
    }
    const std::filesystem::path out = argv[2];
    std::error_code code;
    std::filesystem::create_directories(out, code);
    if (code) {
        std::fprintf(stderr, "kes_stylereport: cannot make %s: %s\n", argv[2], code.message().c_str());
        return 1;
    }
    RegisterSegmentEventKinds();
    KepRegisterMidiKinds();
    CRynStyleManager library(CSongSettings::ThisClass(), CStaffSettings::ThisClass(), CRynSectionRefex::ThisClass(),
                             argv[1]);
    if (library.GetStyleCount() == 0) {
        std::fprintf(stderr, "kes_stylereport: no styles in %s\n", argv[1]);
        return 1;
    }
    std::ostringstream table;
    table << "Over | C | Am | F | G7 | twice: Main A for four bars, then Main D (the peer: its groove for eight bars). "
             "Distinct drum bars: of eight bars of Main A alone and of Main D alone (the peer: of its eight bars).\n\n"
          << "| take | bpm | notes per bar: drums / bass / comp / pad | drum velocities | onset spread ms | swing | "
             "comp notes per hit | comp note beats | comp register (mean) | distinct drum bars of 8 | "
             "level dBFS: drums / bass / comp / pad | mix peak dBFS |\n"
          << "|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    std::map<std::string, int> listed;
    std::map<std::string, std::vector<double>> lengthByFamily;
    std::map<std::string, std::vector<double>> registerByInstrument;
    std::vector<std::string> swinging;
    std::ostringstream held;
    std::ostringstream heard;
    std::map<std::string, std::vector<std::array<double, 3>>> heldByFamily;
    int fullyVaried = 0;
    double loudest = -1000;
    std::string loudestName;
    for (int i = 0; i < library.GetStyleCount(); ++i) {
        const std::string name = library.GetStyleName(i);
        // The listed styles are also written as sound, to be heard and looked at.
        const bool listing = listed[FamilyOf(name)] < 2;
        const std::string wave = listing ? (out / FileName(name)).replace_extension(".wav").string() : std::string();
        const Take take = StyleTake(library, name, 0, 1.0, true, wave);
        if (take.peakDb > loudest) {
            loudest = take.peakDb;
            loudestName = name;
        }
        const Figures f = Measure(take);
        lengthByFamily[FamilyOf(name)].push_back(f.compLength);
        registerByInstrument[InstrumentOf(take.compProgram)].push_back(f.compMean);
        registerByInstrument[InstrumentOf(take.compProgram)].push_back(f.compLowest);
        registerByInstrument[InstrumentOf(take.compProgram)].push_back(f.compHighest);
        if (f.swing > 0)
            swinging.push_back(name);
        const Take mainATake = StyleTake(library, name, 1, 1.0, true);
        const Figures mainA = Measure(mainATake);
        heard << HeardRow(library, name, mainATake, mainA) << "\n";
        const int a = mainA.distinctDrumBars;
        const int d = Measure(StyleTake(library, name, 4, 1.0, false)).distinctDrumBars;
        held << HeldRow(name, take.compSustain, f, mainA.drumVelocitySpread) << "\n";
        heldByFamily[FamilyOf(name)].push_back({f.compHeard, f.bassHeld, mainA.drumVelocitySpread});
        fullyVaried += a == take.bars && d == take.bars ? 1 : 0;
        if (listed[FamilyOf(name)]++ >= 2)
            continue;
        table << Row(take, std::to_string(a) + " / " + std::to_string(d)) << "\n";
        WritePianoRoll(take, (out / FileName(name)).string());
        std::fprintf(stderr, "%s\n", name.c_str());
    }
    std::map<std::string, double> peerLength;
    std::ostringstream peerHeld;
    for (const PeerGroove& peer : kPeers) {
        const Take take = PeerTake(peer.groove, peer.tempo, out.string());
        if (take.notes.empty()) {
            std::fprintf(stderr, "kes_stylereport: the peer did not render %s\n", peer.groove);
            continue;
        }
        const Figures f = Measure(take);
        peerHeld << HeldRow(take.name, -1, f, f.drumVelocitySpread) << "\n";
        peerLength[peer.groove] = f.compLength;
        table << Row(take, std::to_string(f.distinctDrumBars)) << "\n";
        WritePianoRoll(take, (out / FileName(take.name)).string());
    }
    table << "\nThe loudest of the " << library.GetStyleCount() << " styles peaks at " << Db(loudest) << " dBFS ("
          << loudestName << "). " << fullyVaried << " of them play eight distinct drum bars in eight bars of both Main A and Main D.\n";

    table << "\nHow long the comping and the bass are heard, by family (medians of the styles' figures; see the "
             "table by style below):\n\n| family | comping heard | bass held | drum velocity spread, Main A |\n|---|---|---|---|\n";
    for (const auto& [family, rows] : heldByFamily) {
        std::array<std::vector<double>, 3> columns;
        for (const auto& row : rows) {
            for (size_t c = 0; c < 3; ++c)
                columns[c].push_back(row[c]);
        }
        char text[160];
        std::snprintf(text, sizeof text, "| %s | %.2f | %.2f | %.1f |", family.c_str(), Median(columns[0]),
            Median(columns[1]), Median(columns[2]));
        table << text << "\n";
    }
    table << "\nBy style. Auto sustain: the comping part's setting (0 off, 1 on, 2 on + events). Comping heard: the "
             "median share of the time to the next chord change a comping note sounds, its pedal applied. Bass held: "
             "the median share of the time to the bass's next note (or the next chord change, when sooner) a bass "
             "note sounds. Drum velocity spread: the standard deviation of each drum's velocities around its own "
             "mean, pooled over the drums (the styles: over eight bars of Main A).\n\n"
             "| take | auto sustain | comping heard | bass held | drum velocity spread |\n|---|---|---|---|---|\n"
          << held.str() << peerHeld.str();

    table << "\nBy style, as heard. Comping over bass: the comping's RMS less the bass's over eight bars of Main A, "
             "dB. Distinct bars: of sixteen bars of Main A over one chord, drums / bass / comping. Drums: the "
             "standard deviation of all the drum velocities of Main A, their range, and the lanes that play. Fills: "
             "from the last bass note of each of the fills A to B, B to C and C to D (over Am, G7 and Am) to the "
             "nearest root of the next chord (F, C and F), in semitones, and how many arrive by step.\n\n"
             "| take | comping over bass dB | distinct bars of 16 | drum velocities: spread / range / lanes | "
             "fills into the next chord |\n|---|---|---|---|---|\n"
          << heard.str();

    table << "\nComping note length by family (median of the styles' median notes, in beats):\n\n| family | beats |\n|---|---|\n";
    for (const auto& [family, lengths] : lengthByFamily) {
        char text[64];
        std::snprintf(text, sizeof text, "%.2f", Median(lengths));
        table << "| " << family << " | " << text << " |\n";
    }
    for (const auto& [groove, length] : peerLength) {
        char text[64];
        std::snprintf(text, sizeof text, "%.2f", length);
        table << "| MMA " << groove << " | " << text << " |\n";
    }

    table << "\nComping register by instrument (over its styles: lowest, highest and the median of the mean pitches):\n\n"
          << "| instrument | lowest | highest | mean |\n|---|---|---|---|\n";
    for (const auto& [instrument, values] : registerByInstrument) {
        std::vector<double> means;
        double lowest = 128;
        double highest = 0;
        for (size_t k = 0; k + 2 < values.size(); k += 3) {
            means.push_back(values[k]);
            lowest = std::min(lowest, values[k + 1]);
            highest = std::max(highest, values[k + 2]);
        }
        char text[128];
        std::snprintf(text, sizeof text, "| %s | %.0f | %.0f | %.1f |", instrument.c_str(), lowest, highest, Median(means));
        table << text << "\n";
    }

    table << "\nSwing ratio at 0.75, 1 and 1.5 times the style's tempo (the song's tempo changes, the style does not):\n\n"
          << "| take | bpm | 0.75x | 1x | 1.5x |\n|---|---|---|---|---|\n";
    for (const std::string& name : swinging) {
        const Take base = StyleTake(library, name, 0, 1.0, false);
        table << "| " << name << " | " << base.tempo << " | " << Ratio(Measure(StyleTake(library, name, 0, 0.75, false)).swing)
              << " | " << Ratio(Measure(base).swing) << " | " << Ratio(Measure(StyleTake(library, name, 0, 1.5, false)).swing)
              << " |\n";
    }
    for (const PeerGroove& peer : kPeers) {
        const Take base = PeerTake(peer.groove, peer.tempo, out.string(), false);
        if (Measure(base).swing <= 0)
            continue;
        table << "| MMA " << peer.groove << " | " << peer.tempo << " | "
              << Ratio(Measure(PeerTake(peer.groove, int(std::lround(peer.tempo * 0.75)), out.string(), false)).swing) << " | "
              << Ratio(Measure(base).swing) << " | "
              << Ratio(Measure(PeerTake(peer.groove, int(std::lround(peer.tempo * 1.5)), out.string(), false)).swing) << " |\n";
    }

    if (argc == 4) {
        table << "\nMelody against accompaniment in every chorus of the sample songs (RMS, dBFS):\n\n"
              << "| song | bars | melody | loudest part | melody over it dB | quietest of drums, bass, comping under "
                 "the melody dB | mix | mix change dB |\n|---|---|---|---|---|---|---|---|\n";
        std::string song;
        double before = 0;
        for (const ChorusLevel& c : SongLevels(library, argv[3])) {
            const bool same = c.song == song;
            char text[256];
            std::snprintf(text, sizeof text, "| %s | %d-%d | %.1f | %.1f | %.1f | %.1f | %.1f | %s |", c.song.c_str(),
                c.first + 1, c.last + 1, c.melodyDb, c.loudestDb, c.melodyDb - c.loudestDb, c.melodyDb - c.quietestDb,
                c.mixDb, same ? Db(c.mixDb - before).c_str() : "");
            table << text << "\n";
            song = c.song;
            before = c.mixDb;
        }
    }
    std::ofstream((out / "report.md").string()) << table.str();
    std::printf("%s", table.str().c_str());
    return 0;
}
