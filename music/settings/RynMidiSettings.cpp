/*
 * Keeps the selected MIDI devices, a record of latency, volume and definitions for each device
 * name, and the thru, metronome and timer options. WriteToMap and ReadFromMap turn all this into
 * text keys and back, with defaults for what is absent or bad. The getters look up the record of
 * the selected device at each call and have a fallback when there is none. What depends on the
 * machine comes through one shared set of hooks, which has to be set before defaults are built or
 * a default output is chosen. Channels left on automatic are worked out on request from a mask of
 * used channels.
 */
#include "music/settings/RynMidiSettings.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/foundation/KepTextUtility.h"
#include "framework/settings/KepSettingsKeys.h"

#include <vector>

namespace {
constexpr uint16_t kFileId = 2211;
// Lies outside the channels 0 to 15, so it can mean both "choose one" in a setting and "none
// found" in a result. Test for it before shifting by a channel.
constexpr uint8_t kAuto = 128;
// Channels count from 0 here, so this is General MIDI's percussion channel 10.
constexpr uint8_t kDrumChannel = 9;

// A local static exists from its first use on, so the hooks can be reached even while other
// statics are being set up.
RynMidiDeviceHooks& Hooks()
{
    CVrxTraceScope trace(kFileId, 9);
    static RynMidiDeviceHooks hooks;
    return hooks;
}

bool IsSoftwareSynth(const std::string& name)
{
    CVrxTraceScope trace(kFileId, 10);
    return Hooks().offerSoftwareSynth && name == Hooks().softwareSynthName;
}

int CountBits(uint16_t mask)
{
    CVrxTraceScope trace(kFileId, 11);
    int count = 0;
    // Each pass clears the lowest set bit: 0x0C becomes 0x08 and then 0, which counts 2.
    for (; mask != 0; mask &= uint16_t(mask - 1))
        ++count;
    return count;
}

// The name and the definitions are hex text, so a comma or bar inside them cannot split the
// record. The order of the fields has to match the indexes in ReadOutputFields.
std::string OutputText(const std::string& name, const RynMidiOutputRecord& r)
{
    CVrxTraceScope trace(kFileId, 12);
    return KepTextToHex(name) + "|" + VrxIntToText(r.latencyOut) + "," + VrxIntToText(r.monitorGain) + ","
        + VrxIntToText(r.monitorLine) + "," + KepTextToHex(r.defineVoices) + "," + KepTextToHex(r.defineDrums) + ","
        + VrxWordToText(r.masterVolume) + "," + VrxIntToText(r.monitorLevel) + "," + VrxIntToText(r.sendGmReset ? 1 : 0);
}

// ReadFromMap reads these three fields back by position.
std::string InputText(const std::string& name, const RynMidiInputRecord& r)
{
    CVrxTraceScope trace(kFileId, 13);
    return KepTextToHex(name) + "|" + VrxIntToText(r.latencyIn) + "," + VrxByteToText(r.fromChannel) + ","
        + VrxByteToText(r.toChannel);
}

// Splits "hexname|fields"; false when there is no name (an empty or undecodable one could
// not be written back).
bool SplitRecord(const std::string& value, std::string& name, std::vector<std::string>& fields)
{
    CVrxTraceScope trace(kFileId, 14);
    // Without a bar the whole value is the name and the field list is split from an empty text.
    const size_t bar = value.find('|');
    name = KepHexToText(value.substr(0, bar));
    if (name.empty())
        return false;
    VrxSplitText(fields, bar == std::string::npos ? std::string() : value.substr(bar + 1), ",");
    return true;
}

// Fills the record as it goes, so a failure leaves it half changed; ReadFromMap then replaces it
// with a fresh default.
bool ReadOutputFields(RynMidiOutputRecord& r, const std::vector<std::string>& f)
{
    CVrxTraceScope trace(kFileId, 15);
    // A field beyond the end reads as empty text, so a short record does not index past the list.
    const auto at = [&f](size_t i) { return i < f.size() ? f[i] : std::string(); };
    if (!VrxTextToLong(r.latencyOut, at(0), 0, 2000) || !VrxTextToLong(r.monitorGain, at(1), 0, 1000)
        || !VrxTextToLong(r.monitorLine, at(2)))
        return false;
    r.defineVoices = KepHexToText(at(3));
    r.defineDrums = KepHexToText(at(4));
    if (!VrxTextToWord(r.masterVolume, at(5)) || !VrxTextToLong(r.monitorLevel, at(6)))
        return false;
    // Records written before the eighth field existed keep the default.
    return at(7).empty() || VrxTextToBool(r.sendGmReset, at(7));
}

bool ReadChannel(uint8_t& channel, const std::string& text)
{
    CVrxTraceScope trace(kFileId, 16);
    uint8_t value = 0;
    // Passes 0 to 15 and 128; the range alone would let 16 to 127 through. The target is written
    // only on success.
    if (!VrxTextToByte(value, text, 0, 128) || (value != kAuto && value >= 16))
        return false;
    channel = value;
    return true;
}
} // namespace

const RynMidiDeviceHooks& RynGetMidiDeviceHooks()
{
    CVrxTraceScope trace(kFileId, 17);
    return Hooks();
}

// Replaces the whole set, so a hook left unset in the argument also overrides an earlier one.
void RynSetMidiDeviceHooks(RynMidiDeviceHooks hooks)
{
    CVrxTraceScope trace(kFileId, 18);
    Hooks() = std::move(hooks);
}

// Valid indexes are 0 to 9, the range ReadFromMap allows for the period. The values rise with the
// index, which GetUsablePeriodIndex relies on.
int RynTimerPeriodMs(int index)
{
    CVrxTraceScope trace(kFileId, 7);
    static constexpr int kPeriods[] = { 1, 2, 3, 4, 5, 10, 20, 30, 50, 100 };
    if (index < 0 || index > 9) {
        AssertFail(135);
        return 1;
    }
    return kPeriods[index];
}

// Indexes 0 to 5 match the limit on displayFrequency. GetDisplayStep walks down this rising list
// to find a coarser rate.
int RynPositionRate(int index)
{
    CVrxTraceScope trace(kFileId, 8);
    static constexpr int kRates[] = { 6, 12, 24, 36, 48, 72 };
    if (index < 0 || index > 5) {
        AssertFail(162);
        return 6;
    }
    return kRates[index];
}

void RynDefaultThruEvents(CKepEventState& state)
{
    CVrxTraceScope trace(kFileId, 19);
    static constexpr uint32_t kEvents[][3] = {
        { 0x20010B0A, 0x2000, 0 },
        { 0x20010C00, 0, 0 },
        { 0x20010B00, 0, 0 },
        { 0x20010B5B, 0, 0 },
        { 0x20010B5D, 0, 0 },
        { 0x20010B07, 0x3000, 0 },
        { 0x20010B40, 0, 0 },
        { 0x20020301, 2, 0 },
    };
    state.SetValues(int(std::size(kEvents)), kEvents, true);
}

void RynDefaultThruOptions(CRynMidiSettings& s)
{
    CVrxTraceScope trace(kFileId, 20);
    s.workspaceThru = true;
    s.retainDeactivated = true;
    s.recordingThru = true;
    s.updateSetup = false;
    s.updateDefault = false;
    // An empty thru device means that thru goes to the output device; see HasSeparateThruDevice.
    s.thruDevice.clear();
    s.thruChannel = kAuto;
    RynDefaultThruEvents(s.thruEvents);
}

int32_t RynFindMonitorLine(bool hardware)
{
    CVrxTraceScope trace(kFileId, 21);
    const std::vector<std::string> sources = Hooks().recordingSources();
    static const char* const kHardware[] = { "MIDI Synth", "MIDI" };
    static const char* const kOther[] = { "Wave/MP3", "Wave", "Wave Out Mix", "\"What U Hear\"", "Stereo Mix", "Mono Mix" };
    const auto search = [&sources](const auto& candidates) -> int32_t {
        // The candidates form the outer loop, so their order decides and not the order of the
        // sources. With the sources "Stereo Mix" and "Wave" the answer is 1, because "Wave" comes
        // earlier in kOther. Names must match exactly.
        for (const char* candidate : candidates) {
            for (size_t index = 0; index < sources.size(); ++index) {
                if (sources[index] == candidate)
                    return int32_t(index);
            }
        }
        // Says that no source matched; 0 is a valid index and could not say so.
        return INT32_MIN;
    };
    return hardware ? search(kHardware) : search(kOther);
}

RynMidiOutputRecord RynDefaultOutputRecord(const std::string& deviceName)
{
    CVrxTraceScope trace(kFileId, 22);
    RynMidiOutputRecord record;
    const bool soft = IsSoftwareSynth(deviceName);
    record.defineVoices = soft ? "Roland GS" : "General MIDI";
    record.defineDrums = soft ? "Roland GS Drums" : "General MIDI Drums";
    // The hardware hook is not asked about the software synthesizer, which always uses the second
    // candidate list.
    record.monitorLine = RynFindMonitorLine(!soft && Hooks().isHardwareSynth(deviceName));
    return record;
}

RynMidiInputRecord RynDefaultInputRecord()
{
    CVrxTraceScope trace(kFileId, 23);
    return {};
}

// Also drops all device records, unlike ResetEngineOptions, which leaves the devices, their
// records and the thru options alone.
void CRynMidiSettings::ResetDefaults()
{
    CVrxTraceScope trace(kFileId, 1);
    inputDevice.clear();
    outputDevice.clear();
    ResetEngineOptions();
    RynDefaultThruOptions(*this);
    m_outputs.clear();
    m_inputs.clear();
}

void CRynMidiSettings::ResetEngineOptions()
{
    CVrxTraceScope trace(kFileId, 24);
    period = 0;
    displayFrequency = 1;
    scroll = 1;
    workspaceChannels = 0;
    metronomeChannel = kAuto;
}

void CRynMidiSettings::WriteToMap(KepStringMap& map) const
{
    CVrxTraceScope trace(kFileId, 2);
    map.clear();
    int n = 0;
    // The numbers must run from 0 without a gap, because reading stops at the first missing key.
    for (const auto& [name, record] : m_inputs)
        map[KepNumberedKey("MIP", n++)] = InputText(name, record);
    n = 0;
    for (const auto& [name, record] : m_outputs)
        map[KepNumberedKey("MOP", n++)] = OutputText(name, record);
    // The two selected names are stored as they are, but the thru device further down as hex;
    // ReadFromMap makes the same distinction.
    map["MidiOut"] = outputDevice;
    map["MidiIn"] = inputDevice;
    map["Period"] = VrxIntToText(period);
    map["DispFreq"] = VrxIntToText(displayFrequency);
    map["Scroll"] = VrxIntToText(scroll);
    map["CmSound"] = VrxDwordToText(workspaceChannels);
    map["ChanMetro"] = VrxByteToText(metronomeChannel);
    map["WorkspaceThru"] = VrxBoolToText(workspaceThru);
    map["RetainDeact"] = VrxBoolToText(retainDeactivated);
    map["RecordingThru"] = VrxBoolToText(recordingThru);
    map["UpdateSetup"] = VrxBoolToText(updateSetup);
    map["UpdateDefault"] = VrxBoolToText(updateDefault);
    map["DeviceThru"] = KepTextToHex(thruDevice);
    map["ChanThru"] = VrxByteToText(thruChannel);
    std::string events;
    thruEvents.ToText(events);
    map["ThruEv"] = events;
}

bool CRynMidiSettings::ReadFromMap(const KepStringMap& map)
{
    CVrxTraceScope trace(kFileId, 3);
    // Starting from defaults gives each absent key its default value.
    ResetDefaults();
    // A false does not stop the reading: records and device names are still taken in, but the
    // remaining options are skipped and keep their defaults. The caller therefore gets a usable
    // object along with the failure.
    bool result = true;
    const auto find = [&map](const std::string& key) -> const std::string* {
        const auto found = map.find(key);
        return found == map.end() ? nullptr : &found->second;
    };
    std::string name;
    std::vector<std::string> fields;
    // A record without a name is skipped, yet its number still counts, so the ones after it are
    // found.
    for (int n = 0; const std::string* value = find(KepNumberedKey("MIP", n)); ++n) {
        if (!SplitRecord(*value, name, fields))
            continue;
        RynMidiInputRecord record;
        const auto at = [&fields](size_t i) { return i < fields.size() ? fields[i] : std::string(); };
        // The order matters: the first channel must be read before it can serve as the lower limit
        // for the last. A first channel of 4 with a last of 3 is refused.
        if (!VrxTextToLong(record.latencyIn, at(0), 0, 2000) || !VrxTextToByte(record.fromChannel, at(1), 0, 15)
            || !VrxTextToByte(record.toChannel, at(2), record.fromChannel, 15)) {
            record = RynDefaultInputRecord();
            result = false;
        }
        m_inputs[name] = record;
    }
    // A selected device without its record gets a default one; the group is kept.
    if (const std::string* value = find("MidiIn")) {
        inputDevice = *value;
        if (!inputDevice.empty() && FindInputRecord(inputDevice) == nullptr)
            AddDefaultInputRecord(inputDevice);
    }
    // The records come before the selected device, so that it finds its own one and gets a default
    // only if that is absent.
    for (int n = 0; const std::string* value = find(KepNumberedKey("MOP", n)); ++n) {
        if (!SplitRecord(*value, name, fields))
            continue;
        // Starting from the device's default lets a field missing at the end keep a fitting value.
        RynMidiOutputRecord record = RynDefaultOutputRecord(name);
        if (!ReadOutputFields(record, fields)) {
            record = RynDefaultOutputRecord(name);
            result = false;
        }
        m_outputs[name] = record;
    }
    if (const std::string* value = find("MidiOut")) {
        outputDevice = *value;
        if (!outputDevice.empty() && FindOutputRecord(outputDevice) == nullptr)
            AddDefaultOutputRecord(outputDevice);
    }
    if (result) {
        // Each number is the highest index allowed: 9 for RynTimerPeriodMs and 5 for
        // RynPositionRate.
        const std::pair<const char*, std::pair<int32_t*, int32_t>> engine[] = {
            { "Period", { &period, 9 } }, { "DispFreq", { &displayFrequency, 5 } }, { "Scroll", { &scroll, 2 } } };
        for (const auto& [key, target] : engine) {
            if (const std::string* value = find(key); result && value != nullptr)
                result = VrxTextToLong(*target.first, *value, 0, target.second);
        }
    }
    if (const std::string* value = find("CmSound"); result && value != nullptr) {
        uint16_t mask = 0;
        // Zero means automatic. Otherwise two channels are needed, since GetSoundChannel hands out
        // a first and a second one: 0x0003 passes, 0x0001 does not.
        result = VrxTextToWord(mask, *value) && (mask == 0 || CountBits(mask) >= 2);
        if (result)
            workspaceChannels = mask;
    }
    if (const std::string* value = find("ChanMetro"); result && value != nullptr)
        result = ReadChannel(metronomeChannel, *value);
    if (result) {
        const std::pair<const char*, bool*> flags[] = { { "WorkspaceThru", &workspaceThru },
            { "RetainDeact", &retainDeactivated }, { "RecordingThru", &recordingThru }, { "UpdateSetup", &updateSetup },
            { "UpdateDefault", &updateDefault } };
        for (const auto& [key, target] : flags) {
            if (const std::string* value = find(key); result && value != nullptr)
                result = VrxTextToBool(*target, *value);
        }
    }
    // Read even after an earlier failure, like the other two device names.
    if (const std::string* value = find("DeviceThru"))
        thruDevice = KepHexToText(*value);
    if (const std::string* value = find("ChanThru"); result && value != nullptr)
        result = ReadChannel(thruChannel, *value);
    // An empty text keeps the default events set by the reset.
    if (const std::string* value = find("ThruEv"); result && value != nullptr && !value->empty())
        result = thruEvents.FromText(*value);
    return result;
}

void CRynMidiSettings::CopyFrom(const CKepSettings& other, bool copyVariant)
{
    CVrxTraceScope trace(kFileId, 4);
    // An object of another type is refused before anything changes. The members are copied by
    // hand, so a new one has to be added here as well as in the reset, WriteToMap and ReadFromMap.
    const auto* s = dynamic_cast<const CRynMidiSettings*>(&other);
    if (s == nullptr) {
        AssertFail(708);
        return;
    }
    CKepSettings::CopyFrom(other, copyVariant);
    inputDevice = s->inputDevice;
    outputDevice = s->outputDevice;
    period = s->period;
    displayFrequency = s->displayFrequency;
    scroll = s->scroll;
    workspaceChannels = s->workspaceChannels;
    metronomeChannel = s->metronomeChannel;
    workspaceThru = s->workspaceThru;
    retainDeactivated = s->retainDeactivated;
    recordingThru = s->recordingThru;
    updateSetup = s->updateSetup;
    updateDefault = s->updateDefault;
    thruDevice = s->thruDevice;
    thruChannel = s->thruChannel;
    thruEvents.Copy(s->thruEvents);
    m_outputs = s->m_outputs;
    m_inputs = s->m_inputs;
}

// Answers null for an unknown device. The pointer leads into m_outputs, so do not hold it across a
// reset, a read or a CopyFrom, which clear or replace the records.
const RynMidiOutputRecord* CRynMidiSettings::FindOutputRecord(const std::string& name) const
{
    CVrxTraceScope trace(kFileId, 25);
    const auto found = m_outputs.find(name);
    return found == m_outputs.end() ? nullptr : &found->second;
}

const RynMidiInputRecord* CRynMidiSettings::FindInputRecord(const std::string& name) const
{
    CVrxTraceScope trace(kFileId, 26);
    const auto found = m_inputs.find(name);
    return found == m_inputs.end() ? nullptr : &found->second;
}

void CRynMidiSettings::SetOutputRecord(const std::string& name, const RynMidiOutputRecord& record)
{
    CVrxTraceScope trace(kFileId, 27);
    m_outputs[name] = record;
}

void CRynMidiSettings::SetInputRecord(const std::string& name, const RynMidiInputRecord& record)
{
    CVrxTraceScope trace(kFileId, 28);
    m_inputs[name] = record;
}

// Overwrites a record that is already there, so the callers in this class look for one first.
void CRynMidiSettings::AddDefaultOutputRecord(const std::string& name)
{
    CVrxTraceScope trace(kFileId, 29);
    m_outputs[name] = RynDefaultOutputRecord(name);
}

void CRynMidiSettings::AddDefaultInputRecord(const std::string& name)
{
    CVrxTraceScope trace(kFileId, 30);
    m_inputs[name] = RynDefaultInputRecord();
}

void CRynMidiSettings::SelectDefaultOutput()
{
    CVrxTraceScope trace(kFileId, 5);
    std::string name;
    if (Hooks().offerSoftwareSynth)
        name = Hooks().softwareSynthName;
    else
        name = Hooks().mapperName();
    // Without a name the current output stays selected. A device that already has a record keeps
    // it.
    if (name.empty())
        return;
    outputDevice = name;
    if (FindOutputRecord(name) == nullptr)
        AddDefaultOutputRecord(name);
}

int32_t CRynMidiSettings::GetOutputLatency() const
{
    CVrxTraceScope trace(kFileId, 31);
    const RynMidiOutputRecord* r = FindOutputRecord(outputDevice);
    return r != nullptr ? r->latencyOut : 0;
}

int32_t CRynMidiSettings::GetMonitorLine() const
{
    CVrxTraceScope trace(kFileId, 32);
    const RynMidiOutputRecord* r = FindOutputRecord(outputDevice);
    return r != nullptr ? r->monitorLine : 0;
}

int32_t CRynMidiSettings::GetMonitorLevel() const
{
    CVrxTraceScope trace(kFileId, 33);
    const RynMidiOutputRecord* r = FindOutputRecord(outputDevice);
    // Without a record the level and the gain are 100, while the latencies, the line and the
    // master volume are 0.
    return r != nullptr ? r->monitorLevel : 100;
}

int32_t CRynMidiSettings::GetMonitorGain() const
{
    CVrxTraceScope trace(kFileId, 34);
    const RynMidiOutputRecord* r = FindOutputRecord(outputDevice);
    return r != nullptr ? r->monitorGain : 100;
}

uint16_t CRynMidiSettings::GetOutputMasterVolume() const
{
    CVrxTraceScope trace(kFileId, 35);
    const RynMidiOutputRecord* r = FindOutputRecord(outputDevice);
    return r != nullptr ? r->masterVolume : 0;
}

bool CRynMidiSettings::GetSendGmReset() const
{
    CVrxTraceScope trace(kFileId, 36);
    const RynMidiOutputRecord* r = FindOutputRecord(outputDevice);
    return r != nullptr && r->sendGmReset;
}

std::string CRynMidiSettings::GetDefinitionName(bool drums) const
{
    CVrxTraceScope trace(kFileId, 37);
    if (const RynMidiOutputRecord* r = FindOutputRecord(outputDevice))
        return drums ? r->defineDrums : r->defineVoices;
    // Without a record the names follow the same pairs that RynDefaultOutputRecord would give.
    if (outputDevice == Hooks().softwareSynthName)
        return drums ? "Roland GS Drums" : "Roland GS";
    return drums ? "General MIDI Drums" : "General MIDI";
}

int32_t CRynMidiSettings::GetInputLatency() const
{
    CVrxTraceScope trace(kFileId, 38);
    const RynMidiInputRecord* r = FindInputRecord(inputDevice);
    return r != nullptr ? r->latencyIn : 0;
}

uint16_t CRynMidiSettings::GetInputChannelMask() const
{
    CVrxTraceScope trace(kFileId, 39);
    const RynMidiInputRecord* r = FindInputRecord(inputDevice);
    // With no record for the input device, all 16 channels are let through.
    if (r == nullptr)
        return 0xFFFF;
    uint16_t mask = 0;
    // Both ends are included: channels 2 to 4 give 0x001C.
    for (int channel = r->fromChannel; channel <= r->toChannel && channel < 16; ++channel)
        mask = uint16_t(mask | (1u << channel));
    return mask;
}

bool CRynMidiSettings::HasSeparateThruDevice() const
{
    CVrxTraceScope trace(kFileId, 40);
    // A thru device with the same name as the output counts as the same device, so the two share
    // their channels and one record.
    return !thruDevice.empty() && thruDevice != outputDevice;
}

int32_t CRynMidiSettings::GetThruLatency() const
{
    CVrxTraceScope trace(kFileId, 41);
    const RynMidiOutputRecord* r = FindOutputRecord(HasSeparateThruDevice() ? thruDevice : outputDevice);
    return r != nullptr ? r->latencyOut : 0;
}

uint16_t CRynMidiSettings::GetThruMasterVolume() const
{
    CVrxTraceScope trace(kFileId, 42);
    const RynMidiOutputRecord* r = FindOutputRecord(HasSeparateThruDevice() ? thruDevice : outputDevice);
    return r != nullptr ? r->masterVolume : 0;
}

int32_t CRynMidiSettings::GetUsablePeriodIndex() const
{
    CVrxTraceScope trace(kFileId, 43);
    // The starting values lie outside the table, so high < low also holds when one of the loops
    // finds nothing.
    int high = -1;
    int low = 10;
    for (int index = 0; index <= 9; ++index) {
        if (RynTimerPeriodMs(index) <= Hooks().timerMaximum)
            high = index;
    }
    for (int index = 9; index >= 0; --index) {
        if (RynTimerPeriodMs(index) >= Hooks().timerMinimum)
            low = index;
    }
    if (high < low)
        return INT32_MIN;
    // With a timer range of 3 to 20 ms, low is 2 and high is 6, so a stored index of 0 becomes 2
    // and 9 becomes 6. With 6 to 9 ms, high is 4 and low is 5, and no period is usable.
    return std::max(low, std::min(high, int(period)));
}

int CRynMidiSettings::GetTimerPeriod() const
{
    CVrxTraceScope trace(kFileId, 44);
    const int32_t index = GetUsablePeriodIndex();
    // Zero tells the caller that the timer offers none of the periods; the special value must not
    // reach RynTimerPeriodMs.
    return index == INT32_MIN ? 0 : RynTimerPeriodMs(index);
}

int CRynMidiSettings::GetDisplayStep(int resolution) const
{
    CVrxTraceScope trace(kFileId, 6);
    // Starts at the chosen rate and goes down until one divides the resolution evenly. For 120 and
    // index 4, the rates 48 and 36 leave a remainder and 24 is the answer.
    for (int index = std::min(std::max(int(displayFrequency), 0), 5); index >= 0; --index) {
        const int rate = RynPositionRate(index);
        if (resolution > 0 && resolution % rate == 0)
            return rate;
    }
    // No rate divides the resolution: a report on every tick keeps the display right.
    return 1;
}

// Passes over the drum channel even when its bit is clear. With mask 0x0003 the answer is 2 from
// below and 15 from the top.
uint8_t CRynMidiSettings::FindFreeChannel(uint16_t mask, bool fromTop)
{
    CVrxTraceScope trace(kFileId, 45);
    for (int step = 0; step < 16; ++step) {
        const int channel = fromTop ? 15 - step : step;
        if (channel != kDrumChannel && (mask & (1u << channel)) == 0)
            return uint8_t(channel);
    }
    return kAuto;
}

uint8_t CRynMidiSettings::GetSoundChannel(uint16_t usedMask, bool second) const
{
    CVrxTraceScope trace(kFileId, 46);
    uint16_t pair = workspaceChannels;
    if (pair == 0) {
        // The lowest free channel and the next free one above it; fewer than two free
        // channels leave what was found.
        const uint8_t first = FindFreeChannel(usedMask, false);
        if (first != kAuto) {
            pair = uint16_t(1u << first);
            // The shift marks all channels up to the first as used. If 0, 1 and 3 are taken, first
            // is 2, the added bits are 0x0007 and next is 4.
            const uint8_t next = FindFreeChannel(uint16_t(usedMask | ((2u << first) - 1)), false);
            if (next != kAuto)
                pair = uint16_t(pair | (1u << next));
        }
    }
    int seen = 0;
    for (int channel = 0; channel < 16; ++channel) {
        if ((pair & (1u << channel)) == 0)
            continue;
        // Counts the set bits from below. If the second is wanted but only one was found, the loop
        // runs out and the answer is kAuto.
        if (seen++ == (second ? 1 : 0))
            return uint8_t(channel);
    }
    return kAuto;
}

uint8_t CRynMidiSettings::GetMetronomeChannel(uint16_t usedMask) const
{
    CVrxTraceScope trace(kFileId, 47);
    // A fixed channel is returned even when the mask shows it in use.
    if (metronomeChannel != kAuto)
        return metronomeChannel;
    uint16_t mask = usedMask;
    // A fixed thru channel competes with the metronome only when both play on the same device.
    if (!HasSeparateThruDevice() && thruChannel != kAuto && thruChannel < 16)
        mask = uint16_t(mask | (1u << thruChannel));
    return FindFreeChannel(mask, true);
}

// The tests run by rank: a separate device under deviceTest, then drums, then a fixed channel, and
// only then the search. The metronome gets its channel first and thru avoids it: with mask 0x8000
// the automatic metronome takes 14 and thru 13. This cannot recurse, as GetMetronomeChannel reads
// only the stored thruChannel.
uint8_t CRynMidiSettings::GetThruChannel(uint16_t usedMask, bool drums, bool deviceTest) const
{
    CVrxTraceScope trace(kFileId, 48);
    if (deviceTest && HasSeparateThruDevice())
        return kAuto;
    if (drums)
        return kDrumChannel;
    if (thruChannel != kAuto)
        return thruChannel;
    uint16_t mask = 0;
    // On its own device thru has no neighbours, so the mask stays empty and the search gives 15.
    if (!HasSeparateThruDevice()) {
        mask = usedMask;
        const uint8_t metronome = GetMetronomeChannel(usedMask);
        if (metronome < 16)
            mask = uint16_t(mask | (1u << metronome));
    }
    return FindFreeChannel(mask, true);
}

bool CRynMidiSettings::DefinitionsDiffer(const CRynMidiSettings& other) const
{
    CVrxTraceScope trace(kFileId, 49);
    // Compares the names in effect, so two different devices with the same definitions count as
    // equal.
    return GetDefinitionName(false) != other.GetDefinitionName(false)
        || GetDefinitionName(true) != other.GetDefinitionName(true);
}

// Goes through the getters, so a changed record of the selected device counts even if the device
// names are the same, while changes to records of unselected devices do not.
bool CRynMidiSettings::DeviceSetupDiffers(const CRynMidiSettings& other) const
{
    CVrxTraceScope trace(kFileId, 50);
    return outputDevice != other.outputDevice || GetOutputMasterVolume() != other.GetOutputMasterVolume()
        || GetOutputLatency() != other.GetOutputLatency() || inputDevice != other.inputDevice
        || GetInputChannelMask() != other.GetInputChannelMask() || thruDevice != other.thruDevice
        || GetThruMasterVolume() != other.GetThruMasterVolume() || period != other.period;
}

// Widens DeviceSetupDiffers by thru options that need no different device, so it is true whenever
// that one is.
bool CRynMidiSettings::SettingsDiffer(const CRynMidiSettings& other) const
{
    CVrxTraceScope trace(kFileId, 51);
    return DeviceSetupDiffers(other) || workspaceThru != other.workspaceThru || updateSetup != other.updateSetup
        || thruChannel != other.thruChannel || !thruEvents.IsEqual(other.thruEvents);
}
