#pragma once

#include "Models/BatterySnapshot.h"
#include "Services/BatteryReader.h"

#include <QObject>

#include <memory>

namespace voltari {

class BatteryMonitor : public QObject {
    Q_OBJECT
public:
    explicit BatteryMonitor(std::unique_ptr<BatteryReader> reader, QObject* parent = nullptr);
    ~BatteryMonitor() override;

    const BatterySnapshot& snapshot() const { return m_snapshot; }
    void refreshNow();

signals:
    void snapshotChanged();

private:
    std::unique_ptr<BatteryReader> m_batteryReader;
    BatterySnapshot m_snapshot = BatterySnapshot::empty();
};

} // namespace voltari
