#pragma once
#include <cstdint>

class KepMessageTarget;
class QWidget;

// The window that asked for live MIDI input (0x1410) and for a recording's capture (0x1411).
// The sound service delivers both to the main window; its view hands them on to the window
// named here. Recording windows name themselves while they listen and step back when they
// stop, giving the place back to whoever had it before.
class CRynLiveInputRoute {
public:
    static void Push(KepMessageTarget* target);
    static void Remove(KepMessageTarget* target);
    static KepMessageTarget* Current();
    // The window that listens to the audio monitor's levels (0x140E) instead of the view.
    static void SetLevelListener(KepMessageTarget* target);
    // Hands a message on; false when no window listens or the message is not one of these.
    static bool Forward(uint32_t message, uint64_t first, int64_t second);
};
