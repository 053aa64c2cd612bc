/*
 * Turns the raw measurements of a device calibration into a monitor line, a latency and a gain.
 * One function converts two counter readings into a delay in milliseconds; the other picks a line
 * from the trials, averages the delays of all lines and derives the gain from the chosen line's
 * peak. Trials and lines are matched by index, and a delay of 0 stands for "not heard".
 */
#include "music/recording/model/RynCalibration.h"

#include "platform/core/MulDiv.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2197;
}  // namespace

namespace {

// The first line whose name is one of the names, exactly as written, in the names' order;
// -1 for none. The same search as the default monitor line's, so that a calibration and a
// fresh device record agree on which recording source is the synthesizer's.
int FindLine(const std::vector<std::string>& lines, std::initializer_list<const char*> names)
{
    CVrxTraceScope trace(kFileId, 2);
    // The order of the names decides, not that of the lines: with "MIDI" at index 0 and "MIDI
    // Synth" at 1, the result is 1.
    for (const char* name : names) {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] == name)
                return int(i);
        }
    }
    return -1;
}

} // namespace

int32_t RynCalibrationDelayMs(int64_t start, int64_t detected, int64_t frequency, int32_t peak)
{
    CVrxTraceScope trace(kFileId, 3);
    if (start == 0 || detected == 0 || peak <= 0 || frequency <= 0 || detected < start)
        return 0;
    // Multiplying before dividing keeps the fraction of a second: 2500000 counts at 10000000 per
    // second give 250 ms.
    return int32_t(std::min<int64_t>((detected - start) * 1000 / frequency, INT32_MAX));
}

RynCalibrationResult RynEvaluateCalibration(const std::vector<std::string>& lines,
                                            const std::vector<RynCalibrationTrial>& trials)
{
    CVrxTraceScope trace(kFileId, 4);
    RynCalibrationResult result;
    // A line of -1, or one without a trial, reads as peak 0, so it loses like a silent line.
    auto peakOf = [&](int line) { return line >= 0 && size_t(line) < trials.size() ? trials[size_t(line)].peak : 0; };
    int chosen = -1;
    if (!lines.empty()) {
        const int synth = FindLine(lines, {"MIDI Synth", "MIDI"});
        const int wave = FindLine(lines, {"Wave/MP3", "Wave", "Wave Out Mix", "\"What U Hear\"", "Stereo Mix", "Mono Mix"});
        if (peakOf(synth) > 0)
            chosen = synth;
        else if (peakOf(wave) > 0)
            chosen = wave;
        else {
            for (size_t i = 0; i < trials.size() && i < lines.size(); ++i) {
                // Only a louder trial replaces the choice, so the first of equally loud lines
                // wins.
                if (trials[i].peak > 0 && (chosen < 0 || trials[i].peak > peakOf(chosen)))
                    chosen = int(i);
            }
        }
        if (chosen < 0)
            return result;
    }
    result.responded = true;
    int64_t midiSum = 0, waveSum = 0;
    int midiCount = 0, waveCount = 0;
    const size_t entries = std::max<size_t>(1, lines.size());
    for (size_t i = 0; i < entries && i < trials.size(); ++i) {
        if (trials[i].midiDelayMs != 0) {
            midiSum += trials[i].midiDelayMs;
            ++midiCount;
        }
        if (trials[i].waveDelayMs != 0) {
            waveSum += trials[i].waveDelayMs;
            ++waveCount;
        }
    }
    int32_t latency = 0;
    if (midiCount > 0) {
        const int32_t midi = int32_t(midiSum / midiCount);
        // The note's delay includes the path the reference sound takes, so that is subtracted: 120
        // and 40 give 80. Without a reference, 80 percent of the note's delay is used, 96 for 120.
        // A negative difference is raised to 0 below.
        latency = waveCount > 0 ? midi - int32_t(waveSum / waveCount) : MulDiv(midi, 80, 100);
    }
    result.latencyMs = std::clamp(latency, 0, 2000);
    result.monitorLine = lines.empty() ? INT32_MIN : chosen;
    const int32_t peak = lines.empty() ? peakOf(0) : peakOf(chosen);
    // A peak of 30 gives 200 percent; a peak of 5 would give 1200 and is held at 1000.
    result.gainPercent = peak > 0 ? std::clamp(MulDiv(100, 60, peak), 0, 1000) : 0;
    return result;
}
