#pragma once
// How a take is played: how long a part's notes are heard against the time they could sound: the comping's chords
// up to the next chord change, the bass's notes up to its next note or the next chord change,
// whichever comes first. A note whose end finds the sustain pedal down is heard until the
// pedal lifts. Times are in any one unit (beats or ticks).
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace stylereport {

struct Sounding {
    double start;
    double length;
};

// Spans of the sustain pedal held down: from, to.
using PedalSpans = std::vector<std::pair<double, double>>;

inline double HeardEnd(const Sounding& note, const PedalSpans& pedal)
{
    const double end = note.start + note.length;
    for (const auto& [down, up] : pedal) {
        if (down <= end && end < up)
            return up;
    }
    return end;
}

// The median share, 0 to 1, of its notes; `changes` are the chord changes in ascending order
// (the end of the music last). With `toNextNote` a note's time also ends at the part's next
// note, and a note tied over the change (a bass anticipating the next chord) has its time up
// to its next note. A note after the last change counts for nothing; no notes give 0.
inline double MedianHeldShare(std::vector<Sounding> notes, const PedalSpans& pedal, const std::vector<double>& changes,
    bool toNextNote)
{
    std::sort(notes.begin(), notes.end(), [](const Sounding& a, const Sounding& b) { return a.start < b.start; });
    std::vector<double> shares;
    for (size_t i = 0; i < notes.size(); ++i) {
        const double start = notes[i].start;
        const auto change = std::upper_bound(changes.begin(), changes.end(), start);
        if (change == changes.end())
            continue;
        double until = *change;
        if (toNextNote) {
            const bool tied = notes[i].start + notes[i].length > *change + notes[i].length / 4;
            if (tied)
                until = changes.back();
            for (size_t j = i + 1; j < notes.size(); ++j) {
                if (notes[j].start > start) {
                    until = std::min(until, notes[j].start);
                    break;
                }
            }
        }
        if (until > start)
            shares.push_back(std::min(1.0, (HeardEnd(notes[i], pedal) - start) / (until - start)));
    }
    if (shares.empty())
        return 0;
    std::nth_element(shares.begin(), shares.begin() + long(shares.size() / 2), shares.end());
    return shares[shares.size() / 2];
}

// How each instrument varies its strokes: the standard deviation of every drum's velocities
// around that drum's own mean, pooled over the drums (a soft shaker beside a loud kick is no
// dynamics).
inline double PooledSpread(const std::map<int, std::vector<double>>& velocitiesByDrum)
{
    double square = 0;
    size_t count = 0;
    for (const auto& [drum, velocities] : velocitiesByDrum) {
        double mean = 0;
        for (double v : velocities)
            mean += v;
        mean /= double(std::max<size_t>(1, velocities.size()));
        for (double v : velocities)
            square += (v - mean) * (v - mean);
        count += velocities.size();
    }
    return count > 0 ? std::sqrt(square / double(count)) : 0;
}

} // namespace stylereport
