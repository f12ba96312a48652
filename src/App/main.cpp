// voltari: the battery in the tray, the dashboard a click away.
#include "App/VoltariApp.h"
#include "Platform/Linux/ProcessLimits.h"
#include "Platform/Linux/TerminationSignals.h"

#include <QApplication>

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Taken before Qt removes the options it knows from argv.
    const std::vector<std::string> arguments(argv, argv + argc);
    // The process sampler keeps descriptors open, within the limit it finds.
    voltari::raiseOpenFileLimit();
    QApplication application(argc, argv);
    voltari::TerminationSignals termination;
    voltari::VoltariApp app;
    QObject::connect(&termination, &voltari::TerminationSignals::terminationRequested, &app, &voltari::VoltariApp::quit);
    if (const std::optional<int> handedOver = app.launch(arguments)) {
        return *handedOver;
    }
    return app.finish(QApplication::exec());
}
