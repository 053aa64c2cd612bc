#pragma once
#include "music/theory/RynPitchArray.h"
#include "music/tools/model/RynToolEntry.h"

#include <cstdint>
#include <string>
#include <vector>

class CKepEventKernel;
class CRynFormulaSettings;

// What the pattern record dialog captures from the keys held on a MIDI keyboard (or played
// with the mouse): once the held keys stayed unchanged for the capture delay they are
// captured, a chord capture replacing the last one and a scale capture adding to it; the
// captured notes name the chords or scales that contain them, and the chosen one becomes the
// cell's harmony event. Time is given in milliseconds by the caller.
class CRynPatternCapture {
public:
    static constexpr uint8_t kNoKey = 128;
    enum Source { kMouse = 0, kKeys = 1 };
    enum InversionMode { kIgnore = 0, kBassPitch = 1, kExact = 2 };

    // chords: a chord track (else a scale track); voiceCount: the most notes kept.
    void Setup(bool chords, int voiceCount, int delayMs);
    bool IsChords() const { return chords_; }
    int GetVoiceCount() const { return voiceCount_; }

    // Live input: 128 key-state words, one per note, each a mask of the channels holding it.
    // A key is held when its word shares a channel with the input channel mask. A change of
    // the held keys (re)starts the capture timer while keys are held and stops it when none
    // is. A timer that fell due before now captures first.
    void OnKeyStates(const uint16_t* words, uint16_t channelMask, int64_t now);
    // Captures the held keys when the timer is due at now.
    void Advance(int64_t now);
    bool IsTimerRunning() const { return timerRunning_; }
    int64_t GetDeadline() const { return deadline_; }
    bool IsHeld(int key) const { return key >= 0 && key < 128 && held_[size_t(key)]; }

    // A key played with the mouse: stops the timer and captures it; 128 releases.
    void OnMouseKey(uint8_t key);
    uint8_t GetMouseKey() const { return mouseKey_; }

    void SetCaptureOn(bool on) { captureOn_ = on; }
    bool IsCaptureOn() const { return captureOn_; }
    void Clear() { captured_.clear(); }
    // Oldest first.
    const std::vector<uint8_t>& GetCaptured() const { return captured_; }
    // Counts the captures made, so that the owner knows when to recognise again.
    int GetCaptureCount() const { return captures_; }

    // The chords or scales holding the captured notes, best first: for chords the symbol and
    // any missing tones after missingLead ("\tno E,G"), for scales the symbol and their share.
    int Recognize(const CRynFormulaSettings& types, bool enforceRequired, uint16_t flats, int namingStyle,
        std::vector<RynToolEntry>& found, const std::string& missingLead = "\tno ") const;

    // The cell's event for the chosen pattern (0 for none on a chord track); the caller owns it.
    // Chord tracks keep the lowest voice-count notes, padded with empty slots.
    CKepEventKernel* MakeEvent(uint32_t pattern, int inversionMode) const;

private:
    void Capture(Source source);

    bool chords_ = true;
    int voiceCount_ = 12;
    int delayMs_ = 500;
    bool held_[128] = {};
    uint8_t mouseKey_ = kNoKey;
    bool captureOn_ = true;
    bool timerRunning_ = false;
    int64_t deadline_ = 0;
    int lastSource_ = -1;
    int captures_ = 0;
    std::vector<uint8_t> captured_;
};
