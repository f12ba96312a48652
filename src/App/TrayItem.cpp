// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/TrayItem.h"

#include "App/PanelShadeSource.h"
#include "App/PopupPlacement.h"
#include "App/StatusNotifierItem.h"
#include "App/TrayContent.h"
#include "App/TrayMenu.h"
#include "App/TrayPresenter.h"
#include "App/WatcherRegistration.h"
#include "Desktop/RuntimeIconTheme.h"
#include "ViewModels/BatteryMonitor.h"
#include "Views/MenuBar/MenuBarBatteryImage.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QSystemTrayIcon>

#include <functional>
#include <utility>

namespace voltari {

namespace {

// The panel pictures: the small sizes hosts use at scale 1 (GNOME's 16 px, 22 and 24 px
// elsewhere), drawn pixel for pixel, and the vector glyph for scaled panels. GNOME and Plasma
// take the picture nearest their slot; see TrayItem::pixmapSides for XFCE.

// A click point as a host sends it, in device-independent coordinates (see hostClickAnchor).
QRect anchorAt(int x, int y)
{
    QList<ScreenLayout> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens.append({screen->geometry(), screen->devicePixelRatio()});
    }
    // The pointer as X11 has it now: a host sends Activate as the click happens.
    return hostClickAnchor(QPoint(x, y), screens, QCursor::pos());
}

// The platform's native interface as the QObject it is. Its class is only forward-declared
// outside Qt's private headers; it derives from QObject alone, so the address is the same.
QObject* platformNativeObject()
{
    return reinterpret_cast<QObject*>(QGuiApplication::platformNativeInterface());
}

} // namespace

// Receives the xcb platform's tray signal, which only a string-based connection reaches.
class TrayWindowSignal : public QObject {
    Q_OBJECT

public:
    std::function<void()> trayWindowChanged;

public slots:
    void onTrayWindowChanged() { trayWindowChanged(); }
};

class TrayItem::Private : public QObject {
public:
    Private(TrayItem& owner, BatteryMonitor& monitor, PreferenceStore& preferences, QDBusConnection connection)
        : q(owner),
          bus(std::move(connection)),
          presenter(monitor, preferences),
          shade(bus),
          registration(bus),
          item(QStringLiteral("voltari"), QStringLiteral("Hardware"), QString::fromLatin1(DBusMenu::kObjectPath)),
          iconTheme(RuntimeIconTheme::defaultRoot())
    {
        connect(&menu, &TrayMenu::chosen, this, &Private::choose);
        connect(&menu, &TrayMenu::aboutToShow, &q, &TrayItem::menuOpening);
        connect(&item, &StatusNotifierItem::activationTokenProvided, this,
                [this](const QString& token) { activationToken = token; });
        connect(&item, &StatusNotifierItem::activateRequested, this, [this](int x, int y) {
            lastAnchor = anchorAt(x, y);
            emit this->q.activated(lastAnchor);
        });
        connect(&item, &StatusNotifierItem::contextMenuRequested, this, [this](int x, int y) {
            lastAnchor = anchorAt(x, y);
            menu.popup(lastAnchor.isNull() ? QCursor::pos() : lastAnchor.topLeft());
        });
        connect(&presenter, &TrayPresenter::changed, this, &Private::refreshContent);
        connect(&shade, &PanelShadeSource::changed, this, &Private::refreshContent);
        connect(&registration, &WatcherRegistration::answered, this, &Private::reconsiderFallback);
        trayWindow.trayWindowChanged = [this] { reconsiderFallback(); };
    }

    void show();
    void hide();

    void choose(TrayMenu::Entry entry)
    {
        switch (entry) {
        case TrayMenu::OpenDashboard: emit q.dashboardRequested(lastAnchor); break;
        case TrayMenu::History: emit q.historyRequested(); break;
        case TrayMenu::Settings: emit q.settingsRequested(); break;
        case TrayMenu::Quit: emit q.quitRequested(); break;
        }
    }

    void refreshContent();
    void reconsiderFallback();
    void setHost(Host newHost);
    void showXEmbedIcon();

    TrayItem& q;
    QDBusConnection bus;
    TrayWindowSignal trayWindow;
    TrayPresenter presenter;
    PanelShadeSource shade;
    WatcherRegistration registration;
    TrayMenu menu;
    StatusNotifierItem item;
    std::unique_ptr<QSystemTrayIcon> xembedIcon;
    RuntimeIconTheme iconTheme;

    bool isShown = false;
    bool hasAnswered = false;  // hostChanged was emitted since show()
    Host host = Host::None;
    QRect lastAnchor;
    std::optional<QString> activationToken;

    // What the pixmaps show: drawn again only when the picture would differ.
    std::optional<BatterySnapshot> renderedSnapshot;
    QRgb renderedColor = 0;
    std::optional<QRgb> renderedSliver;
    qreal renderedRatio = 0;  // the screen's device pixel ratio the pictures were drawn for
    StatusNotifierPixmaps pixmaps;
    QIcon icon;
    QString iconName;  // empty where the host takes the pixmaps, or the file could not be written
};

void TrayItem::Private::show()
{
    if (isShown) {
        return;
    }
    isShown = true;
    registerStatusNotifierTypes();
    item.exportOn(bus);
    menu.exportOn(bus);

    // The xcb platform announces XEmbed trays coming and going (the signal QSystemTrayIcon
    // itself follows); other platforms have none.
    if (QObject* native = platformNativeObject();
        native && native->metaObject()->indexOfSignal("systemTrayWindowChanged(QScreen*)") >= 0) {
        connect(native, SIGNAL(systemTrayWindowChanged(QScreen*)), &trayWindow, SLOT(onTrayWindowChanged()));
    }
    shade.start();
    refreshContent();
    registration.start();
}

void TrayItem::Private::hide()
{
    if (!isShown) {
        return;
    }
    isShown = false;
    registration.stop();
    shade.stop();
    if (QObject* native = platformNativeObject()) {
        native->disconnect(&trayWindow);
    }
    item.unexport();
    menu.unexport();
    xembedIcon.reset();
    menu.close();
    hasAnswered = false;
    host = Host::None;
}

void TrayItem::Private::reconsiderFallback()
{
    if (!isShown) {
        return;
    }
    if (registration.isShownByHost()) {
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
    xembedIcon->setContextMenu(menu.contextMenu());
    connect(xembedIcon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) {
            lastAnchor = xembedIcon->geometry();
            emit q.activated(lastAnchor);
        }
    });
    xembedIcon->show();
}

void TrayItem::Private::refreshContent()
{
    if (!isShown) {
        return;
    }
    const BatterySnapshot& snapshot = presenter.snapshot();
    const QPalette panel = panelPalette(shade.inputs());
    const QRgb color = presenter.glyphColor(panel);
    const std::optional<QRgb> sliver = presenter.sliverColor(panel);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    if (!renderedSnapshot || color != renderedColor || sliver != renderedSliver || ratio != renderedRatio
        || !MenuBarBatteryImage::drawsAlike(snapshot, *renderedSnapshot)) {
        pixmaps.clear();
        icon = QIcon();
        const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
        for (int side : TrayItem::pixmapSides(desktop, ratio)) {
            const QImage image = TrayPresenter::renderGlyph(snapshot, color, side, sliver);
            pixmaps.append(StatusNotifierPixmap::fromImage(image));
            icon.addPixmap(QPixmap::fromImage(image));
        }
        iconName.clear();
        if (TrayItem::namesSymbolicIcon(desktop, ratio)) {
            // The pixmap's colour is the SVG's own fill too, for a host that draws it as it is.
            const MenuBarBatteryImage::SymbolicIcon symbolic = MenuBarBatteryImage::symbolicIcon(
                snapshot, presenter.isDrainHighlighted(), QColor::fromRgba(color),
                sliver ? std::optional<QColor>(QColor::fromRgba(*sliver)) : std::nullopt);
            iconName = iconTheme.ensure(symbolic.name, symbolic.svg) ? symbolic.name : QString();
        }
        renderedSnapshot = snapshot;
        renderedColor = color;
        renderedSliver = sliver;
        renderedRatio = ratio;
        if (xembedIcon) {
            xembedIcon->setIcon(icon);
        }
    }
    StatusNotifierContent content = statusNotifierContent(presenter.texts(), pixmaps);
    if (!iconName.isEmpty()) {
        content.iconName = iconName;
        content.iconThemePath = iconTheme.root();
    }
    item.setContent(std::move(content));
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

std::optional<QString> TrayItem::takeActivationToken()
{
    return std::exchange(d->activationToken, std::nullopt);
}

TrayItem::Host TrayItem::host() const
{
    return d->host;
}

QRect TrayItem::lastAnchor() const
{
    if (d->xembedIcon && d->xembedIcon->geometry().isValid()) {
        return d->xembedIcon->geometry();
    }
    return d->lastAnchor;
}

bool TrayItem::drawsLabel() const
{
    return drawsLabel(d->host, qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
}

bool TrayItem::drawsLabel(Host host, const QString& currentDesktop)
{
    if (host != Host::StatusNotifier) {
        return false;
    }
    const QStringList desktops = currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return desktops.contains(QLatin1String("GNOME"), Qt::CaseInsensitive)
        || desktops.contains(QLatin1String("Unity"), Qt::CaseInsensitive);
}

QList<int> TrayItem::pixmapSides(const QString& currentDesktop, double devicePixelRatio)
{
    const QStringList desktops = currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (desktops.contains(QLatin1String("XFCE"), Qt::CaseInsensitive)) {
        // xfce4-panel 4.18 takes the largest picture and shrinks it into its tray's slot (22 px
        // at most by default, twice that under GDK_SCALE=2): a 44 px one blurred the outline
        // over two rows at scale 1. So the largest is the slot at the scale we run at.
        return devicePixelRatio >= 1.5 ? QList<int>{16, 22, 44} : QList<int>{16, 22};
    }
    if (isWlrootsSession(currentDesktop)) {
        // waybar 0.9 takes the largest picture too and scales it to its icon size (16 px,
        // times the output's scale): from 44 px that left an outline soft over two rows.
        return devicePixelRatio >= 1.5 ? QList<int>{16, 32} : QList<int>{16};
    }
    return {16, 22, 24, 32, 44};
}

bool TrayItem::namesSymbolicIcon(const QString& currentDesktop, double devicePixelRatio)
{
    const QStringList desktops = currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return desktops.contains(QLatin1String("KDE"), Qt::CaseInsensitive) && devicePixelRatio >= 1.5;
}

} // namespace voltari

#include "TrayItem.moc"
