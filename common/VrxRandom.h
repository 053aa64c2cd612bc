#pragma once
#include <cstdint>

// The runtime library's pseudo-random generator, kept bit-exact so that one seed gives the
// same humanized timing, velocities and phrases on every machine and in every view that
// draws or plays them: state = state * 214013 + 2531011, each draw bits 16-30 (0-32767).
class CVrxRandom {
public:
    static constexpr int kMax = 0x7FFF;

    explicit CVrxRandom(uint32_t seed = 1) noexcept
        : m_state(seed)
    {
    }
    void Seed(uint32_t seed) noexcept { m_state = seed; }
    int Next() noexcept
    {
        m_state = m_state * 214013u + 2531011u;
        return int((m_state >> 16) & 0x7FFFu);
    }

private:
    uint32_t m_state;
};

// The process-wide generator that stands for the runtime's rand and srand.
void VrxSeedRandom(uint32_t seed) noexcept;
int VrxRandom() noexcept;
