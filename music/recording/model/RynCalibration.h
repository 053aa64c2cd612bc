#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What one trial on a monitor line measured: the loudest level heard while the test note
// played, and how late the note and the reference sound were heard (0: not heard).
struct RynCalibrationTrial {
    int32_t peak = 0;
    int32_t midiDelayMs = 0;
    int32_t waveDelayMs = 0;
};

// The figures a device calibration ends with.
struct RynCalibrationResult {
    bool responded = false;        // false: no line heard anything
    int32_t latencyMs = 0;         // 0-2000
    int32_t monitorLine = INT32_MIN; // the chosen line, or none
    int32_t gainPercent = 100;     // 0-1000: brings the chosen line's peak to 60
};

// A delay from two counter readings: 0 unless both are taken and something was heard.
int32_t RynCalibrationDelayMs(int64_t start, int64_t detected, int64_t frequency, int32_t peak);

// Chooses the monitor line (the synthesizer's own line, then a wave mix line, then the
// loudest) and computes latency and gain from the trials, one per line (one trial on the
// default line when there are no lines).
RynCalibrationResult RynEvaluateCalibration(const std::vector<std::string>& lines,
                                            const std::vector<RynCalibrationTrial>& trials);
