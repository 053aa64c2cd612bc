#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioMixer.h"

// One control of the audio mixer (a volume fader, a mute switch, a recording source selector)
// on a destination line or one of its source lines, with its values read and written as a whole.
class CKepMixerControl {
public:
    // The destination line itself instead of one of its sources.
    static constexpr uint32_t kDestinationItself = 0x100B;

    CKepMixerControl();
    virtual ~CKepMixerControl();

    // The mixer is not owned; the caller keeps it open while the control is used.
    bool Open(AudioMixer* mixer, uint32_t destinationType, uint32_t sourceType, uint32_t controlType);
    bool OpenByName(AudioMixer* mixer, uint32_t destinationType, const std::string& sourceName, uint32_t controlType);
    bool IsOpen() const;

    bool Read();
    bool Write();
    int32_t GetValue(int index) const;
    bool GetSwitch(int index) const;
    // Index -1 sets every entry.
    void SetValue(int32_t value, int index);
    void SetSwitch(bool value, int index);
    void SelectItem(int item);
    int GetItemCount() const;
    int GetValueCount() const;
    void GetItemNames(std::vector<std::string>& names) const;

private:
    bool OpenLine(AudioMixer* mixer, uint32_t destinationType, const uint32_t* sourceType, const std::string* sourceName,
                  uint32_t controlType);
    bool CheckOpen(int index) const;

    AudioMixer* m_mixer = nullptr;
    AudioMixerControl m_control;
    uint32_t m_channelCount = 0;
    uint32_t m_itemCount = 0;
    std::vector<int32_t> m_values;
};
