#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// What the sound settings know of one element id: which fields it uses (mask bits 0x01
// level, 0x02 voice, 0x04 timing, 0x08 duration, 0x10 pitch, 0x20 octave) and their defaults.
struct RynSoundElementDefinition {
    uint16_t id = 0;
    uint16_t mask = 0;
    uint8_t level = 0;
    uint8_t voice = 0;
    uint16_t timing = 0;
    uint16_t duration = 0;
    uint8_t pitch = 0;
    uint8_t octave = 0;
    // The element whose sound this one varies (the strum and arpeggio of the chord, the
    // metronome's accents of its click); 0 for none.
    uint16_t linked = 0;
};

// One interactive sound: voice, loudness, pitch or octave, speed and length of a chord,
// scale, metronome or tutorial preview. Text form: the six values "%hX" joined by tabs.
class CRynSoundElement {
public:
    static constexpr uint16_t kLevel = 0x01;
    static constexpr uint16_t kVoice = 0x02;
    static constexpr uint16_t kTiming = 0x04;
    static constexpr uint16_t kDuration = 0x08;
    static constexpr uint16_t kPitch = 0x10;
    static constexpr uint16_t kOctave = 0x20;

    CRynSoundElement();
    virtual ~CRynSoundElement();

    // Null zeroes the id and every value; a definition sets the id and the fields it names.
    void SetFromDefinition(const RynSoundElementDefinition* definition);
    void CopyFrom(const CRynSoundElement& other);
    void WriteText(std::string& text) const;
    // On a missing or bad field the element holds the definition's defaults and the
    // answer is false.
    bool ReadText(std::string_view text, const RynSoundElementDefinition* definition);

    uint16_t id = 0;
    uint8_t level = 0;
    uint8_t voice = 0;
    uint16_t timing = 0;
    uint16_t duration = 0;
    uint8_t pitch = 0;
    uint8_t octave = 0;
};

// "Item%hu" with the id in decimal; the parse answers 0 for any other key.
std::string SoundElementKey(uint16_t id);
uint16_t ParseSoundElementKey(std::string_view key);
