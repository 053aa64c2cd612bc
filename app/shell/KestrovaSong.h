#pragma once
#include "music/document/RynSong.h"

// The program's song document: a song with the product's song and staff settings.
class CKestrovaSong : public CRynSong {
public:
    explicit CKestrovaSong(bool interactive);
};
