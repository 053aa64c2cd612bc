/*
 * Translates between MIDI device ids and the names shown for them, fills the choosers' device
 * lists and works on 16-bit channel masks. A port's id is a fixed prefix plus its index in the
 * system's list. That list is read again on each lookup, so an id can come to mean another port
 * when devices are added or removed, while a name still finds its port.
 */
#include "framework/devices/KepMidiDevices.h"

#include "common/VrxProduct.h"
#include "common/VrxTraceScope.h"
#include "framework/devices/KepDeviceStrings.h"
#include "platform/midi/MidiPorts.h"

namespace {

constexpr uint16_t kFileId = 1061;

// A missing string becomes an empty one, because the list functions build a std::string from the
// result and must not get null.
const char* NoDeviceText(int stringId)
{
    CVrxTraceScope trace(kFileId, 42);
    const char* text = KepDeviceString(stringId == 0 ? kKepStrNoDevice : stringId);
    return text ? text : "";
}

} // namespace

// Channel 9 gives 0x0200. A channel out of range gives 0, which adds nothing when masks are joined
// with |.
uint16_t MidiChannelBit(int channel)
{
    CVrxTraceScope trace(kFileId, 1);
    if (channel < 0 || channel > 15) {
        AssertFail(1);
        return 0;
    }
    return uint16_t(1u << channel);
}

int KepChannelCount(uint16_t mask)
{
    CVrxTraceScope trace(kFileId, 2);
    int count = 0;
    for (int channel = 0; channel < 16; ++channel)
        count += mask >> channel & 1;
    return count;
}

int KepNthChannel(uint16_t mask, int n)
{
    CVrxTraceScope trace(kFileId, 3);
    // The bit is tested first, so n drops only on set channels. For mask 0x0204 and n = 1, channel
    // 2 lowers n to 0 and channel 9 is returned.
    for (int channel = 0; channel < 16; ++channel)
        if ((mask >> channel & 1) && n-- == 0)
            return channel;
    return 128;
}

bool KepMidiOutName(std::string& name, uint32_t id)
{
    CVrxTraceScope trace(kFileId, 4);
    name.clear();
    if (id == 0)
        return false;
    if (id == kKepSoftSynthId) {
        name = kKepSoftSynthName;
        return true;
    }
    // The mapper's id has the same 0x8002 prefix as a port, so it needs its own test.
    if ((id >> 28) != 8 || (id >> 16 & 0xFFF) != 0x002 || id == kKepMidiMapperId)
        return false;
    const auto ports = MidiPorts::ListOutputs();
    if ((id & 0xFFFF) >= ports.size())
        return false;
    name = ports[id & 0xFFFF].name;
    return true;
}

// When two ports share a name, the lower index wins. No match gives 0, the id of no device.
uint32_t KepMidiOutId(const std::string& name, bool acceptSynthesizer)
{
    CVrxTraceScope trace(kFileId, 5);
    if (acceptSynthesizer && name == kKepSoftSynthName)
        return kKepSoftSynthId;
    const auto ports = MidiPorts::ListOutputs();
    for (size_t i = 0; i < ports.size(); ++i)
        if (ports[i].name == name)
            return 0x80020000u | uint32_t(i);
    return 0;
}

bool KepHasMidiMapper()
{
    CVrxTraceScope trace(kFileId, 6);
    return false;
}

// Both lists grow in step, so one row number fits both. Port i stands at row i + 2 when the
// synthesizer is listed, otherwise at i + 1.
void KepListMidiOuts(std::vector<uint32_t>& ids, std::vector<std::string>& names, int noDeviceStringId)
{
    CVrxTraceScope trace(kFileId, 7);
    ids.clear();
    names.clear();
    ids.push_back(0);
    names.emplace_back(NoDeviceText(noDeviceStringId));
    if (VrxGetProductValue(VrxGetProductCode(), 10) != 0) {
        ids.push_back(kKepSoftSynthId);
        names.emplace_back(kKepSoftSynthName);
    }
    const auto ports = MidiPorts::ListOutputs();
    for (size_t i = 0; i < ports.size(); ++i) {
        ids.push_back(0x80020000u | uint32_t(i));
        names.push_back(ports[i].name);
    }
}

bool KepMidiInName(std::string& name, uint32_t id)
{
    CVrxTraceScope trace(kFileId, 8);
    name.clear();
    if (id == kKepQwertyInputId) {
        name = kKepQwertyInputName;
        return true;
    }
    if ((id & 0xFFFF0000) != 0x40020000)
        return false;
    const auto ports = MidiPorts::ListInputs();
    if ((id & 0xFFFF) >= ports.size())
        return false;
    name = ports[id & 0xFFFF].name;
    return true;
}

uint32_t KepMidiInId(const std::string& name, bool acceptComputerKeyboard)
{
    CVrxTraceScope trace(kFileId, 9);
    if (acceptComputerKeyboard && name == kKepQwertyInputName)
        return kKepQwertyInputId;
    const auto ports = MidiPorts::ListInputs();
    for (size_t i = 0; i < ports.size(); ++i)
        if (ports[i].name == name)
            return 0x40020000u | uint32_t(i);
    return 0;
}

void KepListMidiIns(std::vector<uint32_t>& ids, std::vector<std::string>& names, bool withComputerKeyboard,
                    int noDeviceStringId)
{
    CVrxTraceScope trace(kFileId, 10);
    ids.clear();
    names.clear();
    ids.push_back(0);
    names.emplace_back(NoDeviceText(noDeviceStringId));
    const auto ports = MidiPorts::ListInputs();
    for (size_t i = 0; i < ports.size(); ++i) {
        ids.push_back(0x40020000u | uint32_t(i));
        names.push_back(ports[i].name);
    }
    // The keyboard comes last, so port i stands at row i + 1 with or without it.
    if (withComputerKeyboard) {
        ids.push_back(kKepQwertyInputId);
        names.emplace_back(kKepQwertyInputName);
    }
}
