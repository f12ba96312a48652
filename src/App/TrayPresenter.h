#pragma once

#include "App/TrayContent.h"

#include <QImage>
#include <QObject>
#include <QRgb>

#include <cstdint>

namespace voltari {

class BatteryMonitor;
class PreferenceStore;

// What the tray item shows, from the monitor's snapshot and the three menu bar preferences:
// the label's texts and the glyph. Announces `changed` whenever one of its inputs changes;
// the item then rebuilds and re-sends only what differs.
class TrayPresenter : public QObject {
    Q_OBJECT

public:
    // Everything the glyph's picture depends on, so it is drawn again only when it would differ.
    struct GlyphKey {
        std::int64_t level = 0;
        bool isConnectedToPower = false;
        bool isCharging = false;
        bool batteryTakesPower = false;  // battery power present and above 0 W
        QRgb color = 0;

        bool operator==(const GlyphKey&) const = default;
    };

    TrayPresenter(BatteryMonitor& monitor, PreferenceStore& preferences, QObject* parent = nullptr);

    TrayTexts texts() const;
    // The tooltip as plain text, for the XEmbed icon.
    QString plainToolTip() const;
    GlyphKey glyphKey(PanelShade shade) const;
    // The glyph centred in a transparent square of `side` pixels, tinted with the key's colour.
    static QImage renderGlyph(const GlyphKey& key, int side);

signals:
    void changed();

private:
    BatteryMonitor& m_monitor;
    PreferenceStore& m_preferences;
};

} // namespace voltari
