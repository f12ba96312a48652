#include "App/TrayPresenter.h"

#include "ViewModels/BatteryMonitor.h"
#include "ViewModels/Localization.h"

#include <QPainter>

#include <cmath>

namespace voltari {

// Stand-in until the menu bar label's texts and glyph land.
TrayPresenter::TrayPresenter(BatteryMonitor& monitor, PreferenceStore& preferences, QObject* parent)
    : QObject(parent), m_monitor(monitor), m_preferences(preferences)
{
    connect(&m_monitor, &BatteryMonitor::snapshotChanged, this, &TrayPresenter::changed);
}

TrayTexts TrayPresenter::texts() const
{
    const BatterySnapshot& snapshot = m_monitor.snapshot();
    TrayTexts texts;
    QString status = QString::number(snapshot.level) + QLatin1Char('%');
    if (snapshot.systemWatts) {
        status += QStringLiteral(" · %1 W").arg(std::llround(*snapshot.systemWatts));
    }
    texts.statusText = status;
    texts.reservedStatusText = QStringLiteral("100% · 000 W");
    texts.stateText = localizedText(snapshot.stateLabel());
    texts.accessibilityText = QStringLiteral("Battery %1 percent, %2").arg(snapshot.level).arg(texts.stateText);
    return texts;
}

QString TrayPresenter::plainToolTip() const
{
    const TrayTexts current = texts();
    return current.statusText ? *current.statusText + QLatin1Char('\n') + current.stateText
                              : current.accessibilityText;
}

TrayPresenter::GlyphKey TrayPresenter::glyphKey(PanelShade shade) const
{
    const BatterySnapshot& snapshot = m_monitor.snapshot();
    return {snapshot.level, snapshot.isConnectedToPower, snapshot.isCharging,
            snapshot.batteryPowerWatts.value_or(0) > 0, trayGlyphColor(shade, std::nullopt).rgba()};
}

QImage TrayPresenter::renderGlyph(const GlyphKey& key, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const qreal height = side * 14.0 / 22.0;
    painter.fillRect(QRectF(0, (side - height) / 2, side, height), QColor::fromRgba(key.color));
    return image;
}

} // namespace voltari
