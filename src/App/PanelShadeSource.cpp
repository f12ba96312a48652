// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/PanelShadeSource.h"

#include "App/AsyncDBusCall.h"
#include "Desktop/DesktopColors.h"
#include "Desktop/GtkTheme.h"
#include "Desktop/WaybarStyle.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QDBusPendingReply>
#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QStandardPaths>

namespace voltari {

namespace {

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
const QString kXsettingsChannel = QStringLiteral("xsettings");
const QString kXsettingsThemeName = QStringLiteral("/Net/ThemeName");
// The first panel, which holds the status tray in XFCE's default layout.
const QString kXfcePanelBackgroundStyle = QStringLiteral("/panels/panel-1/background-style");
const QString kXfcePanelBackgroundRgba = QStringLiteral("/panels/panel-1/background-rgba");

// xfconf's colour: an array of four doubles from 0 to 1 (red, green, blue, alpha).
std::optional<QColor> xfconfColor(const QVariant& value)
{
    QList<double> parts;
    if (value.canConvert<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        argument.beginArray();
        while (!argument.atEnd()) {
            QDBusVariant part;
            argument >> part;
            parts.append(part.variant().toDouble());
        }
        argument.endArray();
    } else {
        for (const QVariant& part : value.toList()) {
            parts.append(part.toDouble());
        }
    }
    if (parts.size() < 3) {
        return std::nullopt;
    }
    for (double& part : parts) {
        part = std::clamp(part, 0.0, 1.0);
    }
    return QColor::fromRgbF(float(parts[0]), float(parts[1]), float(parts[2]));
}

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

} // namespace

PanelShadeSource::PanelShadeSource(QDBusConnection bus, QObject* parent)
    : QObject(parent),
      m_bus(std::move(bus)),
      m_environment{qEnvironmentVariable("XDG_CURRENT_DESKTOP"), std::nullopt, qEnvironmentVariable("GTK_THEME"),
                    std::nullopt, std::nullopt}
{
    // The panel's shade may follow the palette the platform theme hands out.
    qApp->installEventFilter(this);
}

PanelShadeSource::~PanelShadeSource()
{
    stop();
}

bool PanelShadeSource::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && m_isStarted) {
        emit changed();
    }
    return QObject::eventFilter(watched, event);
}

void PanelShadeSource::start()
{
    if (m_isStarted) {
        return;
    }
    m_isStarted = true;
    // QtDBus refuses a slot whose argument types it has not met yet (false, and no signal ever).
    qRegisterMetaType<QDBusVariant>();
    m_bus.connect(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    m_isXfce = m_environment.currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)
                   .contains(QLatin1String("XFCE"), Qt::CaseInsensitive);
    if (!m_isXfce) {
        resolveGtkThemes();  // XFCE's waits for the panel's dark mode
    }
    if (m_isXfce) {
        // From any sender: xfconfd is started on demand and a fresh session may start it twice
        // (one instance exits), and a match on its name missed changes there. A forged signal
        // could only recolour the glyph.
        m_bus.connect(QString(), kXfconfPath, kXfconfInterface, QStringLiteral("PropertyChanged"), this,
                      SLOT(onXfconfPropertyChanged(QString, QString, QDBusVariant)));
        readXfcePanelDarkMode();
        readXfconf(kXsettingsChannel, kXsettingsThemeName);
        readXfconf(kXfcePanelChannel, kXfcePanelBackgroundStyle);
        readXfconf(kXfcePanelChannel, kXfcePanelBackgroundRgba);
    }
    readColorScheme();
    if (isPlasmaSession(m_environment.currentDesktop)) {
        m_plasmaColors = std::make_unique<PlasmaColorWatcher>(
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
            QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation));
        connect(m_plasmaColors.get(), &PlasmaColorWatcher::changed, this, &PanelShadeSource::changed);
        m_plasmaColors->start();
    }
    if (isWlrootsSession(m_environment.currentDesktop)) {
        // The tray's colour is the bar's business there: waybar's stylesheet says it (its stock
        // one paints the tray #2980B9, where white has 4.3:1), swaybar's is its bar's.
        const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        m_waybarStyle = std::make_unique<WaybarStyleWatcher>(configHome, QDir::homePath(), QStringList{QStringLiteral("/etc/xdg")});
        connect(m_waybarStyle.get(), &WaybarStyleWatcher::changed, this, &PanelShadeSource::changed);
        m_waybarStyle->start();
        m_trayHostWatcher = new QDBusServiceWatcher(QStringLiteral("org.kde.StatusNotifierWatcher"), m_bus,
                                                    QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(m_trayHostWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &PanelShadeSource::readTrayHostPid);
        readTrayHostPid();
    }
}

void PanelShadeSource::readTrayHostPid()
{
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                      QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("GetConnectionUnixProcessID"));
    ask << QStringLiteral("org.kde.StatusNotifierWatcher");
    callAsync(m_bus, ask, this, [this](const QDBusPendingCall& call) {
        const QDBusPendingReply<uint> reply = call;
        if (m_waybarStyle) {
            m_waybarStyle->setTrayHostPid(reply.isError() ? std::nullopt : std::optional<qint64>(reply.value()));
        }
    });
}

void PanelShadeSource::stop()
{
    if (!m_isStarted) {
        return;
    }
    m_isStarted = false;
    m_plasmaColors.reset();
    m_waybarStyle.reset();
    delete std::exchange(m_trayHostWatcher, nullptr);
    m_bus.disconnect(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"), this,
                     SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    m_bus.disconnect(QString(), kXfconfPath, kXfconfInterface, QStringLiteral("PropertyChanged"), this,
                     SLOT(onXfconfPropertyChanged(QString, QString, QDBusVariant)));
}

PanelShadeInputs PanelShadeSource::inputs() const
{
    PanelShadeInputs inputs = m_environment;
    inputs.colorScheme = m_colorScheme;
    inputs.windowLightness = QGuiApplication::palette().color(QPalette::Window).lightness();
    inputs.xfcePanelDarkMode = m_xfcePanelDarkMode;
    if (m_xfcePanelBackgroundStyle == 1) {
        inputs.xfcePanelBackground = m_xfcePanelBackgroundColor;
    }
    inputs.xfcePanelThemeIsDark = m_xfcePanelThemeIsDark;
    inputs.gtkWindowThemeIsDark = m_gtkWindowThemeIsDark;
    if (m_plasmaColors && m_plasmaColors->colors()) {
        inputs.plasmaPanelText = m_plasmaColors->colors()->panelText;
        inputs.plasmaPanelBackground = m_plasmaColors->colors()->panelBackground;
    }
    if (m_waybarStyle) {
        inputs.barBackground = m_waybarStyle->trayBackground();
    }
    return inputs;
}

void PanelShadeSource::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    if (group == kAppearanceNamespace && key == kColorSchemeKey) {
        m_colorScheme = value.variant().toUInt();
        emit changed();
    }
}

void PanelShadeSource::onXfconfPropertyChanged(const QString& channel, const QString& property,
                                               const QDBusVariant& value)
{
    if (channel == kXfcePanelChannel && property == kXfcePanelDarkMode) {
        m_xfcePanelDarkMode = value.variant().toBool();
        resolveGtkThemes();
        emit changed();
        return;
    }
    takeXfconfValue(channel, property, value.variant());
}

void PanelShadeSource::readXfconf(const QString& channel, const QString& property)
{
    QDBusMessage read = QDBusMessage::createMethodCall(kXfconfService, kXfconfPath, kXfconfInterface,
                                                       QStringLiteral("GetProperty"));
    read << channel << property;
    callAsync(m_bus, read, this, [this, channel, property](const QDBusPendingCall& call) {
        if (const QVariant value = replyValue(call); value.isValid() && m_isStarted) {
            takeXfconfValue(channel, property, value);
        }
    });
}

void PanelShadeSource::takeXfconfValue(const QString& channel, const QString& property, const QVariant& value)
{
    if (channel == kXsettingsChannel && property == kXsettingsThemeName) {
        m_xsettingsThemeName = value.toString();
        resolveGtkThemes();
    } else if (channel == kXfcePanelChannel && property == kXfcePanelBackgroundStyle) {
        m_xfcePanelBackgroundStyle = value.toInt();
        emit changed();
    } else if (channel == kXfcePanelChannel && property == kXfcePanelBackgroundRgba) {
        m_xfcePanelBackgroundColor = xfconfColor(value);
        emit changed();
    }
}

void PanelShadeSource::resolveGtkThemes()
{
    if (m_resolvingTheme) {
        m_resolveAgain = true;
        return;
    }
    m_resolvingTheme = true;
    // GTK_THEME overrides the settings for every GTK program of the session, the panel's too;
    // without an xsettings daemon GTK's default theme is Adwaita.
    const std::optional<GtkThemeRequest> forced = gtkThemeFromEnvironment(m_environment.gtkTheme);
    const std::optional<QString> themeName = m_xsettingsThemeName;
    const bool prefersDark = m_xfcePanelDarkMode == true;
    using Themes = std::pair<LoadedGtkTheme, LoadedGtkTheme>;  // the panel's, the windows'
    auto promise = std::make_shared<QPromise<Themes>>();
    auto* answer = new QFutureWatcher<Themes>(this);
    connect(answer, &QFutureWatcher<Themes>::finished, this, [this, answer] {
        answer->deleteLater();
        m_resolvingTheme = false;
        const auto [panel, windows] = answer->future().result();
        const std::optional<bool> panelIsDark = m_isXfce ? std::optional<bool>(panel.isDark) : std::nullopt;
        if (m_xfcePanelThemeIsDark != panelIsDark || m_gtkWindowThemeIsDark != windows.isDark) {
            m_xfcePanelThemeIsDark = panelIsDark;
            m_gtkWindowThemeIsDark = windows.isDark;
            if (m_isStarted) {
                emit changed();
            }
        }
        if (std::exchange(m_resolveAgain, false)) {
            resolveGtkThemes();
        }
    });
    answer->setFuture(promise->future());
    QThreadPool::globalInstance()->start([promise, forced, themeName, prefersDark, dirs = gtkThemeDirs()] {
        promise->start();
        // Without an xsettings daemon GTK reads its settings file, else takes its default, Adwaita.
        const GtkSettingsFile file = readGtkSettingsFiles();
        const QString name = themeName.value_or(file.themeName.value_or(QStringLiteral("Adwaita")));
        const GtkThemeRequest panel = forced.value_or(GtkThemeRequest{name, prefersDark});
        const GtkThemeRequest windows = forced.value_or(GtkThemeRequest{name, file.prefersDark.value_or(false)});
        promise->addResult(Themes{loadedGtkTheme(panel, dirs), loadedGtkTheme(windows, dirs)});
        promise->finish();
    });
}

void PanelShadeSource::readColorScheme()
{
    if (!m_bus.isConnected()) {
        return;
    }
    QDBusMessage read = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings,
                                                       QStringLiteral("Read"));
    read << kAppearanceNamespace << kColorSchemeKey;
    // Only a portal that runs answers: starting one takes seconds and is the desktop's call. So
    // no name-owner query waits on the UI thread; an absent portal is an error reply at once.
    read.setAutoStartService(false);
    callAsync(m_bus, read, this, [this](const QDBusPendingCall& call) {
        if (const QVariant value = replyValue(call); value.isValid() && m_isStarted) {
            m_colorScheme = value.toUInt();
            emit changed();
        }
    });
}

void PanelShadeSource::readXfcePanelDarkMode()
{
    // xfconfd starts on demand, so the call goes out whether or not it runs yet.
    QDBusMessage read = QDBusMessage::createMethodCall(kXfconfService, kXfconfPath, kXfconfInterface,
                                                       QStringLiteral("GetProperty"));
    read << kXfcePanelChannel << kXfcePanelDarkMode;
    callAsync(m_bus, read, this, [this](const QDBusPendingCall& call) {
        if (!m_isStarted) {
            return;
        }
        if (const QVariant value = replyValue(call); value.isValid()) {
            m_xfcePanelDarkMode = value.toBool();
            emit changed();
        }
        // Answered or not, the theme can be resolved now: no dark mode is the light variant.
        resolveGtkThemes();
    });
}

} // namespace voltari
