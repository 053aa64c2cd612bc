// Writes the sample songs: every chart of the charts folder as a ".vrs" file named by its
// title, its accompaniment played by the styles of the library; or the import example, a
// chart played by a small band into a MIDI file.
//
//   kes_songgen <charts folder> <styles folder> <songs folder>
//   kes_songgen midi <chart> <MIDI file>
//
// A chart that does not read, a chord or style the program does not know, or a file that
// cannot be written stops the build with a message naming the chart.
#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
#include "music/document/RynSong.h"
#include "music/events/SegmentEventKinds.h"
#include "music/services/RynStyleManager.h"
#include "music/song/RynSectionRefex.h"
#include "tools/songgen/ExampleMidi.h"
#include "tools/songgen/SongBuilder.h"
#include "tools/songgen/SongChart.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool ReadChart(const fs::path& file, songgen::SongChart& chart)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!in || !songgen::ParseSongChart(text.str(), chart, error)) {
        std::fprintf(stderr, "kes_songgen: %s: %s\n", file.string().c_str(), error.empty() ? "cannot read" : error.c_str());
        return false;
    }
    return true;
}

int WriteMidi(const fs::path& chartFile, const fs::path& out)
{
    songgen::SongChart chart;
    if (!ReadChart(chartFile, chart))
        return 1;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!songgen::MakeExampleMidi(chart, bytes, error)) {
        std::fprintf(stderr, "kes_songgen: %s: %s\n", chartFile.string().c_str(), error.c_str());
        return 1;
    }
    std::error_code code;
    fs::create_directories(out.parent_path(), code);
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "kes_songgen: cannot write %s\n", out.string().c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "midi")
        return WriteMidi(argv[2], argv[3]);
    if (argc != 4) {
        std::fprintf(stderr, "usage: kes_songgen <charts folder> <styles folder> <songs folder>\n"
                             "       kes_songgen midi <chart> <MIDI file>\n");
        return 2;
    }
    const fs::path charts = argv[1];
    const fs::path songs = argv[3];
    std::error_code code;
    fs::create_directories(songs, code);
    if (code) {
        std::fprintf(stderr, "kes_songgen: cannot make %s: %s\n", argv[3], code.message().c_str());
        return 1;
    }
    RegisterSegmentEventKinds();
    CRynStyleManager styles(CSongSettings::ThisClass(), CStaffSettings::ThisClass(), CRynSectionRefex::ThisClass(),
                            argv[2]);
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(charts, code)) {
        if (entry.path().extension() == ".chart")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    int written = 0;
    for (const fs::path& file : files) {
        songgen::SongChart chart;
        if (!ReadChart(file, chart))
            return 1;
        std::string error;
        auto song = songgen::BuildSong(chart, styles, error);
        if (!song) {
            std::fprintf(stderr, "kes_songgen: %s: %s\n", file.string().c_str(), error.c_str());
            return 1;
        }
        const fs::path path = songs / (chart.title + ".vrs");
        if (!songgen::WriteSongFile(*song, path.string())) {
            std::fprintf(stderr, "kes_songgen: cannot write %s\n", path.string().c_str());
            return 1;
        }
        ++written;
    }
    std::printf("kes_songgen: %d songs in %s\n", written, argv[3]);
    return 0;
}
