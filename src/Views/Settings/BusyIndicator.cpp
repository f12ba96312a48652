/*
 * Spins a three-quarter arc: showing the widget starts a timer, each tick advances the angle and
 * asks for a repaint that draws from it, and hiding the widget stops the timer.
 */
#include "Views/Settings/BusyIndicator.h"

#include "Desktop/TextStyles.h"

#include <QPainter>
#include <QTimerEvent>

namespace voltari {

namespace {

constexpr int kSize = 16;           // points, a small control
constexpr int kFrameMilliseconds = 50;
constexpr int kStepDegrees = 30;    // one turn in 0.6 s

} // namespace

BusyIndicator::BusyIndicator(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(kSize, kSize);
}

QSize BusyIndicator::sizeHint() const
{
    return {kSize, kSize};
}

void BusyIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer.start(kFrameMilliseconds, this);
}

void BusyIndicator::hideEvent(QHideEvent* event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

void BusyIndicator::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // Wraps at a full turn: 330 + 30 gives 0, so the angle stays between 0 and 330.
    m_angle = (m_angle + kStepDegrees) % 360;
    update();
}

void BusyIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(secondaryTextColor(palette()), 2.0, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    // The 2-point pen reaches 1 point beyond the ring, so the inset keeps the stroke inside the
    // widget.
    const QRectF ring = QRectF(rect()).adjusted(2, 2, -2, -2);
    // Qt's angles are in sixteenths of a degree, counter-clockwise; the arc turns clockwise.
    painter.drawArc(ring, -m_angle * 16, 270 * 16);
}

} // namespace voltari
