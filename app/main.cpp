#include "app/shell/KestrovaApp.h"
#include "framework/app/KepFaultReport.h"
#include "framework/drawing/KepAppIcon.h"
#include "framework/settings/KepInstallationArchiveKey.h"
#include "platform/vrmulti/Vrmulti.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>

#include <malloc.h>

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Window-sized pictures are drawn afresh on every paint. Taken from the heap instead of new
    // memory maps, a freed one is reused, so the first paints do not fault in every page again;
    // the fixed limits also keep up to that much freed memory instead of handing it back at once.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
    KepUseInstallationArchiveKey();
    // The sound service comes up while the window system, settings and styles load.
    Vrm_StartServiceEarly();
    QApplication qt(argc, argv);
    QApplication::setWindowIcon(KepIconFromResource(128));
    CKestrovaApp app;
    EnableFaultReport();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    if (!app.InitInstance(args))
        return 1;
    // For timing the start-up: end as soon as the main window has been shown.
    if (std::getenv("KESTROVA_QUIT_WHEN_SHOWN") != nullptr)
        QTimer::singleShot(0, &qt, &QCoreApplication::quit);
    const int result = QApplication::exec();
    const int exitResult = app.ExitInstance();
    return exitResult != 0 ? exitResult : result;
}
