#pragma once
#include <cstdint>

// The program's pseudo-random generator, the runtime's linear congruential one:
// state = state x 214013 + 2531011 (mod 2^32), each value bits 16..30 of the state,
// 0 to 32767. One process-wide state, so a caller that seeds it gets one sequence:
// what playback draws, the drawing draws again from the same seed.
inline constexpr int32_t KEP_RAND_MAX = 0x7FFF;

void KepSeedRandom(uint32_t seed);
int32_t KepRandom();

// The same generator as a value, for callers that keep their own sequence.
class CKepRandom {
public:
    explicit CKepRandom(uint32_t seed = 1) : m_state(seed) {}
    void Seed(uint32_t seed) { m_state = seed; }
    int32_t Next() {
        m_state = m_state * 214013u + 2531011u;
        return int32_t((m_state >> 16) & 0x7FFFu);
    }

private:
    uint32_t m_state;
};
