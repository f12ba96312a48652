#include "App/TrayItem.h"

namespace voltari {

// Placeholder until the item lands: it never finds a host, so the shell opens its window.
class TrayItem::Private {
public:
    Private(BatteryMonitor& monitor, PreferenceStore& preferences, QDBusConnection bus)
        : monitor(monitor), preferences(preferences), bus(std::move(bus))
    {
    }

    BatteryMonitor& monitor;
    PreferenceStore& preferences;
    QDBusConnection bus;
    Host host = Host::None;
};

TrayItem::TrayItem(BatteryMonitor& monitor, PreferenceStore& preferences, QObject* parent)
    : TrayItem(monitor, preferences, QDBusConnection::sessionBus(), parent)
{
}

TrayItem::TrayItem(BatteryMonitor& monitor, PreferenceStore& preferences, const QDBusConnection& bus,
                   QObject* parent)
    : QObject(parent), d(std::make_unique<Private>(monitor, preferences, bus))
{
}

TrayItem::~TrayItem() = default;

void TrayItem::show()
{
    emit hostChanged(d->host);
}

void TrayItem::hide()
{
    d->host = Host::None;
}

TrayItem::Host TrayItem::host() const
{
    return d->host;
}

} // namespace voltari
