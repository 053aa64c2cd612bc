#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class MidiOutput;

// One port of the system's MIDI sequencer, named "client: port".
struct MidiPortInfo {
    std::string name;
    int client = 0;
    int port = 0;
    // A program's synthesizer rather than a device's port (its monitor line is a wave line).
    bool softwareSynth = false;
};

// An open MIDI input; it stops delivering when destroyed.
class MidiInput {
public:
    virtual ~MidiInput() = default;
};

// Receives each complete message of an input on the input's own thread.
using MidiInputHandler = std::function<void(const uint8_t* bytes, size_t count)>;

// The ports of the ALSA sequencer that can take MIDI (outputs) or give it (inputs), in
// the sequencer's order. A machine without a sequencer has no ports; that is no error.
class MidiPorts {
public:
    static std::vector<MidiPortInfo> ListOutputs();
    static std::vector<MidiPortInfo> ListInputs();
    // Null when the port cannot be opened.
    static std::unique_ptr<MidiOutput> OpenOutput(const MidiPortInfo& port);
    static std::unique_ptr<MidiInput> OpenInput(const MidiPortInfo& port, MidiInputHandler handler);
};
