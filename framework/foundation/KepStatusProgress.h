#pragma once
#include <cstdint>

// The application's status-bar progress, as long readers (archives) report it. The
// application object installs its handler at start-up; without one, steps go nowhere.
using KepStatusProgressHandler = void (*)(int32_t position);

void KepSetStatusProgressHandler(KepStatusProgressHandler handler);
// Moves the progress to the position (in the steps the progress was begun with).
void KepStepStatusProgress(int32_t position);
