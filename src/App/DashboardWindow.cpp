// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/DashboardWindow.h"

#include "App/PopupPlacement.h"
#include "App/WindowActivation.h"
#include "ViewModels/BatteryMonitor.h"
#include "ViewModels/Localization.h"
#include "Views/Dashboard/DashboardView.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QRegion>
#include <QScreen>
#include <QSurfaceFormat>
#include <QVBoxLayout>

#include <functional>

namespace voltari {

namespace {

PopupKind currentPopupKind()
{
    return popupKind(QGuiApplication::platformName(), qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                     qEnvironmentVariable("WAYLAND_DISPLAY"));
}

Qt::WindowFlags flagsFor(DashboardWindow::Role role)
{
    if (role == DashboardWindow::Role::popup) {
        switch (currentPopupKind()) {
        case PopupKind::grabbing:
            // Unmanaged, so it opens where it is put and has no taskbar entry; its pointer grab
            // closes it on a click anywhere else, panel and desktop included.
            return Qt::Popup | Qt::FramelessWindowHint;
        case PopupKind::focused:
            // On X11 a utility window: mutter and kwin leave one where it asks to be (mutter runs
            // no placement for the type, kwin honours the asked position); kwin would list it in
            // the taskbar but for the states showAt sets.
        case PopupKind::tool:
            // A Wayland compositor wants a parent surface for a popup, which a tray item has not.
            return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
        }
    }
    // Titled, closable and miniaturizable, not resizable.
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
}

QScreen* screenFor(const QPoint& point)
{
    QScreen* screen = QGuiApplication::screenAt(point);
    return screen ? screen : QGuiApplication::primaryScreen();
}

} // namespace

// An edge over the popup's outermost pixels, so that it stands apart from a panel or window of
// its own colour, drawn above the dashboard and passing every click to it.
class PopupEdge : public QWidget {
public:
    explicit PopupEdge(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// Over the whole desktop, top bar or panel included, around the popup: transparent, unmanaged and
// never focused. XWayland stacks an unmanaged window above the shell's bars, and hands it the
// clicks there and on the desktop that neither grab nor focus would tell the popup about; a
// press on it is a click outside the popup, and is not passed on (as the shell's own menus
// swallow the click that closes them). A plain window, not a widget: Qt's accessibility tree
// lists top-level widgets, and a screen reader would find an empty filler beside the popup.
class OutsideClickCatcher : public QRasterWindow {
public:
    explicit OutsideClickCatcher(std::function<void()> pressed) : m_pressed(std::move(pressed))
    {
        setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint |
                 Qt::WindowDoesNotAcceptFocus);
        QSurfaceFormat format = this->format();
        format.setAlphaBufferSize(8);  // a visual with alpha: clear, not black
        setFormat(format);
        // A title of its own: "Voltari" names the popup alone, for whoever looks windows up by
        // name, and an untitled window would take the application's name.
        setTitle(QStringLiteral("voltari-outside-popup"));
    }

    // Covers `desktop` but for `hole` (the popup), both in global coordinates.
    void cover(const QRect& desktop, const QRect& hole)
    {
        setGeometry(desktop);
        setMask(QRegion(QRect(QPoint(0, 0), desktop.size())).subtracted(QRegion(hole.translated(-desktop.topLeft()))));
        show();
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        m_pressed();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(QPoint(0, 0), size()), Qt::transparent);
    }

private:
    std::function<void()> m_pressed;
};

DashboardWindow::DashboardWindow(Role role, BatteryMonitor& monitor, DashboardView* dashboard, QWidget* parent)
    : QWidget(parent, flagsFor(role))
    , m_role(role)
    , m_monitor(monitor)
    , m_dashboard(dashboard)
    , m_kind(role == Role::popup ? currentPopupKind() : PopupKind::tool)
{
    //: Title of the window --preview-window opens.
    setWindowTitle(role == Role::preview ? localizedText("Voltari Preview") : QStringLiteral("Voltari"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_dashboard);
    if (role == Role::popup) {
        layout->setSizeConstraint(QLayout::SetFixedSize);  // the dashboard's own size
    } else {
        setFixedSize(kWindowSize);
    }
    connect(m_dashboard, &DashboardView::settingsRequested, this, &DashboardWindow::settingsRequested);
    if (role == Role::popup) {
        m_edge = new PopupEdge(this);
    }
}

DashboardWindow::~DashboardWindow() = default;

void DashboardWindow::showAt(const QRect& anchor, const std::optional<QString>& activationToken)
{
    const QRect item = anchor.isNull() ? QRect(QCursor::pos(), QSize(1, 1)) : anchor;
    QScreen* screen = screenFor(item.center());
    setScreen(screen);
    adjustSize();
    move(popupPosition(size(), item, screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size())));
    // Where the popup hears of no click outside it: GNOME and Plasma through XWayland (a
    // focused popup), and sway (where XWayland sees no click on a Wayland surface, the bar's
    // and the desktop's, so the grab alone misses them). All outputs: XWayland's root spans
    // the whole layout.
    if (m_kind == PopupKind::focused || m_coversScreen) {
        if (!m_catcher) {
            m_catcher = std::make_unique<OutsideClickCatcher>([this] { close(); });
        }
        m_catcher->cover(screen ? screen->virtualGeometry() : geometry(), geometry());
    }
    if (m_kind == PopupKind::focused && !isVisible()) {
        skipTaskbarAndPager(*this);
    }
    showActivated(*this, activationToken);
}

void DashboardWindow::present()
{
    if (!m_placed) {
        moveToScreenCentre(*this, QGuiApplication::primaryScreen());
        m_placed = true;
    }
    if (isMinimized()) {
        showNormal();
    } else {
        show();
    }
    raise();
    activateWindow();
}

void moveToScreenCentre(QWidget& window, QScreen* screen)
{
    if (!screen && !(screen = QGuiApplication::primaryScreen())) {
        return;
    }
    QRect frame(QPoint(0, 0), window.size());
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

void DashboardWindow::showEvent(QShowEvent* event)
{
    // Before the first paint, so the window opens with this moment's numbers.
    if (m_role != Role::preview) {
        m_monitor.refreshNow();
    }
    QWidget::showEvent(event);
}

bool DashboardWindow::event(QEvent* event)
{
    if (m_role == Role::popup) {
        if (event->type() == QEvent::WindowDeactivate) {
            close();
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QWidget::event(event);
}

void DashboardWindow::hideEvent(QHideEvent* event)
{
    if (m_catcher) {
        m_catcher->hide();
    }
    QWidget::hideEvent(event);
}

void DashboardWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_edge) {
        m_edge->setGeometry(rect());
        m_edge->raise();
    }
}

void DashboardWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted()) {
        emit closed();
    }
}

} // namespace voltari
