#pragma once
#include <cstdint>
#include <string>

// The help window of this instance, as the help request reaches it. The program's help is a
// folder of pages installed with it; the window that shows them belongs to the instance that
// asked, so requests never leave the process.
class VrmHelpViewer {
public:
    virtual ~VrmHelpViewer() = default;
    // Opens the help file (the contents page of the help folder) and shows what the command
    // asks: 1 contents, 2 index, 3 search, 15 the topic numbered data. tile: 0 never place the
    // window beside the main window, 1 on its first opening, 2 on each request. False when
    // the help file cannot be read.
    virtual bool ShowHelp(const std::string& helpFile, const std::string& windowName, uint32_t command,
        uint64_t data, uint64_t mainWindow, uint32_t tile) = 0;
};
