#pragma once
#include <cstdint>
#include <vector>

class CKepEventKernel;

// MIDI events to be sent at once, without timing (a clicked chord, a changed controller,
// the General MIDI reset after a device opens), with two header values that can also set
// the player's master volume and global reverb. Records are those of a stream without
// the delta word.
class CKepMidiBatch {
public:
    static constexpr uint16_t kVolumeUnchanged = 0x4000;
    static constexpr uint16_t kReverbUnchanged = 0xFFFF;

    CKepMidiBatch();
    virtual ~CKepMidiBatch();
    CKepMidiBatch(const CKepMidiBatch&) = delete;
    CKepMidiBatch& operator=(const CKepMidiBatch&) = delete;

    // 0 to 0x3FFF, or 0x4000 to leave the master volume as it is.
    void SetMasterVolume(uint16_t volume);
    // Percent, or 0xFFFF to leave the reverb as it is.
    void SetReverb(uint16_t reverb);
    uint16_t GetMasterVolume() const;
    uint16_t GetReverb() const;

    // Encodes one record of a stream kind; false when it cannot be sent.
    bool Add(const CKepEventKernel* record);
    // Null when nothing was added.
    const uint32_t* GetBuffer() const;
    uint32_t GetBufferSize() const;
    // Frees the records; the header values stay.
    void Reset();

private:
    uint16_t m_masterVolume = kVolumeUnchanged;
    uint16_t m_reverb = kReverbUnchanged;
    std::vector<uint32_t> m_words;
};
