#include "app/shell/KestrovaApp.h"
#include "framework/app/KepFaultReport.h"
#include "framework/drawing/KepAppIcon.h"
#include "framework/settings/KepInstallationArchiveKey.h"
#include "platform/vrmulti/Vrmulti.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    KepUseInstallationArchiveKey();
    // The sound service comes up while the window system, settings and styles load.
    Vrm_StartServiceEarly();
    // The embedded web browser shares the window system's drawing contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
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
