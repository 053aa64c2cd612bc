#pragma once
// The staff benchmarks' song: 4/4 bars in four tracks, a chord a bar (four chords over and
// over), a melody of eighths, a bass of halves and a syllable on every beat.
#include "tests/music/staff/StaffSongFixture.h"

#include <memory>
#include <utility>
#include <vector>

namespace staffbench {

inline std::unique_ptr<staffsong::Song> MakeFourTrackSong(int bars)
{
    using namespace staffsong;
    auto song = std::make_unique<Song>(
        std::vector<std::pair<uint16_t, const char*>> {{0x100, "Chords"}, {0x400, "Melody"}, {0x401, "Bass"},
                                                       {0x600, "Lyrics"}},
        bars);
    std::vector<uint32_t> chords;
    const uint32_t progression[4] = {0x89000001, 0x91000003, 0x89000006, 0x89200008};
    for (int b = 0; b < bars; ++b) chords.push_back(progression[b % 4]);
    song->SetChords(0x100, chords);
    std::vector<Note> melody;
    std::vector<Note> bass;
    std::vector<Syllable> words;
    const int line[8] = {67, 69, 71, 72, 74, 72, 70, 69};
    for (int b = 0; b < bars; ++b) {
        const int32_t bar = b * 4 * kTpq;
        for (int i = 0; i < 8; ++i) melody.push_back({bar + i * kTpq / 2, kTpq / 2, line[(i + b) % 8] + (b % 3)});
        bass.push_back({bar, 2 * kTpq, 36 + b % 7});
        bass.push_back({bar + 2 * kTpq, 2 * kTpq, 43 + b % 5});
        for (int i = 0; i < 4; ++i) words.push_back({bar + i * kTpq, kTpq, i % 2 == 0 ? "la" : "di"});
    }
    song->SetNotes(0x400, melody);
    song->SetNotes(0x401, bass);
    song->SetLyrics(0x600, words);
    return song;
}

} // namespace staffbench
