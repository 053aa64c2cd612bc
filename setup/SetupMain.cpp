// Setup: installs the files it carries through its wizard.
#include "setup/wizard/SetupApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    CSetupApp setup;
    if (!setup.LoadResources())
        return 2;
    setup.InitInstance();
    return 0;
}
