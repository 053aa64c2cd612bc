#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

// A MIDI output as the player and the batch sender see it: raw messages in, sound or
// bytes on a port out. Implementations are called from one thread at a time.
class MidiOutput {
public:
    virtual ~MidiOutput() = default;

    // One complete message: a short message (status and its data bytes) or a
    // system-exclusive message from F0 to F7.
    virtual void Send(const uint8_t* bytes, size_t count) = 0;
    // A message the player sends for a record that was due at dueNs on the steady clock (the
    // message goes out at or after that time). Outputs that keep times keep it; the default
    // sends the message as Send does.
    virtual void SendDue(const uint8_t* bytes, size_t count, int64_t dueNs);
    // Master volume 0 to 0x3FFF. The default sends the universal master-volume message.
    virtual void SetMasterVolume(uint16_t volume);
    // Global reverb in percent; outputs without a reverb of their own ignore it.
    virtual void SetReverb(uint16_t percent);
    // Silences everything: sustain off and all notes off on every channel.
    virtual void Silence();
    // False while the device is still being prepared (a synthesizer reading its SoundFont);
    // what is sent meanwhile is kept or dropped as the device decides.
    virtual bool IsReady() const { return true; }
    // The peaks of the sound the device makes (16-bit magnitudes per channel), reported about
    // every period from the device's own thread until an empty function stops them. False for
    // devices whose sound is made elsewhere (a port to an outside synthesizer).
    using Levels = std::function<void(int peakLeft, int peakRight)>;
    virtual bool SetLevelTap(Levels levels);
    // True while a song plays and nothing is played live: a device that buffers its sound may
    // then hold as much of it as a media player does, so that a busy machine does not break
    // it; false when what is played must be heard at once (recording, thru, auditioning). A
    // change that is not asked for now waits until nothing sounds, so that no note is cut.
    virtual void SetSongBuffering(bool, bool /*now*/) {}

    // Sends a packed short message (status in bits 0-7, data in 8-15 and 16-23).
    void SendShort(uint32_t message);
};

// Number of bytes of a short message with this status byte (0 for F0, F7 and bytes below 0x80).
size_t MidiShortLength(uint8_t status);
