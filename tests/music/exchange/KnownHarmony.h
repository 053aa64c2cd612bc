#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Music of known harmony for the chord extraction tests: the progression C, Am, F, G, a
// bar of 4/4 at 144 ticks per quarter each, as block chords, arpeggios, a bass line and
// sustained upper voices.
namespace known_harmony {

constexpr int32_t kTpq = 144;
constexpr int32_t kBar = 4 * kTpq;

struct Note {
    int32_t tick;
    int32_t duration;
    int pitch;
};

// Chord tones of the progression's chords, lowest first, in the octave from C4 (60).
inline const std::vector<std::vector<int>> kProgression = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
inline const std::vector<std::string> kProgressionNames = {"Cmaj", "Am", "Fmaj", "Gmaj"};

inline std::vector<Note> BlockChords()
{
    std::vector<Note> notes;
    for (size_t bar = 0; bar < kProgression.size(); ++bar) {
        for (int pitch : kProgression[bar])
            notes.push_back({int32_t(bar) * kBar, kBar, pitch});
    }
    return notes;
}

// Eighths up and down through the chord tones and the octave of the root.
inline std::vector<Note> Arpeggios()
{
    std::vector<Note> notes;
    for (size_t bar = 0; bar < kProgression.size(); ++bar) {
        const std::vector<int>& c = kProgression[bar];
        const int figure[8] = {c[0], c[1], c[2], c[0] + 12, c[2], c[1], c[0], c[2]};
        for (int i = 0; i < 8; ++i)
            notes.push_back({int32_t(bar) * kBar + i * kTpq / 2, kTpq / 2, figure[i]});
    }
    return notes;
}

// A root and fifth bass in quarters, the bass guide under sustained upper voices.
inline std::vector<Note> BassLine()
{
    std::vector<Note> notes;
    for (size_t bar = 0; bar < kProgression.size(); ++bar) {
        const int root = kProgression[bar][0] % 12 + 36;
        for (int beat = 0; beat < 4; ++beat)
            notes.push_back({int32_t(bar) * kBar + beat * kTpq, kTpq, beat % 2 == 0 ? root : root + 7});
    }
    return notes;
}

// The chords held over each bar, an octave up.
inline std::vector<Note> SustainedUpperVoices()
{
    std::vector<Note> notes;
    for (size_t bar = 0; bar < kProgression.size(); ++bar) {
        for (int pitch : kProgression[bar])
            notes.push_back({int32_t(bar) * kBar, kBar, pitch + 12});
    }
    return notes;
}

} // namespace known_harmony
