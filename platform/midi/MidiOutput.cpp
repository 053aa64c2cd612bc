/*
 * Default behaviour for MIDI outputs, built on the one Send a device must supply, plus the length
 * rule for short messages that SendShort relies on.
 */
#include "platform/midi/MidiOutput.h"

bool MidiOutput::SetLevelTap(Levels)
{
    return false;
}

void MidiOutput::SetMasterVolume(uint16_t volume)
{
    // Without the limit the high part could reach 0x80, which is no data byte. The low seven bits
    // go first: 0x2000 is sent as 00 40.
    if (volume > 0x3FFF)
        volume = 0x3FFF;
    const uint8_t message[] = {0xF0, 0x7F, 0x7F, 0x04, 0x01, uint8_t(volume & 0x7F), uint8_t(volume >> 7), 0xF7};
    Send(message, sizeof message);
}

void MidiOutput::SetReverb(uint16_t) {}

void MidiOutput::Silence()
{
    // Sustain is released first, since a held pedal would keep the ended notes sounding.
    for (uint8_t channel = 0; channel < 16; ++channel) {
        const uint8_t sustainOff[] = {uint8_t(0xB0 | channel), 64, 0};
        const uint8_t notesOff[] = {uint8_t(0xB0 | channel), 123, 0};
        Send(sustainOff, 3);
        Send(notesOff, 3);
    }
}

void MidiOutput::SendDue(const uint8_t* bytes, size_t count, int64_t)
{
    Send(bytes, count);
}

void MidiOutput::SendShort(uint32_t message)
{
    // The status is the lowest byte: 0x643C90 becomes 90 3C 64.
    const uint8_t bytes[3] = {uint8_t(message), uint8_t(message >> 8), uint8_t(message >> 16)};
    const size_t count = MidiShortLength(bytes[0]);
    if (count > 0)
        Send(bytes, count);
}

size_t MidiShortLength(uint8_t status)
{
    if (status < 0x80)
        return 0;
    if (status < 0xF0) {
        const uint8_t kind = status & 0xF0;
        return kind == 0xC0 || kind == 0xD0 ? 2 : 3;
    }
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    case 0xF0:
    case 0xF7:
        return 0;
    default:
        return 1;
    }
}
