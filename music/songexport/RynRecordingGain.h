#pragma once
#include <cstdint>
#include <functional>
#include <vector>

// Brings a 16-bit recording up to a level just below full scale, or to the gain the user
// asked for. Scaling a x b / c uses a 64-bit product rounded half away from zero.
//   target: millionths of full scale the loudest sample may reach (950000 WAV, 900000 MP3)
//   audioGain: percent, 0 for automatic
//   useMaximum: asked with the largest safe gain in percent when the user's gain would clip;
//     true takes that gain instead
// Answers the gain applied in percent (truncated), or -1 when the recording is silence and
// nothing was changed.
int32_t RynNormalizeRecording(std::vector<int16_t>& samples, int32_t target, int32_t audioGain,
                              const std::function<bool(int32_t maximumPercent)>& useMaximum);

// The same for an 8-bit recording (unsigned bytes around 128): the loudest byte counts as
// |byte - 128| of 127, and scaled bytes stay within 1 ... 255.
int32_t RynNormalizeRecording8(std::vector<uint8_t>& bytes, int32_t target, int32_t audioGain,
                               const std::function<bool(int32_t maximumPercent)>& useMaximum);

// Levels a rendered 16-bit recording as a capture of the given bits per sample would be
// levelled: an 8-bit one is first brought to bytes, levelled as bytes and given back as the
// 16-bit values those bytes stand for exactly.
int32_t RynNormalizeCapture(std::vector<int16_t>& samples, int bits, int32_t target, int32_t audioGain,
                            const std::function<bool(int32_t maximumPercent)>& useMaximum);

// a x b / c over 64 bits, rounded to the nearest, halves away from zero.
int64_t RynScaleRounded(int64_t a, int64_t b, int64_t c);
