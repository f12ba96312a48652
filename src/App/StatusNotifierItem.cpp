// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/StatusNotifierItem.h"

#include "App/DBusMenu.h"

#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QtEndian>

namespace voltari {

// Puts a tray item on D-Bus: the item holds the content, and its adaptor presents it to hosts as
// properties, signals and methods. The adaptor's getters read the item's fields directly, so
// nothing is cached. setContent replaces the stored content first and then emits the change
// signals, which makes a host that reads back see the new values. Calls from the host travel the
// other way, from adaptor slots to the item's own signals. The stream operators define the wire
// layout of icons and tooltips, and the constructor registers them before exportOn can make the
// object reachable.
StatusNotifierPixmap StatusNotifierPixmap::fromImage(const QImage& image)
{
    // Hosts read straight (not premultiplied) alpha.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    StatusNotifierPixmap pixmap;
    pixmap.width = argb.width();
    pixmap.height = argb.height();
    // Four bytes per pixel without row padding, so a 3x2 image takes 24 bytes. Widening the width
    // first keeps the product from overflowing int. A null image gives 0x0 and an empty array, and
    // the loops below do not run.
    pixmap.argbBigEndian.resize(qsizetype(argb.width()) * argb.height() * 4);
    auto* out = reinterpret_cast<uchar*>(pixmap.argbBigEndian.data());
    for (int y = 0; y < argb.height(); ++y) {
        // Each row is looked up by its own address, so the copy does not depend on how the image
        // spaces its rows in memory.
        const auto* line = reinterpret_cast<const quint32*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // A pixel is one native integer, 0xAARRGGBB. Half-transparent red, 0x80FF0000, is
            // written as the bytes 80 FF 00 00 whatever the machine's byte order.
            qToBigEndian<quint32>(line[x], out);
            out += 4;
        }
    }
    return pixmap;
}

// Writes the D-Bus structure (iiay). Field order is the wire format: it has to agree with the
// reader below and with the a(iiay) in the adaptor's introspection text.
QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierPixmap& pixmap)
{
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.argbBigEndian;
    argument.endStructure();
    return argument;
}

// Reads the fields in the order the writer put them; a changed order in one of the two breaks the
// type.
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierPixmap& pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.argbBigEndian;
    argument.endStructure();
    return argument;
}

// Writes (sa(iiay)ss), the signature declared for ToolTip. The pixmap list in the middle goes out
// element by element through the pixmap operator above.
QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierToolTip& toolTip)
{
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.pixmaps << toolTip.title << toolTip.description;
    argument.endStructure();
    return argument;
}

// Mirror of the writer above. Both must change together, along with the declared signature.
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierToolTip& toolTip)
{
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.pixmaps >> toolTip.title >> toolTip.description;
    argument.endStructure();
    return argument;
}

void registerStatusNotifierTypes()
{
    // The initialiser of a function-local static runs once, even with several threads calling, so
    // each item's constructor can call this without registering again.
    static const bool registered = [] {
        // By name too: a string-based bus connection to a slot taking a QDBusVariant fails
        // until something has registered the type's name.
        qRegisterMetaType<QDBusVariant>();
        // The list and the tooltip need registrations of their own beside the single pixmap,
        // because they are the types the properties return.
        qDBusRegisterMetaType<StatusNotifierPixmap>();
        qDBusRegisterMetaType<StatusNotifierPixmaps>();
        qDBusRegisterMetaType<StatusNotifierToolTip>();
        registerDBusMenuTypes();
        return true;
    }();
    Q_UNUSED(registered);
}

// The interface as hosts read it: the properties and signals of the protocol as KDE, GNOME's
// AppIndicator host and XFCE declare them, and Ayatana's label extension. WindowId is an
// int there although the protocol text says uint32.
class StatusNotifierItemAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_CLASSINFO("D-Bus Introspection",
        "<interface name=\"org.kde.StatusNotifierItem\">"
        "<property name=\"Category\" type=\"s\" access=\"read\"/>"
        "<property name=\"Id\" type=\"s\" access=\"read\"/>"
        "<property name=\"Title\" type=\"s\" access=\"read\"/>"
        "<property name=\"Status\" type=\"s\" access=\"read\"/>"
        "<property name=\"WindowId\" type=\"i\" access=\"read\"/>"
        "<property name=\"IconThemePath\" type=\"s\" access=\"read\"/>"
        "<property name=\"Menu\" type=\"o\" access=\"read\"/>"
        "<property name=\"ItemIsMenu\" type=\"b\" access=\"read\"/>"
        "<property name=\"IconName\" type=\"s\" access=\"read\"/>"
        "<property name=\"IconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
        "<property name=\"IconAccessibleDesc\" type=\"s\" access=\"read\"/>"
        "<property name=\"OverlayIconName\" type=\"s\" access=\"read\"/>"
        "<property name=\"OverlayIconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
        "<property name=\"AttentionIconName\" type=\"s\" access=\"read\"/>"
        "<property name=\"AttentionIconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
        "<property name=\"AttentionMovieName\" type=\"s\" access=\"read\"/>"
        "<property name=\"ToolTip\" type=\"(sa(iiay)ss)\" access=\"read\"/>"
        "<property name=\"XAyatanaLabel\" type=\"s\" access=\"read\"/>"
        "<property name=\"XAyatanaLabelGuide\" type=\"s\" access=\"read\"/>"
        "<property name=\"XAyatanaOrderingIndex\" type=\"u\" access=\"read\"/>"
        "<method name=\"ContextMenu\"><arg name=\"x\" type=\"i\" direction=\"in\"/><arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
        "<method name=\"Activate\"><arg name=\"x\" type=\"i\" direction=\"in\"/><arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
        "<method name=\"SecondaryActivate\"><arg name=\"x\" type=\"i\" direction=\"in\"/><arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
        "<method name=\"Scroll\"><arg name=\"delta\" type=\"i\" direction=\"in\"/><arg name=\"orientation\" type=\"s\" direction=\"in\"/></method>"
        "<method name=\"ProvideXdgActivationToken\"><arg name=\"token\" type=\"s\" direction=\"in\"/></method>"
        "<method name=\"XAyatanaSecondaryActivate\"><arg name=\"timestamp\" type=\"u\" direction=\"in\"/></method>"
        "<signal name=\"NewTitle\"/>"
        "<signal name=\"NewIcon\"/>"
        "<signal name=\"NewAttentionIcon\"/>"
        "<signal name=\"NewOverlayIcon\"/>"
        "<signal name=\"NewMenu\"/>"
        "<signal name=\"NewToolTip\"/>"
        "<signal name=\"NewIconThemePath\"><arg name=\"icon_theme_path\" type=\"s\"/></signal>"
        "<signal name=\"NewStatus\"><arg name=\"status\" type=\"s\"/></signal>"
        "<signal name=\"XAyatanaNewLabel\"><arg name=\"label\" type=\"s\"/><arg name=\"guide\" type=\"s\"/></signal>"
        "</interface>")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ iconThemePath)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(voltari::StatusNotifierPixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString IconAccessibleDesc READ iconAccessibleDesc)
    Q_PROPERTY(QString OverlayIconName READ emptyString)
    Q_PROPERTY(voltari::StatusNotifierPixmaps OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ emptyString)
    Q_PROPERTY(voltari::StatusNotifierPixmaps AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ emptyString)
    Q_PROPERTY(voltari::StatusNotifierToolTip ToolTip READ toolTip)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ labelGuide)
    Q_PROPERTY(uint XAyatanaOrderingIndex READ orderingIndex)

public:
    // Being a child of the item is what lets ExportAdaptors find the adaptor, and it also gives
    // the item ownership of it.
    explicit StatusNotifierItemAdaptor(StatusNotifierItem* item) : QDBusAbstractAdaptor(item), m_item(item) {}

    // The getters below reach the item's private members as a friend class and return their
    // current values at the time of the host's read.
    QString category() const { return m_item->m_category; }
    QString id() const { return m_item->m_id; }
    QString title() const { return m_item->m_content.title; }
    QString status() const { return m_item->m_content.status; }
    int windowId() const { return 0; }
    // Shared by the overlay icon, attention icon and attention movie names: the item offers none
    // of them, but the properties still answer.
    QString emptyString() const { return {}; }
    // Wrapped so that the value travels as an object path (type o), as the introspection text
    // declares, and not as a plain string.
    QDBusObjectPath menu() const { return QDBusObjectPath(m_item->m_menuPath); }
    // Explicitly false: XFCE takes a missing value as true and would open the menu on a
    // primary click instead of activating.
    bool itemIsMenu() const { return false; }
    QString iconThemePath() const { return m_item->m_content.iconThemePath; }
    QString iconName() const { return m_item->m_content.iconName; }
    StatusNotifierPixmaps iconPixmap() const { return m_item->m_content.pixmaps; }
    QString iconAccessibleDesc() const { return m_item->m_content.iconAccessibleDescription; }
    // Serves both the overlay and the attention pixmaps, as an empty list of the declared type.
    StatusNotifierPixmaps noPixmaps() const { return {}; }
    StatusNotifierToolTip toolTip() const { return m_item->m_content.toolTip; }
    QString label() const { return m_item->m_content.label; }
    QString labelGuide() const { return m_item->m_content.labelGuide; }
    uint orderingIndex() const { return 0; }

public slots:
    // Only passes the click on; what to show is decided by whoever is connected to the item's
    // signal.
    void Activate(int x, int y) { emit m_item->activateRequested(x, y); }
    void ContextMenu(int x, int y) { emit m_item->contextMenuRequested(x, y); }
    // The middle button and scrolling mean nothing for a power monitor.
    void SecondaryActivate(int, int) {}
    // An empty slot still gives the host a normal reply. Without it, a call to this declared
    // method would come back as an unknown-method error.
    void Scroll(int, const QString&) {}
    void XAyatanaSecondaryActivate(uint) {}
    // Plasma and GNOME send a token before Activate on Wayland: the window that answers the
    // click shows with it.
    void ProvideXdgActivationToken(const QString& token) { emit m_item->activationTokenProvided(token); }

signals:
    // Emitting a signal on the adaptor sends it over the bus once the item is exported. Those
    // without arguments only tell the host to read the matching property again.
    void NewTitle();
    void NewIcon();
    // Declared to match the introspection text. Overlay, attention and menu values stay the same
    // for the item's lifetime, so setContent has nothing to announce for them.
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewMenu();
    void NewToolTip();
    // This signal and the next two carry the new value, so setContent must pass what the getters
    // now return.
    void NewIconThemePath(const QString& path);
    void NewStatus(const QString& status);
    void XAyatanaNewLabel(const QString& label, const QString& guide);

private:
    // Not owned: this is the parent, which deletes the adaptor.
    StatusNotifierItem* m_item;
};

// m_adaptor is declared before the strings, so the adaptor is constructed while m_id, m_category,
// m_menuPath and m_content do not exist yet. Its constructor may store the item pointer but must
// not read through it.
StatusNotifierItem::StatusNotifierItem(QString id, QString category, QString menuPath, QObject* parent)
    : QObject(parent),
      m_adaptor(new StatusNotifierItemAdaptor(this)),
      m_id(std::move(id)),
      m_category(std::move(category)),
      m_menuPath(std::move(menuPath))
{
    registerStatusNotifierTypes();
}

StatusNotifierItem::~StatusNotifierItem()
{
    // Leaves the bus while the fields behind the getters still exist.
    unexport();
}

bool StatusNotifierItem::exportOn(QDBusConnection bus)
{
    // Drops the previous registration first, so the item is on one connection at most and
    // exporting again on the same one does not collide with itself. If the new registration then
    // fails, the item ends up exported nowhere.
    unexport();
    // ExportAdaptors publishes the adaptor's interface only; the item's own signals stay inside
    // the process.
    if (!bus.registerObject(QString::fromLatin1(kObjectPath), this, QDBusConnection::ExportAdaptors)) {
        return false;
    }
    // Kept only after success: a set m_bus means this item holds the path, and unexport relies on
    // that to leave another object's registration alone.
    m_bus = std::move(bus);
    return true;
}

// Does nothing when the item is not exported, so repeated calls and the destructor need no check.
void StatusNotifierItem::unexport()
{
    if (m_bus) {
        m_bus->unregisterObject(QString::fromLatin1(kObjectPath));
        m_bus.reset();
    }
}

void StatusNotifierItem::setContent(StatusNotifierContent content)
{
    // The new content is in place before the first signal, and the old one is kept for comparison.
    // If only the label changes, from "12 W" to "13 W", only XAyatanaNewLabel goes out; equal
    // content sends nothing.
    const StatusNotifierContent old = std::exchange(m_content, std::move(content));
    if (old.title != m_content.title) {
        emit m_adaptor->NewTitle();
    }
    // The path first: a host looks the name up in it when NewIcon arrives.
    if (old.iconThemePath != m_content.iconThemePath) {
        emit m_adaptor->NewIconThemePath(m_content.iconThemePath);
    }
    // One signal covers all three fields, so changing them together announces the icon once.
    // Pixmaps are compared by size and bytes, so a redrawn but identical icon stays quiet.
    if (old.pixmaps != m_content.pixmaps || old.iconName != m_content.iconName
        || old.iconAccessibleDescription != m_content.iconAccessibleDescription) {
        emit m_adaptor->NewIcon();
    }
    if (old.toolTip != m_content.toolTip) {
        emit m_adaptor->NewToolTip();
    }
    if (old.status != m_content.status) {
        emit m_adaptor->NewStatus(m_content.status);
    }
    // The signal carries label and guide as a pair, so a change in either sends both.
    if (old.label != m_content.label || old.labelGuide != m_content.labelGuide) {
        emit m_adaptor->XAyatanaNewLabel(m_content.label, m_content.labelGuide);
    }
}

} // namespace voltari

#include "StatusNotifierItem.moc"
