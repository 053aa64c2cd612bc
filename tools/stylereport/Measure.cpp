/*
 * Boils a take down to figures on its density, timing, dynamics, chord voicing and variety from
 * bar to bar. The work is a row of passes over the same notes, each gathering its own lists or
 * totals and then filling its fields of the result. The notes may come in any order, since a pass
 * that needs them sorted sorts its own copy. Positions and lengths are in beats, and the tempo is
 * used just to turn timing offsets into milliseconds. The closing pass groups the notes by part
 * and by drum for the helpers in HeldShare.h.
 */
#include "tools/stylereport/HeldShare.h"
#include "tools/stylereport/Take.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace stylereport {

Figures Measure(const Take& take)
{
    Figures f;
    std::array<int, kParts> counts {};
    std::set<int> velocities;
    std::vector<double> offsets;
    std::vector<double> swung;
    for (const TakeNote& n : take.notes) {
        ++counts[size_t(n.part)];
        const double within = n.beat - std::floor(n.beat);
        if (n.part == kDrums) {
            velocities.insert(n.velocity);
            // The distance to the nearest beat, early notes negative: a hit at beat 3.98 has 0.98
            // within the beat and so -0.02, which is -10 ms at 120 beats a minute. Hits more than
            // an eighth of a beat away are no attempt at the beat and stay out.
            const double offset = within > 0.5 ? within - 1 : within;
            if (std::abs(offset) <= 0.125)
                offsets.push_back(offset * 60000.0 / take.tempo);
        }
        // An even offbeat at 0.5 falls outside this window, so straight playing adds nothing here
        // and leaves the swing figure at its default.
        if (n.part != kPad && within > 0.55 && within < 0.72)
            swung.push_back(within);
    }
    for (int p = 0; p < kParts; ++p)
        f.notesPerBar[size_t(p)] = double(counts[size_t(p)]) / take.bars;
    f.drumVelocities = int(velocities.size());
    if (!offsets.empty()) {
        double mean = 0;
        for (double o : offsets)
            mean += o;
        mean /= double(offsets.size());
        // Taken around the mean offset, so a drummer who is late by the same amount on each beat
        // shows no spread.
        double square = 0;
        for (double o : offsets)
            square += (o - mean) * (o - mean);
        f.spreadMs = std::sqrt(square / double(offsets.size()));
    }
    // Swing only where the second half of the beat is played often enough to tell.
    if (swung.size() >= size_t(take.bars * 4)) {
        std::nth_element(swung.begin(), swung.begin() + long(swung.size() / 2), swung.end());
        const double at = swung[swung.size() / 2];
        // The ratio of the long part of the beat to the short: a median offbeat at 0.6 gives 0.6 /
        // 0.4, or 1.5.
        f.swing = at / (1 - at);
    }
    // Comping notes that start within a sixty-fourth of the first note of their hit.
    std::vector<double> comp;
    for (const TakeNote& n : take.notes) {
        if (n.part == kComp)
            comp.push_back(n.beat);
    }
    std::sort(comp.begin(), comp.end());
    int hits = 0;
    // The inner loop takes at least the note it starts from, so the outer one moves on. The window
    // is measured from the first note of the hit and not from the one before: starts at 0, 0.03
    // and 0.07 make two hits, and 1.5 notes a hit.
    for (size_t i = 0; i < comp.size(); ++hits) {
        const double start = comp[i];
        while (i < comp.size() && comp[i] - start < 0.0625)
            ++i;
    }
    f.notesPerHit = hits > 0 ? double(comp.size()) / hits : 0;
    std::vector<double> lengths;
    double sum = 0;
    // One above the highest MIDI pitch, so that the first comping note replaces it; a take without
    // comping sets it back to 0 below.
    f.compLowest = 128;
    for (const TakeNote& n : take.notes) {
        if (n.part != kComp)
            continue;
        lengths.push_back(n.length);
        sum += n.pitch;
        f.compLowest = std::min(f.compLowest, n.pitch);
        f.compHighest = std::max(f.compHighest, n.pitch);
    }
    if (!lengths.empty()) {
        std::nth_element(lengths.begin(), lengths.begin() + long(lengths.size() / 2), lengths.end());
        f.compLength = lengths[lengths.size() / 2];
        f.compMean = sum / double(lengths.size());
    } else {
        f.compLowest = 0;
    }
    // A bar as heard: each note's pitch, place (to a 960th of a beat) and velocity.
    auto distinctBars = [&](int part) {
        // Multisets make two bars equal whatever order their notes are stored in, while a doubled
        // note still counts twice.
        std::map<int, std::multiset<std::tuple<int, long, int>>> bars;
        for (const TakeNote& n : take.notes) {
            if (n.part != part)
                continue;
            // The small addition keeps a note that rounding left a hair before the bar line in the
            // bar it opens, where its place rounds to 0.
            const int bar = int(std::floor(n.beat / take.beatsPerBar + 1e-9));
            bars[bar].insert({n.pitch, std::lround((n.beat - bar * take.beatsPerBar) * 960), n.velocity});
        }
        std::set<std::multiset<std::tuple<int, long, int>>> distinct;
        for (const auto& [bar, notes] : bars)
            distinct.insert(notes);
        return int(distinct.size());
    };
    f.distinctDrumBars = distinctBars(kDrums);
    f.distinctBassBars = distinctBars(kBass);
    f.distinctCompBars = distinctBars(kComp);
    {
        double total = 0;
        double squares = 0;
        int count = 0;
        std::set<int> lanes;
        f.drumVelocityLowest = 128;
        for (const TakeNote& n : take.notes) {
            if (n.part != kDrums)
                continue;
            total += n.velocity;
            squares += double(n.velocity) * n.velocity;
            ++count;
            lanes.insert(n.pitch);
            f.drumVelocityLowest = std::min(f.drumVelocityLowest, n.velocity);
            f.drumVelocityHighest = std::max(f.drumVelocityHighest, n.velocity);
        }
        if (count > 0) {
            const double mean = total / count;
            // Mean square less squared mean can come out just below zero by rounding when the
            // velocities are equal, and the root would then be no number.
            f.drumVelocityDeviation = std::sqrt(std::max(0.0, squares / count - mean * mean));
        } else {
            f.drumVelocityLowest = 0;
        }
        f.drumLanes = int(lanes.size());
    }

    std::vector<double> changes;
    // Each bar line after the first counts as a chord change, the last being the end of the music:
    // four bars of four beats give 4, 8, 12 and 16.
    for (int bar = 1; bar <= take.bars; ++bar)
        changes.push_back(double(bar * take.beatsPerBar));
    std::array<std::vector<Sounding>, kParts> sounding;
    std::map<int, std::vector<double>> byDrum;
    for (const TakeNote& n : take.notes) {
        sounding[size_t(n.part)].push_back({n.beat, n.length});
        if (n.part == kDrums)
            byDrum[n.pitch].push_back(n.velocity);
    }
    f.compHeard = MedianHeldShare(sounding[kComp], take.pedal[kComp], changes, false);
    f.bassHeld = MedianHeldShare(sounding[kBass], take.pedal[kBass], changes, true);
    f.drumVelocitySpread = PooledSpread(byDrum);
    return f;
}

} // namespace stylereport
