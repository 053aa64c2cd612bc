#pragma once

class QWidget;

// Focus rectangles in a dialog opened from the keyboard show from the start, as the system's
// dialog manager shows them when the last input was a key; in one opened with the mouse they
// appear with the first Tab, as before. Qt alone shows them only after a Tab in that window,
// so a keyboard user could not see which control a dialog gave the focus.
class KepKeyboardCues {
public:
    // Starts following whether the user's last input was a key or the mouse. Once per process;
    // later calls, and calls before the application object exists, do nothing.
    static void Watch();
    static bool LastInputWasKey();
    // At each showing of a window: its focus cues follow the last input.
    static void ShowFor(QWidget* window);
};
