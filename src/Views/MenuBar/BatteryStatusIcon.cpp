#include "Views/MenuBar/BatteryStatusIcon.h"

#include "Views/MenuBar/MenuBarBatteryImage.h"

#include <QPainter>

#include <cmath>

namespace voltari {

BatteryStatusIcon::BatteryStatusIcon(const BatterySnapshot& snapshot, double width, QWidget* parent)
    : QWidget(parent)
    , m_snapshot(snapshot)
    , m_width(width)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Not spoken: the enclosing label or header carries the text.
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
}

void BatteryStatusIcon::setSnapshot(const BatterySnapshot& snapshot)
{
    if (snapshot == m_snapshot) {
        return;
    }
    m_snapshot = snapshot;
    update();
}

QSizeF BatteryStatusIcon::iconSize() const
{
    return {m_width, m_width * MenuBarBatteryImage::kHeight / MenuBarBatteryImage::kWidth};
}

QSize BatteryStatusIcon::sizeHint() const
{
    const QSizeF size = iconSize();
    return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

QSize BatteryStatusIcon::minimumSizeHint() const
{
    return sizeHint();
}

void BatteryStatusIcon::paintEvent(QPaintEvent* /*event*/)
{
    // Fit the glyph's aspect into the widget, centred.
    const QSizeF size = iconSize().scaled(QSizeF(rect().size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0), size);
    QPainter painter(this);
    MenuBarBatteryImage::make(m_snapshot).draw(painter, target, palette().color(foregroundRole()));
}

} // namespace voltari
