// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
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
    // Flip back to y down inside the rectangle so that the picture stands upright.
    m_painter.translate(rect.left(), rect.top() + rect.height());
    m_painter.scale(1.0, -1.0);
    const QRectF upright(0, 0, rect.width(), rect.height());
    if (opacity >= 1.0) {
        image.draw(m_painter, upright, Qt::black);
    } else if (opacity > 0.0 && m_painter.device() != nullptr) {
        // A symbol's parts overlap, so at partial opacity they are painted whole into a layer
        // in device pixels first and the layer is laid on once.
        const QTransform toDevice = m_painter.deviceTransform();
        const QRect area = toDevice.mapRect(upright).toAlignedRect();
        if (!area.isEmpty()) {
            QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
            layer.fill(Qt::transparent);
            QPainter layerPainter(&layer);
            layerPainter.setTransform(toDevice * QTransform::fromTranslate(-area.left(), -area.top()));
            image.draw(layerPainter, upright, Qt::black);
            layerPainter.end();
            const qreal ratio = m_painter.device()->devicePixelRatioF();
            m_painter.setWorldTransform(QTransform::fromScale(1.0 / ratio, 1.0 / ratio));
            m_painter.setOpacity(opacity);
            m_painter.drawImage(area.topLeft(), layer);
        }
    }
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
    DrawingContext context(painter);
    painter.save();
    const bool drawn = m_handler(context);
    painter.restore();
    if (!drawn) {
        // A failed drawing shows nothing, not half a picture.
        painter.resetTransform();
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(QRectF(QPointF(0, 0), targetSize), Qt::transparent);
    } else if (m_isTemplate) {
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
