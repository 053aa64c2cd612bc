#include "framework/devices/KepDeviceStrings.h"

const char* KepDeviceString(int stringId)
{
    switch (stringId) {
    case kKepStrNoDevice:
        return "(none)";
    case kKepStrMidiInFailed:
        return "Failed to open Midi Input device '%s'. This device may be already occupied by another music program "
               "you have running.  You will not be able to receive Midi input until this problem is resolved.  Try "
               "closing other programs or selecting a different device in Options-Workspace.";
    case kKepStrMidiOutFailed:
        return "Failed to open Midi Output device '%s'. This device may be already occupied by another music program "
               "you have running.  You will not be able to hear any sounds until this problem is resolved.  Try "
               "closing other programs or selecting a different device in Options-Workspace.";
    case kKepStrNoMidiOut:
        return "Cannot play sounds. There is no Midi Output device selected. You will not be able to hear sounds until "
               "you select a device in the Workspace Options.";
    case kKepStrMixerLine:
        return "Line %d";
    case kKepStrMidiThruFailed:
        return "Failed to open Midi Thru device '%s'. This device may be already occupied by another music program "
               "you have running.  You will not be able to hear any sounds until this problem is resolved.  Try "
               "closing other programs or selecting a different device in Options-Workspace.";
    default:
        return nullptr;
    }
}
