#pragma once
#include "framework/foundation/KepEventState.h"
#include "framework/settings/KepSettings.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct RynMidiOutputRecord {
    int32_t latencyOut = 80;
    int32_t monitorLine = INT32_MIN;
    int32_t monitorLevel = 100;
    int32_t monitorGain = 100;
    std::string defineVoices;
    std::string defineDrums;
    uint16_t masterVolume = 0;
    bool sendGmReset = true;

    bool operator==(const RynMidiOutputRecord&) const = default;
};

struct RynMidiInputRecord {
    int32_t latencyIn = 0;
    uint8_t fromChannel = 0;
    uint8_t toChannel = 15;

    bool operator==(const RynMidiInputRecord&) const = default;
};

// What the MIDI settings ask of the device layer; the sound layer supplies it.
struct RynMidiDeviceHooks {
    // The name under which the software synthesizer is listed.
    std::string softwareSynthName = "Software Synthesizer";
    // Whether the product offers the software synthesizer (else the mapper is the default).
    bool offerSoftwareSynth = true;
    // The MIDI mapper's name, empty when there is none.
    std::function<std::string()> mapperName = [] { return std::string(); };
    // A MIDI output port that is a hardware synthesizer.
    std::function<bool(const std::string&)> isHardwareSynth = [](const std::string&) { return false; };
    // The recording sources of the first mixer, empty when there is none.
    std::function<std::vector<std::string>()> recordingSources = [] { return std::vector<std::string>(); };
    // The system timer's period range in milliseconds.
    int timerMinimum = 1;
    int timerMaximum = 1000000;
};
const RynMidiDeviceHooks& RynGetMidiDeviceHooks();
void RynSetMidiDeviceHooks(RynMidiDeviceHooks hooks);

// The MIDI devices and engine options (group 203): selected devices with their records,
// timer precision, display updates and scrolling, the program's own channels and the thru.
class CRynMidiSettings : public CKepSettings {
    KEP_SETTINGS_CLASS(CRynMidiSettings)
public:
    void ResetDefaults() override;
    void WriteToMap(KepStringMap& map) const override;
    bool ReadFromMap(const KepStringMap& map) override;
    void CopyFrom(const CKepSettings& other, bool copyVariant) override;

    const RynMidiOutputRecord* FindOutputRecord(const std::string& name) const;
    const RynMidiInputRecord* FindInputRecord(const std::string& name) const;
    void SetOutputRecord(const std::string& name, const RynMidiOutputRecord& record);
    void SetInputRecord(const std::string& name, const RynMidiInputRecord& record);
    void AddDefaultOutputRecord(const std::string& name);
    void AddDefaultInputRecord(const std::string& name);
    void ClearOutputRecords() { m_outputs.clear(); }
    void ClearInputRecords() { m_inputs.clear(); }
    void ResetEngineOptions();
    void SelectDefaultOutput();

    int32_t GetOutputLatency() const;
    int32_t GetMonitorLine() const;
    int32_t GetMonitorLevel() const;
    int32_t GetMonitorGain() const;
    uint16_t GetOutputMasterVolume() const;
    bool GetSendGmReset() const;
    std::string GetDefinitionName(bool drums) const;
    int32_t GetInputLatency() const;
    uint16_t GetInputChannelMask() const;
    bool HasSeparateThruDevice() const;
    int32_t GetThruLatency() const;
    uint16_t GetThruMasterVolume() const;

    int32_t GetUsablePeriodIndex() const;
    int GetTimerPeriod() const;
    int GetDisplayStep(int resolution) const;

    static uint8_t FindFreeChannel(uint16_t mask, bool fromTop);
    uint8_t GetSoundChannel(uint16_t usedMask, bool second) const;
    uint8_t GetMetronomeChannel(uint16_t usedMask) const;
    uint8_t GetThruChannel(uint16_t usedMask, bool drums, bool deviceTest) const;

    bool DefinitionsDiffer(const CRynMidiSettings& other) const;
    bool DeviceSetupDiffers(const CRynMidiSettings& other) const;
    bool SettingsDiffer(const CRynMidiSettings& other) const;

    const std::map<std::string, RynMidiOutputRecord>& OutputRecords() const { return m_outputs; }
    const std::map<std::string, RynMidiInputRecord>& InputRecords() const { return m_inputs; }

    std::string inputDevice;
    std::string outputDevice;
    int32_t period = 0;
    int32_t displayFrequency = 1;
    int32_t scroll = 1;
    uint16_t workspaceChannels = 0;
    uint8_t metronomeChannel = 128;
    bool workspaceThru = true;
    bool retainDeactivated = true;
    bool recordingThru = true;
    bool updateSetup = false;
    bool updateDefault = false;
    std::string thruDevice;
    uint8_t thruChannel = 128;
    CKepEventState thruEvents;

private:
    std::map<std::string, RynMidiOutputRecord> m_outputs;
    std::map<std::string, RynMidiInputRecord> m_inputs;
};

int RynTimerPeriodMs(int index);
int RynPositionRate(int index);
void RynDefaultThruOptions(CRynMidiSettings& settings);
void RynDefaultThruEvents(CKepEventState& state);
RynMidiOutputRecord RynDefaultOutputRecord(const std::string& deviceName);
RynMidiInputRecord RynDefaultInputRecord();
// The recording source that monitors the device, or INT32_MIN.
int32_t RynFindMonitorLine(bool hardware);
