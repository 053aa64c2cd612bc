#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

class MidiOutput;

// What a started stream carries: the header values and the records of the stream and of
// an optional second stream that repeats after the first until cancelled.
struct VrmStreamJob {
    int32_t ticksPerQuarter = 0;
    uint16_t tempo = 0;
    uint16_t masterVolume = 0x3FFF;
    uint16_t reverb = 0xFFFF;
    std::vector<uint32_t> first;
    std::vector<uint32_t> second;
    uint32_t callerValue = 0;
};

// Receives the stream notifications (started, position, event, done, cancelled, ended).
class VrmPlayerListener {
public:
    virtual ~VrmPlayerListener() = default;
    virtual void OnStreamMessage(uint32_t message, uint32_t first, uint32_t second) = 0;
};

// Plays stream records against a clock given in nanoseconds: each record at its exact time,
// tempo records and the private tempo, volume, position and signal messages acted on, master
// tempo and volume changes applied from the moment they arrive. Not thread-safe; the player
// thread and the offline renderer drive it.
class VrmStreamPlayer {
public:
    static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
    // Most records one Pump sends.
    static constexpr int kPumpBudget = 4096;

    explicit VrmStreamPlayer(VrmPlayerListener& listener);

    // Whether the records are whole: every record fits the words and long messages fit their length.
    static bool IsWellFormed(const std::vector<uint32_t>& words);

    void SetOutput(MidiOutput* output);
    // False (and nothing starts) when a stream plays or the job is malformed.
    bool Start(VrmStreamJob job, int64_t nowNs);
    void Cancel(int64_t nowNs);
    // Pauses a playing stream or resumes a paused one; answers whether it is paused now.
    bool TogglePause(int64_t nowNs);
    void SetMasterTempo(uint16_t tempo, int64_t nowNs);
    void SetMasterVolume(uint16_t volume);

    bool IsActive() const;
    bool IsPaused() const;
    uint32_t CallerValue() const;
    // Sends the records due at or before now, at most kPumpBudget of them.
    void Pump(int64_t nowNs);
    // When the next record is due; kNever when idle or paused.
    int64_t NextDueNs() const;
    // Stream ticks played so far (counting repeats), at the given time.
    int64_t TickAt(int64_t nowNs) const;

private:
    const std::vector<uint32_t>& Words() const;
    double NsPerTick() const;
    void Rebase(int64_t nowNs);
    void LoadDelta();
    void Emit();
    void EmitLong(const uint8_t* bytes, uint32_t length);
    void Finish(bool cancelled);

    VrmPlayerListener& m_listener;
    MidiOutput* m_output = nullptr;
    VrmStreamJob m_job;
    bool m_active = false;
    bool m_paused = false;
    bool m_inSecond = false;
    size_t m_pos = 0;
    uint16_t m_masterTempo = 0;
    uint16_t m_masterVolume = 0;
    // Microseconds per quarter note the stream asks for at its own header tempo.
    double m_baseUsPerQuarter = 0;
    uint32_t m_volumeValue = 1;
    uint32_t m_volumeBase = 1;
    // Time of the last record sent (or of the last rebase) and the ticks still to wait from there.
    int64_t m_anchorNs = 0;
    double m_remainingTicks = 0;
    double m_ticksAtAnchor = 0;
};
