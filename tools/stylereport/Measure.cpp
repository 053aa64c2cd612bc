#include "tools/stylereport/Take.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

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
            const double offset = within > 0.5 ? within - 1 : within;
            if (std::abs(offset) <= 0.125)
                offsets.push_back(offset * 60000.0 / take.tempo);
        }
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
        double square = 0;
        for (double o : offsets)
            square += (o - mean) * (o - mean);
        f.spreadMs = std::sqrt(square / double(offsets.size()));
    }
    // Swing only where the second half of the beat is played often enough to tell.
    if (swung.size() >= size_t(take.bars * 4)) {
        std::nth_element(swung.begin(), swung.begin() + long(swung.size() / 2), swung.end());
        const double at = swung[swung.size() / 2];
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
    for (size_t i = 0; i < comp.size(); ++hits) {
        const double start = comp[i];
        while (i < comp.size() && comp[i] - start < 0.0625)
            ++i;
    }
    f.notesPerHit = hits > 0 ? double(comp.size()) / hits : 0;
    return f;
}

} // namespace stylereport
