// Measures the style library beside the grooves of a peer accompaniment generator, over the
// same chords: notes per bar of each part, distinct drum velocities, the spread of the drum
// onsets around the beat, the swing ratio, comping notes per hit and, from offline renders,
// each part's level and the mix's peak. Writes the table as Markdown and a piano-roll picture
// of each take it lists.
//
//   kes_stylereport <styles folder> <output folder>
//
// Every style is rendered for the peak; the table lists the first two styles of each family.
// The peer (mma) is optional: without it the table holds the library alone.
#include "tools/stylereport/Takes.h"

#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
#include "framework/foundation/KepMidiKinds.h"
#include "music/events/SegmentEventKinds.h"
#include "music/services/RynStyleManager.h"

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

std::string Row(const Take& take)
{
    const Figures f = Measure(take);
    char text[512];
    std::snprintf(text, sizeof text, "| %s | %d | %.1f / %.1f / %.1f / %.1f | %d | %.1f | %s | %.1f | %s / %s / %s / %s | %s |",
        take.name.c_str(), take.tempo, f.notesPerBar[0], f.notesPerBar[1], f.notesPerBar[2], f.notesPerBar[3],
        f.drumVelocities, f.spreadMs, f.swing > 0 ? (std::to_string(f.swing).substr(0, 4) + ":1").c_str() : "straight",
        f.notesPerHit, Db(take.levelDb[kDrums]).c_str(), Db(take.levelDb[kBass]).c_str(), Db(take.levelDb[kComp]).c_str(),
        Db(take.levelDb[kPad]).c_str(), Db(take.peakDb).c_str());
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
    if (argc != 3) {
        std::fprintf(stderr, "usage: kes_stylereport <styles folder> <output folder>\n");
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
    CRynStyleManager library(CSongSettings::ThisClass(), CStaffSettings::ThisClass(), argv[1]);
    if (library.GetStyleCount() == 0) {
        std::fprintf(stderr, "kes_stylereport: no styles in %s\n", argv[1]);
        return 1;
    }
    std::ostringstream table;
    table << "Over | C | Am | F | G7 | twice: Main A for four bars, then Main D (the peer: its groove for eight bars).\n\n"
          << "| take | bpm | notes per bar: drums / bass / comp / pad | drum velocities | onset spread ms | swing | "
             "comp notes per hit | level dBFS: drums / bass / comp / pad | mix peak dBFS |\n"
          << "|---|---|---|---|---|---|---|---|---|\n";
    std::map<std::string, int> listed;
    double loudest = -1000;
    std::string loudestName;
    for (int i = 0; i < library.GetStyleCount(); ++i) {
        const std::string name = library.GetStyleName(i);
        const Take take = StyleTake(library, name);
        if (take.peakDb > loudest) {
            loudest = take.peakDb;
            loudestName = name;
        }
        if (listed[FamilyOf(name)]++ >= 2)
            continue;
        table << Row(take) << "\n";
        WritePianoRoll(take, (out / FileName(name)).string());
        std::fprintf(stderr, "%s\n", name.c_str());
    }
    for (const PeerGroove& peer : kPeers) {
        const Take take = PeerTake(peer.groove, peer.tempo, out.string());
        if (take.notes.empty()) {
            std::fprintf(stderr, "kes_stylereport: the peer did not render %s\n", peer.groove);
            continue;
        }
        table << Row(take) << "\n";
        WritePianoRoll(take, (out / FileName(take.name)).string());
    }
    table << "\nThe loudest of the " << library.GetStyleCount() << " styles peaks at " << Db(loudest) << " dBFS ("
          << loudestName << ").\n";
    std::ofstream((out / "report.md").string()) << table.str();
    std::printf("%s", table.str().c_str());
    return 0;
}
