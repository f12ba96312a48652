// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/TrayItem.h"

#include "App/DBusMenu.h"
#include "App/StatusNotifierItem.h"
#include "App/TrayContent.h"
#include "App/TrayPresenter.h"
#include "ViewModels/BatteryMonitor.h"
#include "ViewModels/Localization.h"
#include "Views/MenuBar/MenuBarBatteryImage.h"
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

const QString kXfconfService = QStringLiteral("org.xfce.Xfconf");
const QString kXfconfPath = QStringLiteral("/org/xfce/Xfconf");
const QString kXfconfInterface = QStringLiteral("org.xfce.Xfconf");
const QString kXfcePanelChannel = QStringLiteral("xfce4-panel");
const QString kXfcePanelDarkMode = QStringLiteral("/panels/dark-mode");

// A D-Bus reply's variant, unwrapped once more where the service wraps it twice.
QVariant replyValue(const QDBusPendingCall& call)
{
    const QDBusPendingReply<QDBusVariant> reply = call;
    if (reply.isError()) {
        return {};
    }
    QVariant value = reply.value().variant();
    if (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

// The menu, in this order; DBusMenu and the context menu both show it.
enum MenuEntry { OpenDashboard, Settings, Quit };

std::vector<QString> menuLabels()
{
    return {
        //: The panel item's menu: shows the dashboard.
        localizedText("Open Dashboard"),
        //: The panel item's menu: opens the settings window.
        localizedText("Settings…"),
        localizedText("Quit Voltari"),
    };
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
    std::function<void(bool)> xfcePanelDarkModeChanged;

public slots:
    void onHostsChanged() { hostsChanged(); }
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
    {
        if (group == kAppearanceNamespace && key == kColorSchemeKey) {
            colorSchemeChanged(value.variant().toUInt());
        }
    }
    void onTrayWindowChanged() { trayWindowChanged(); }
    void onXfconfPropertyChanged(const QString& channel, const QString& property, const QDBusVariant& value)
    {
        if (channel == kXfcePanelChannel && property == kXfcePanelDarkMode) {
            xfcePanelDarkModeChanged(value.variant().toBool());
        }
    }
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
        busSignals.xfcePanelDarkModeChanged = [this](bool isDark) {
            xfcePanelDarkMode = isDark;
            refreshContent();
        };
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
    void readXfcePanelDarkMode();
    // Sends `message` without waiting; `answered` gets the reply on this thread.
    void callAsync(const QDBusMessage& message, std::function<void(const QDBusPendingCall&)> answered);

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
    // The desktop and GTK theme the session started with (the environment does not change).
    const PanelShadeInputs environment{qEnvironmentVariable("XDG_CURRENT_DESKTOP"), std::nullopt,
                                       qEnvironmentVariable("GTK_THEME"), std::nullopt, std::nullopt};
    std::optional<uint> colorScheme;
    std::optional<bool> xfcePanelDarkMode;

    // What the pixmaps show: drawn again only when the picture would differ.
    std::optional<BatterySnapshot> renderedSnapshot;
    QRgb renderedColor = 0;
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

    if (environment.currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)
            .contains(QLatin1String("XFCE"), Qt::CaseInsensitive)) {
        // From any sender: xfconfd is started on demand and a fresh session may start it twice
        // (one instance exits), and a match on its name missed changes there. A forged signal
        // could only recolour the glyph.
        bus.connect(QString(), kXfconfPath, kXfconfInterface, QStringLiteral("PropertyChanged"), &busSignals,
                    SLOT(onXfconfPropertyChanged(QString, QString, QDBusVariant)));
        readXfcePanelDarkMode();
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
    bus.disconnect(QString(), kXfconfPath, kXfconfInterface, QStringLiteral("PropertyChanged"), &busSignals,
                   SLOT(onXfconfPropertyChanged(QString, QString, QDBusVariant)));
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
    callAsync(call, [this, attempt](const QDBusPendingCall& reply) {
        if (attempt != registration) {
            return;
        }
        isRegistered = !reply.isError();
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
    callAsync(get, [this, attempt](const QDBusPendingCall& call) {
        if (attempt != registration) {
            return;
        }
        const QDBusPendingReply<QDBusVariant> reply = call;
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
    PanelShadeInputs inputs = environment;
    inputs.colorScheme = colorScheme;
    inputs.windowLightness = QGuiApplication::palette().color(QPalette::Window).lightness();
    inputs.xfcePanelDarkMode = xfcePanelDarkMode;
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
    callAsync(read, [this](const QDBusPendingCall& call) {
        if (const QVariant value = replyValue(call); value.isValid()) {
            colorScheme = value.toUInt();
            refreshContent();
        }
    });
}

void TrayItem::Private::readXfcePanelDarkMode()
{
    // xfconfd starts on demand, so the call goes out whether or not it runs yet.
    QDBusMessage read = QDBusMessage::createMethodCall(kXfconfService, kXfconfPath, kXfconfInterface,
                                                       QStringLiteral("GetProperty"));
    read << kXfcePanelChannel << kXfcePanelDarkMode;
    callAsync(read, [this](const QDBusPendingCall& call) {
        if (const QVariant value = replyValue(call); value.isValid()) {
            xfcePanelDarkMode = value.toBool();
            refreshContent();
        }
    });
}

void TrayItem::Private::callAsync(const QDBusMessage& message,
                                  std::function<void(const QDBusPendingCall&)> answered)
{
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [answered = std::move(answered)](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                answered(*call);
            });
}

void TrayItem::Private::refreshContent()
{
    if (!isShown) {
        return;
    }
    const PanelShade shade = panelShade(panelShadeInputs());
    const BatterySnapshot& snapshot = presenter.snapshot();
    const QRgb color = presenter.glyphColor(shade);
    if (!renderedSnapshot || color != renderedColor || !MenuBarBatteryImage::drawsAlike(snapshot, *renderedSnapshot)) {
        pixmaps.clear();
        icon = QIcon();
        for (int side : kPixmapSides) {
            const QImage image = TrayPresenter::renderGlyph(snapshot, color, side);
            pixmaps.append(StatusNotifierPixmap::fromImage(image));
            icon.addPixmap(QPixmap::fromImage(image));
        }
        renderedSnapshot = snapshot;
        renderedColor = color;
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
