#include "App/TrayItem.h"

#include "App/DBusMenu.h"
#include "App/StatusNotifierItem.h"
#include "App/TrayContent.h"
#include "App/TrayPresenter.h"
#include "ViewModels/BatteryMonitor.h"
#include "ViewModels/Localization.h"
#include "Models/TextKey.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>

#include <functional>

namespace voltari {

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kWatcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");

// The menu, in this order; DBusMenu and the context menu both show it.
enum MenuEntry { OpenDashboard, Settings, Quit };

std::vector<QString> menuLabels()
{
    return {localizedText("Open Dashboard"), localizedText("Settings…"), localizedText("Quit Voltari")};
}

// The panel pictures: the glyph in a square of the common panel icon size (22 px: the width
// the glyph is designed at) and twice that for scaled panels. Hosts pick one and scale it.
constexpr int kPixmapSides[] = {22, 44};

// A click point as a host sends it (Plasma: native pixels on X11; XFCE: root window
// coordinates) in device-independent coordinates, or null when it lies on no screen. (0, 0)
// is what hosts without a position send.
QRect anchorAt(int x, int y)
{
    if (x == 0 && y == 0) {
        return {};
    }
    const QPoint native(x, y);
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        const qreal ratio = screen->devicePixelRatio();
        const QRect nativeGeometry(geometry.topLeft(), geometry.size() * ratio);
        if (nativeGeometry.contains(native)) {
            const QPointF offset = QPointF(native - geometry.topLeft()) / ratio;
            return {geometry.topLeft() + offset.toPoint(), QSize(1, 1)};
        }
    }
    return {};
}

// The platform's native interface as the QObject it is. Its class is only forward-declared
// outside Qt's private headers; it derives from QObject alone, so the address is the same.
QObject* platformNativeObject()
{
    return reinterpret_cast<QObject*>(QGuiApplication::platformNativeInterface());
}

} // namespace

// Receives the signals that only string-based connections reach (bus signals and the xcb
// platform's), and hands them to the item.
class TrayItemSignals : public QObject {
    Q_OBJECT

public:
    std::function<void()> hostsChanged;
    std::function<void(uint)> colorSchemeChanged;
    std::function<void()> trayWindowChanged;

public slots:
    void onHostsChanged() { hostsChanged(); }
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
    {
        if (group == kAppearanceNamespace && key == kColorSchemeKey) {
            colorSchemeChanged(value.variant().toUInt());
        }
    }
    void onTrayWindowChanged() { trayWindowChanged(); }
};

class TrayItem::Private : public QObject {
public:
    Private(TrayItem& owner, BatteryMonitor& monitor, PreferenceStore& preferences, QDBusConnection connection)
        : q(owner),
          bus(std::move(connection)),
          presenter(monitor, preferences),
          dbusMenu(menuLabels()),
          item(QStringLiteral("voltari"), QStringLiteral("Hardware"), QString::fromLatin1(DBusMenu::kObjectPath))
    {
        const std::vector<QString> labels = menuLabels();
        for (std::size_t index = 0; index < labels.size(); ++index) {
            QAction* action = contextMenu.addAction(labels[index]);
            connect(action, &QAction::triggered, this, [this, index] { choose(int(index)); });
        }
        connect(&dbusMenu, &DBusMenu::triggered, this, &Private::choose);
        connect(&item, &StatusNotifierItem::activateRequested, this, [this](int x, int y) {
            lastAnchor = anchorAt(x, y);
            emit this->q.activated(lastAnchor);
        });
        connect(&item, &StatusNotifierItem::contextMenuRequested, this, [this](int x, int y) {
            lastAnchor = anchorAt(x, y);
            contextMenu.popup(lastAnchor.isNull() ? QCursor::pos() : lastAnchor.topLeft());
        });
        connect(&presenter, &TrayPresenter::changed, this, &Private::refreshContent);
        busSignals.hostsChanged = [this] { readHostRegistered(); };
        busSignals.colorSchemeChanged = [this](uint scheme) {
            colorScheme = scheme;
            refreshContent();
        };
        busSignals.trayWindowChanged = [this] { reconsiderFallback(); };
        // The panel's shade may follow the palette the platform theme hands out.
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && isShown) {
            refreshContent();
        }
        return QObject::eventFilter(watched, event);
    }

    void show();
    void hide();

    void choose(int entry)
    {
        switch (entry) {
        case OpenDashboard: emit q.dashboardRequested(lastAnchor); break;
        case Settings: emit q.settingsRequested(); break;
        case Quit: emit q.quitRequested(); break;
        default: break;
        }
    }

    void refreshContent();
    void registerWithWatcher();
    void readHostRegistered();
    void watcherOwnerChanged(const QString& newOwner);
    void reconsiderFallback();
    void setHost(Host newHost);
    void showXEmbedIcon();
    PanelShadeInputs panelShadeInputs() const;
    void readColorScheme();

    TrayItem& q;
    QDBusConnection bus;
    TrayItemSignals busSignals;
    TrayPresenter presenter;
    DBusMenu dbusMenu;
    StatusNotifierItem item;
    QMenu contextMenu;
    std::unique_ptr<QSystemTrayIcon> xembedIcon;
    std::unique_ptr<QDBusServiceWatcher> watcherWatcher;

    bool isShown = false;
    bool hasAnswered = false;        // hostChanged was emitted since show()
    bool isRegistered = false;       // the current watcher accepted us
    bool isHostRegistered = false;   // ... and says a host shows its items
    std::uint64_t registration = 0;  // drops replies for a watcher that has gone since
    Host host = Host::None;
    QRect lastAnchor;
    std::optional<uint> colorScheme;

    TrayPresenter::GlyphKey glyphKey{};
    std::optional<TrayPresenter::GlyphKey> renderedKey;
    StatusNotifierPixmaps pixmaps;
    QIcon icon;
};

void TrayItem::Private::show()
{
    if (isShown) {
        return;
    }
    isShown = true;
    registerStatusNotifierTypes();
    item.exportOn(bus);
    dbusMenu.exportOn(bus);

    watcherWatcher = std::make_unique<QDBusServiceWatcher>(kWatcherService, bus,
                                                           QDBusServiceWatcher::WatchForOwnerChange);
    connect(watcherWatcher.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) { watcherOwnerChanged(newOwner); });
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
        bus.connect(kWatcherService, kWatcherPath, kWatcherInterface, QString::fromLatin1(signal), &busSignals,
                    SLOT(onHostsChanged()));
    }
    bus.connect(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"), &busSignals,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    // The xcb platform announces XEmbed trays coming and going (the signal QSystemTrayIcon
    // itself follows); other platforms have none.
    if (QObject* native = platformNativeObject();
        native && native->metaObject()->indexOfSignal("systemTrayWindowChanged(QScreen*)") >= 0) {
        connect(native, SIGNAL(systemTrayWindowChanged(QScreen*)), &busSignals, SLOT(onTrayWindowChanged()));
    }

    readColorScheme();
    refreshContent();
    if (bus.isConnected() && bus.interface()->isServiceRegistered(kWatcherService)) {
        registerWithWatcher();
    } else {
        reconsiderFallback();
    }
}

void TrayItem::Private::hide()
{
    if (!isShown) {
        return;
    }
    isShown = false;
    ++registration;
    watcherWatcher.reset();
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
        bus.disconnect(kWatcherService, kWatcherPath, kWatcherInterface, QString::fromLatin1(signal), &busSignals,
                       SLOT(onHostsChanged()));
    }
    bus.disconnect(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"), &busSignals,
                   SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    if (QObject* native = platformNativeObject()) {
        native->disconnect(&busSignals);
    }
    item.unexport();
    dbusMenu.unexport();
    xembedIcon.reset();
    contextMenu.close();
    isRegistered = false;
    hasAnswered = false;
    host = Host::None;
}

void TrayItem::Private::registerWithWatcher()
{
    const std::uint64_t attempt = ++registration;
    QDBusMessage call = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath, kWatcherInterface,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    // By our unique name: the watcher then finds the item at /StatusNotifierItem.
    call << bus.baseService();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, attempt](QDBusPendingCallWatcher* reply) {
        reply->deleteLater();
        if (attempt != registration) {
            return;
        }
        isRegistered = !reply->isError();
        if (isRegistered) {
            readHostRegistered();
        } else {
            reconsiderFallback();
        }
    });
}

void TrayItem::Private::readHostRegistered()
{
    if (!isShown) {
        return;
    }
    const std::uint64_t attempt = registration;
    QDBusMessage get = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kWatcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, attempt](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        if (attempt != registration) {
            return;
        }
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // A watcher that cannot say is taken at its word that someone shows the items.
        isHostRegistered = reply.isError() || reply.value().variant().toBool();
        reconsiderFallback();
    });
}

void TrayItem::Private::watcherOwnerChanged(const QString& newOwner)
{
    isRegistered = false;
    isHostRegistered = false;
    ++registration;
    if (newOwner.isEmpty()) {
        reconsiderFallback();
    } else {
        registerWithWatcher();
    }
}

void TrayItem::Private::reconsiderFallback()
{
    if (!isShown) {
        return;
    }
    if (isRegistered && isHostRegistered) {
        setHost(Host::StatusNotifier);
    } else if (QSystemTrayIcon::isSystemTrayAvailable()) {
        setHost(Host::XEmbed);
    } else {
        setHost(Host::None);
    }
}

void TrayItem::Private::setHost(Host newHost)
{
    if (newHost == Host::XEmbed) {
        showXEmbedIcon();
    } else {
        xembedIcon.reset();
    }
    // The first answer after show() is news even when it is "none".
    if (newHost != host || !hasAnswered) {
        host = newHost;
        hasAnswered = true;
        emit q.hostChanged(host);
    }
}

void TrayItem::Private::showXEmbedIcon()
{
    if (xembedIcon) {
        return;
    }
    xembedIcon = std::make_unique<QSystemTrayIcon>(icon);
    xembedIcon->setToolTip(presenter.plainToolTip());
    xembedIcon->setContextMenu(&contextMenu);
    connect(xembedIcon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) {
            lastAnchor = xembedIcon->geometry();
            emit q.activated(lastAnchor);
        }
    });
    xembedIcon->show();
}

PanelShadeInputs TrayItem::Private::panelShadeInputs() const
{
    PanelShadeInputs inputs;
    inputs.currentDesktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    inputs.colorScheme = colorScheme;
    inputs.gtkTheme = qEnvironmentVariable("GTK_THEME");
    inputs.windowLightness = QGuiApplication::palette().color(QPalette::Window).lightness();
    return inputs;
}

void TrayItem::Private::readColorScheme()
{
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kPortalService)) {
        return;
    }
    QDBusMessage read = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings,
                                                       QStringLiteral("Read"));
    read << kAppearanceNamespace << kColorSchemeKey;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        if (reply.isError()) {
            return;
        }
        // Read wraps the value in one variant more than the setting has.
        QVariant value = reply.value().variant();
        if (value.canConvert<QDBusVariant>()) {
            value = value.value<QDBusVariant>().variant();
        }
        colorScheme = value.toUInt();
        refreshContent();
    });
}

void TrayItem::Private::refreshContent()
{
    const PanelShade shade = panelShade(panelShadeInputs());
    const TrayPresenter::GlyphKey key = presenter.glyphKey(shade);
    if (key != renderedKey) {
        pixmaps.clear();
        icon = QIcon();
        for (int side : kPixmapSides) {
            const QImage image = presenter.renderGlyph(key, side);
            pixmaps.append(StatusNotifierPixmap::fromImage(image));
            icon.addPixmap(QPixmap::fromImage(image));
        }
        renderedKey = key;
        if (xembedIcon) {
            xembedIcon->setIcon(icon);
        }
    }
    item.setContent(statusNotifierContent(presenter.texts(), pixmaps));
    if (xembedIcon) {
        const QString toolTip = presenter.plainToolTip();
        if (xembedIcon->toolTip() != toolTip) {
            xembedIcon->setToolTip(toolTip);
        }
    }
}

TrayItem::TrayItem(BatteryMonitor& monitor, PreferenceStore& preferences, QObject* parent)
    : TrayItem(monitor, preferences, QDBusConnection::sessionBus(), parent)
{
}

TrayItem::TrayItem(BatteryMonitor& monitor, PreferenceStore& preferences, const QDBusConnection& bus,
                   QObject* parent)
    : QObject(parent), d(std::make_unique<Private>(*this, monitor, preferences, bus))
{
}

TrayItem::~TrayItem() = default;

void TrayItem::show()
{
    d->show();
}

void TrayItem::hide()
{
    d->hide();
}

TrayItem::Host TrayItem::host() const
{
    return d->host;
}

} // namespace voltari

#include "TrayItem.moc"
