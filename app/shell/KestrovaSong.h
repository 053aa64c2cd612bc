#pragma once
#include "music/document/RynSong.h"

// The program's song document: a song with the product's song and staff settings.
class CKestrovaSong : public CRynSong {
public:
    explicit CKestrovaSong(bool interactive);

    // Songs, styles and all files; songs and styles each open in their own folder of the
    // user's (folder items 201 and 202, with the last folder used for each).
    std::vector<KepFileFilter> GetFileFilter(int& folderId, std::string& typeName, bool open) const override;
};
