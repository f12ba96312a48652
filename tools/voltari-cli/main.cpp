#include "CompositionRoot.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    auto monitor = voltari::BatteryMonitor(voltari::makeBatteryReader({}));
    monitor.refreshNow();
    std::printf("level %lld\n", static_cast<long long>(monitor.snapshot().level));
    return 0;
}
