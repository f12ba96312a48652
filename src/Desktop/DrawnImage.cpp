#include "Desktop/DrawnImage.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPalette>
#include <QtMath>

#include <cmath>

namespace voltari {

DrawingContext::DrawingContext(QPainter& painter)
    : m_painter(painter)
{
}

void DrawingContext::saveState()
{
    m_painter.save();
}

void DrawingContext::restoreState()
{
    m_painter.restore();
}

void DrawingContext::translate(double dx, double dy)
{
    m_painter.translate(dx, dy);
}

void DrawingContext::rotate(double radians)
{
    // The design space has y up, so QPainter's clockwise-in-y-down rotation is counter-clockwise
    // on screen here.
    m_painter.rotate(qRadiansToDegrees(radians));
}

void DrawingContext::drawImage(const SymbolImage& image, const QRectF& rect, Compositing compositing, double opacity)
{
    m_painter.save();
    m_painter.setCompositionMode(compositing == Compositing::destinationOut ? QPainter::CompositionMode_DestinationOut
                                                                            : QPainter::CompositionMode_SourceOver);
    m_painter.setOpacity(opacity);
    // Flip back to y down inside the rectangle so that the picture stands upright.
    m_painter.translate(rect.left(), rect.top() + rect.height());
    m_painter.scale(1.0, -1.0);
    image.draw(m_painter, QRectF(0, 0, rect.width(), rect.height()), Qt::black);
    m_painter.restore();
}

DrawnImage::DrawnImage(QSizeF size, Handler handler, bool isTemplate)
    : m_size(size)
    , m_handler(std::move(handler))
    , m_isTemplate(isTemplate)
{
}

QImage DrawnImage::render(const QSizeF& targetSize, qreal devicePixelRatio, const QColor& tint) const
{
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(targetSize.width() * devicePixelRatio - 1e-6))),
                       std::max(1, static_cast<int>(std::ceil(targetSize.height() * devicePixelRatio - 1e-6))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    if (m_size.isEmpty() || targetSize.isEmpty() || !m_handler) {
        return image;
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(targetSize.width() / m_size.width(), targetSize.height() / m_size.height());
    painter.translate(0, m_size.height());
    painter.scale(1.0, -1.0);
    {
        DrawingContext context(painter);
        painter.save();
        m_handler(context);
        painter.restore();
    }
    if (m_isTemplate) {
        painter.resetTransform();
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(QPointF(0, 0), targetSize), tint);
    }
    painter.end();
    return image;
}

void DrawnImage::draw(QPainter& painter, const QRectF& target, const QColor& tint) const
{
    // Pixels per point where the image lands: the device's ratio times any scaling the painter
    // applies (a rotation does not change the length of a row).
    const QTransform transform = painter.deviceTransform();
    qreal ratio = std::hypot(transform.m11(), transform.m12());
    if (!(ratio > 0)) {
        ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    }
    painter.drawImage(target, render(target.size(), ratio, tint));
}

QColor templateTint(const QPalette& palette)
{
    return palette.color(QPalette::WindowText);
}

} // namespace voltari
