#include "music/app/RynApp.h"

#include "music/events/SegmentClipboard.h"
#include "music/song/RynSectionClipboard.h"
#include "platform/ui/KepClipboardFormats.h"

CRynApp::CRynApp(std::string appName)
    : CRynSoundApp(std::move(appName))
{
}

void CRynApp::InstallClipboardAccess()
{
    static const RynClipboardAccess segments{&KepPutSegmentClipboard, &KepGetSegmentClipboard, &KepHasSegmentClipboard};
    static const RynClipboardAccess sections{&KepPutSectionClipboard, &KepGetSectionClipboard, &KepHasSectionClipboard};
    RynSetSegmentClipboardAccess(&segments);
    RynSetSectionClipboardAccess(&sections);
}

bool CRynApp::InitInstance(const std::vector<std::string>& args)
{
    InstallClipboardAccess();
    return CRynSoundApp::InitInstance(args);
}
