/*
 * Turns the written grid of a style into played timing and dynamics. The constructor fixes the
 * grid, the swing and a hash of the style name; Seed folds bar, lane and step into that hash, and
 * the velocity and offset methods pass the result to Draw for their random part. Offsets are
 * computed in milliseconds and converted at the style's tempo, so the feel keeps its real-time
 * size when the tempo changes. Nothing is modified after construction, so calls may come in any
 * order and repeat exactly.
 */
#include "tools/stylegen/StyleFeel.h"

#include <algorithm>
#include <cmath>

namespace stylegen {
namespace {

uint32_t Mix(uint32_t hash, uint32_t value)
{
    hash ^= value + 0x9E3779B9u + (hash << 6) + (hash >> 2);
    return hash * 2654435761u;
}

bool IsKick(uint8_t drum) { return drum == 35 || drum == 36; }
bool IsBackbeat(uint8_t drum) { return drum >= 37 && drum <= 40; }
// The range from 49 to 59 leaves out 54 and 56, which count as shaken and hand drums instead. The
// groups may overlap: 42 is both cymbal and shaken, so it gets the tighter timing and the lower
// velocity.
bool IsCymbal(uint8_t drum) { return drum == 42 || drum == 44 || drum == 46 || (drum >= 49 && drum <= 59 && drum != 54 && drum != 56); }
// Shakers and hats sit under the groove: quieter than what they decorate.
bool IsShaken(uint8_t drum) { return drum == 42 || drum == 44 || drum == 54 || drum == 69 || drum == 70 || drum == 82; }
// Latin hand percussion: cowbell, bongos, congas, timbales, agogos, cabasa, maracas, guiro,
// claves, shaker.
bool IsHand(uint8_t drum) { return drum == 56 || (drum >= 60 && drum <= 75) || drum == 82; }

} // namespace

double SwingRatio(const FamilyFeel& feel, int tempo)
{
    if (feel.swingSlow <= 0)
        return 0;
    // An empty or reversed tempo range ends here, which also keeps the division below from a zero
    // divisor.
    if (feel.fastTempo <= feel.slowTempo || tempo <= feel.slowTempo)
        return feel.swingSlow;
    if (tempo >= feel.fastTempo)
        return feel.swingFast;
    // Straight line between the two ends: with ratio 2 at tempo 100 and 1 at tempo 200, tempo 150
    // gives 1.5.
    const double along = double(tempo - feel.slowTempo) / double(feel.fastTempo - feel.slowTempo);
    return feel.swingSlow + (feel.swingFast - feel.swingSlow) * along;
}

// Keeps a reference to the family's feel, so the family must outlive this object. The upper byte
// of the meter is taken as the beats in the bar: 16 steps over 4 beats make 4 steps per beat.
// Swing applies only to beats of three steps, and its initializer reads m_stepsPerBeat, which must
// stay declared before m_swing.
StyleFeel::StyleFeel(const StyleFamily& family, const StyleVariation& variation, int32_t ticksPerQuarter, int32_t barTicks)
    : m_feel(family.feel), m_tempo(variation.tempo), m_quarter(ticksPerQuarter), m_barTicks(barTicks),
      m_steps(family.steps), m_stepsPerBeat(std::max(1, family.steps / std::max(1, int(family.meter >> 8)))),
      m_swing(m_stepsPerBeat == 3 ? SwingRatio(family.feel, variation.tempo) : 0), m_styleSeed(2166136261u)
{
    // The name seeds every draw, so renaming a style changes its human offsets and velocities.
    for (const char* p = variation.name; *p != '\0'; ++p)
        m_styleSeed = Mix(m_styleSeed, uint8_t(*p));
}

int32_t StyleFeel::StepTick(int step) const
{
    const int beat = step / m_stepsPerBeat;
    const int within = step % m_stepsPerBeat;
    const int32_t beatTicks = m_barTicks * m_stepsPerBeat / m_steps;
    // Only the third step of a triplet beat moves. A ratio of 1.5 in a 480-tick beat puts it at
    // 0.6 of the beat, tick 288; a ratio of 2 gives 320, the even triplet place.
    if (m_swing > 0 && within == 2) {
        const double fraction = m_swing / (1 + m_swing);
        return beat * beatTicks + int32_t(std::lround(fraction * beatTicks));
    }
    return beat * beatTicks + within * beatTicks / m_stepsPerBeat;
}

int32_t StyleFeel::StepLength(int step) const
{
    // The last step runs to the bar line, so the lengths add up to the whole bar even when swing
    // makes them uneven.
    const int32_t next = step + 1 >= m_steps ? m_barTicks : StepTick(step + 1);
    return next - StepTick(step);
}

uint32_t StyleFeel::Seed(int bar, int lane, int step) const
{
    return Mix(Mix(Mix(m_styleSeed, uint32_t(bar)), uint32_t(lane)), uint32_t(step));
}

int StyleFeel::Draw(uint32_t seed, int salt, int range)
{
    // The salt keeps draws from one seed apart, so a drum's velocity (1) does not follow its
    // timing (2). With range 5 each draw falls in 0..10; 3 and 8 average to 5, giving offset 0.
    if (range <= 0)
        return 0;
    const uint32_t a = Mix(seed, uint32_t(salt) * 2 + 1);
    const uint32_t b = Mix(a, 0x5bd1e995u);
    const int span = 2 * range + 1;
    // The mean of two draws: small offsets are likelier than large ones, as with players.
    return (int(a % uint32_t(span)) + int(b % uint32_t(span))) / 2 - range;
}

int32_t StyleFeel::MsToTicks(double ms) const
{
    // For example, 10 ms at 480 ticks per quarter and tempo 120 is 9.6, rounded to 10 ticks.
    return int32_t(std::lround(ms * m_quarter * m_tempo / 60000.0));
}

int StyleFeel::DrumVelocity(uint8_t drum, char mark, int step, int boost, uint32_t seed, bool shaded) const
{
    int velocity = 0;
    switch (mark) {
    case 'g': velocity = 34; break;
    case 'o': velocity = 62; break;
    case 'x': velocity = 88; break;
    case 'X': velocity = 110; break;
    // An unknown mark gives 0, a value no struck note can have because the final clamp starts at
    // 1.
    default: return 0;
    }
    const int within = step % m_stepsPerBeat;
    if (step == 0)
        velocity += 10;
    else if (within == 0)
        velocity += 5;
    else if (m_stepsPerBeat == 4 && within % 2 == 1)
        velocity -= 7;
    else if (m_stepsPerBeat == 3 && within == 1)
        velocity -= 7;
    if (IsShaken(drum))
        velocity -= 10;
    int range = mark == 'g' ? 4 : 6;
    if (m_feel.handAccent > 0 && IsHand(drum) && !shaded) {
        // The hands lean into the beat and lighten the notes between; no two strokes alike.
        if (within == 0)
            velocity += m_feel.handAccent;
        else if (m_stepsPerBeat == 4 && within % 2 == 1)
            velocity -= m_feel.handAccent;
        range += m_feel.handAccent / 2;
    }
    velocity += boost + Draw(seed, 1, range);
    return std::clamp(velocity, 1, 127);
}

int32_t StyleFeel::DrumOffset(uint8_t drum, int step, uint32_t seed) const
{
    double spread = m_feel.spreadMs;
    double lean = 0;
    if (IsKick(drum))
        spread *= 0.6;
    else if (IsBackbeat(drum))
        lean = m_feel.backbeatMs;
    else if (IsCymbal(drum))
        spread *= 0.8;
    // At least one tick, so a spread that rounds to nothing still varies the timing.
    const int32_t range = std::max<int32_t>(1, MsToTicks(spread));
    const int32_t offset = MsToTicks(lean) + Draw(seed, 2, range);
    // A downbeat is late rather than early: it stays in its bar, where a crash marks it.
    return step == 0 ? std::abs(offset) : offset;
}

int StyleFeel::BassVelocity(int step, bool shortNote, int boost, uint32_t seed) const
{
    int velocity = 88;
    const int within = step % m_stepsPerBeat;
    if (step == 0)
        velocity += 8;
    else if (within == 0)
        velocity += 3;
    else
        velocity -= 5;
    if (shortNote)
        velocity -= 4;
    return std::clamp(velocity + boost + Draw(seed, 3, 5), 1, 127);
}

int StyleFeel::CompVelocity(bool accent, int step, int boost, uint32_t seed) const
{
    int velocity = accent ? 92 : 74;
    if (step % m_stepsPerBeat == 0)
        velocity += 4;
    return std::clamp(velocity + boost + Draw(seed, 4, 5), 1, 127);
}

int StyleFeel::GhostVelocity(int boost, uint32_t seed) const
{
    return std::clamp(44 + boost / 2 + Draw(seed, 4, 5), 1, 127);
}

int StyleFeel::PadVelocity(int boost, uint32_t seed) const
{
    return std::clamp(58 + boost / 2 + Draw(seed, 5, 3), 1, 127);
}

int32_t StyleFeel::LateOffset(bool bass, uint32_t seed) const
{
    const int32_t range = std::max<int32_t>(1, MsToTicks(m_feel.spreadMs / 2.0));
    const int32_t lean = bass ? MsToTicks(m_feel.bassMs) : 0;
    return lean + std::abs(Draw(seed, 6, range));
}

int32_t StyleFeel::ChordSpread() const
{
    return std::max<int32_t>(1, MsToTicks(m_feel.spreadMs / 3.0));
}

} // namespace stylegen
