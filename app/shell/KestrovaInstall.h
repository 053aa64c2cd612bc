#pragma once
#include <string>
#include <vector>

// Writes the installation's machine-wide values into the installation under prefix, as
// Setup does for a real installation: the program folder, the two install stamps and, when
// one is named, the MIDI output and input chosen at installation ("MidiOut", "MidiIn"). The
// file is made writable by its owner only. False when it cannot be written.
bool KesWriteInstallValues(const std::string& prefix, const std::string& stamp, const std::string& midiOut = {},
    const std::string& midiIn = {});

// The command line of kestrova-register: [--midi-out NAME] [--midi-in NAME] <installation folder>.
struct KesRegisterArgs {
    std::string prefix;
    std::string midiOut;
    std::string midiIn;
};
// False (with the reason in error) when the arguments do not fit that form.
bool KesParseRegisterArgs(const std::vector<std::string>& args, KesRegisterArgs& parsed, std::string& error);
