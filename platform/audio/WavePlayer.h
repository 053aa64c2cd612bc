#pragma once
#include <cstddef>
#include <string>

// Plays the bytes of a WAVE file on the desktop's default sound output without waiting. The
// sound plays on a thread of its own, which holds its own copy of the samples; a new sound
// stops the one that plays.
class WavePlayer {
public:
    // False when the bytes are no sound file, or when there is no output to play them on.
    static bool PlayAsync(const void* bytes, size_t size);
    // Decodes the bytes into interleaved 16-bit samples; false when they are no sound file.
    static bool Decode(const void* bytes, size_t size, std::string& samples, int& rate, int& channels);
};
