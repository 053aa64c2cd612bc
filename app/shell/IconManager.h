#pragma once
#include "music/app/RynIconManager.h"

// The program's own icons on top of the music layer's: the program's and the song file's.
class CIconManager : public CRynIconManager {
public:
    CIconManager();
};
