#pragma once
#include <string>

// The user's choices that the install steps read (the wizard's answers, or a test's).
struct SetupChoices {
    std::string folder; // the installation folder, a full path
    bool desktopIcon = true; // "Create Shortcut Icon on Desktop"
    bool programGroup = true; // "Create Programs Folder in Start Menu"
    int levelIndex = 0; // 0 Beginner, 1 Intermediate, 2 Advanced
    std::string instrumentName;
    std::string instrumentValue;
    std::string tuningValue;
    int headLeft = 0;
    int bassTop = 0;
    std::string midiOut;
    std::string midiIn;
    bool preserveWorkspace = false;
    bool preserveSamples = false;
};
