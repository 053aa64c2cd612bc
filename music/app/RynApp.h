#pragma once
#include "music/app/RynSoundApp.h"

// The music layer's application object: it connects the song's clipboard operations to
// the system clipboard when the program starts.
class CRynApp : public CRynSoundApp {
public:
    explicit CRynApp(std::string appName);

    bool InitInstance(const std::vector<std::string>& args) override;
    // The clipboard hooks of segments and sections; called by start-up.
    static void InstallClipboardAccess();
};
