#include "app/shell/KestrovaApp.h"

#include <QApplication>

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    CKestrovaApp app;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    if (!app.InitInstance(args))
        return 1;
    const int result = QApplication::exec();
    const int exitResult = app.ExitInstance();
    return exitResult != 0 ? exitResult : result;
}
