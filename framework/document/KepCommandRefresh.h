#pragma once

// Brings the command states of the main window and its children up to date now, so that a
// message shown next sees the window as the document left it. The application installs
// the refresher; without one nothing happens.
using KepCommandRefresher = void (*)();
void KepRefreshCommandStates();
void KepSetCommandRefresher(KepCommandRefresher refresher);
