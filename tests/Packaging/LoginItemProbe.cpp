// Registers the login item exactly as the tray application's settings switch does, through the
// composition root, so a test can run it from an installed prefix and read what it wrote.
#include "CompositionRoot.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (const auto error = voltari::makeLoginItemService()->registerItem()) {
        std::fprintf(stderr, "%s\n", error->description.c_str());
        return 1;
    }
    return 0;
}
