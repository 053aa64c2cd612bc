#pragma once
#include <string>
#include <vector>

// Writes the installation's machine-wide values into the installation under prefix, as
// Setup does for a real installation: the program folder, the two install stamps and, when
// one is named, the MIDI output and input chosen at installation ("MidiOut", "MidiIn") and,
// when level is 1-3, the playing level ("Level"; Setup's own choice is 2, Intermediate). The
// file is made writable by its owner only. False when it cannot be written.
bool KesWriteInstallValues(const std::string& prefix, const std::string& stamp, const std::string& midiOut = {},
    const std::string& midiIn = {}, int level = 0);

// The command line of kestrova-register:
// [--midi-out NAME] [--midi-in NAME] [--level 1|2|3] <installation folder>.
struct KesRegisterArgs {
    std::string prefix;
    std::string midiOut;
    std::string midiIn;
    int level = 0;
};
// False (with the reason in error) when the arguments do not fit that form.
bool KesParseRegisterArgs(const std::vector<std::string>& args, KesRegisterArgs& parsed, std::string& error);
