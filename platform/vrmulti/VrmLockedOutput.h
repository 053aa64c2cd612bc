#pragma once
#include "platform/midi/MidiOutput.h"

#include <memory>
#include <mutex>

// The open output of the service, shared by the player thread, batches, thru and the
// computer keyboard: every call is serialised, and the device behind it may change or vanish.
class VrmLockedOutput : public MidiOutput {
public:
    void Replace(std::unique_ptr<MidiOutput> device);
    bool IsOpen() const;

    void Send(const uint8_t* bytes, size_t count) override;
    void SendDue(const uint8_t* bytes, size_t count, int64_t dueNs) override;
    void SetMasterVolume(uint16_t volume) override;
    void SetReverb(uint16_t percent) override;
    void Silence() override;
    bool IsReady() const override;
    bool SetLevelTap(Levels levels) override;
    void SetSongBuffering(bool on, bool now) override;

private:
    mutable std::mutex m_lock;
    std::unique_ptr<MidiOutput> m_device;
};
