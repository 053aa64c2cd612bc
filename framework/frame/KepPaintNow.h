#pragma once

class QWidget;

// Shows a window that has just been shown with its contents before the program goes on with
// work that keeps the event loop away: waits (at most the given time, taking no user input)
// until the window system has mapped it, then paints it at once. A window that would
// otherwise appear black or empty until the work is done appears painted.
void KepPaintNow(QWidget& window, int waitMilliseconds = 500);
