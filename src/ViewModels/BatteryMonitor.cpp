#include "ViewModels/BatteryMonitor.h"

namespace voltari {

BatteryMonitor::BatteryMonitor(std::unique_ptr<BatteryReader> reader, QObject* parent)
    : QObject(parent), m_batteryReader(std::move(reader))
{
}

BatteryMonitor::~BatteryMonitor() = default;

void BatteryMonitor::refreshNow()
{
    BatterySnapshot next = m_batteryReader->read();
    if (!(next == m_snapshot)) {
        m_snapshot = next;
        emit snapshotChanged();
    }
}

} // namespace voltari
