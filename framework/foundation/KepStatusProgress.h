#pragma once
#include <cstdint>

// The application's status-bar progress, as long readers (archives) report it. The
// application object installs its handler at start-up; without one, steps go nowhere.
using KepStatusProgressHandler = void (*)(int32_t position);

void KepSetStatusProgressHandler(KepStatusProgressHandler handler);
// Moves the progress to the position (in the steps the progress was begun with).
void KepStepStatusProgress(int32_t position);

// Showing the progress with a label (a string id) and a range, and closing it, for readers
// that open their own (a MIDI file mapped while it is read).
using KepStatusProgressBegin = void (*)(int32_t labelId, int32_t range);
using KepStatusProgressEnd = void (*)();
void KepSetStatusProgressBounds(KepStatusProgressBegin begin, KepStatusProgressEnd end);
void KepBeginStatusProgress(int32_t labelId, int32_t range);
void KepEndStatusProgress();
