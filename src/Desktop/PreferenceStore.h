// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Models/Preferences.h"

#include <QObject>
#include <QSettings>
#include <QString>

#include <memory>
#include <string_view>

namespace voltari {

// The user's preferences over QSettings (native format, organisation and application "Voltari":
// ~/.config/Voltari/Voltari.conf on Linux). One object per process, made by the shell and handed
// to every view that reads or writes a preference; a write is stored at once and announced by
// that key's change signal, so every reader follows without a restart.
// Reads never fail: a missing key, or a value of another type, reads as the key's default.
class PreferenceStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString temperatureUnit READ temperatureUnitText NOTIFY temperatureUnitChanged)
    Q_PROPERTY(bool showsPercentageInMenuBar READ showsPercentageInMenuBar WRITE setShowsPercentageInMenuBar
                   NOTIFY showsPercentageInMenuBarChanged)
    Q_PROPERTY(bool showsPowerUsageInMenuBar READ showsPowerUsageInMenuBar WRITE setShowsPowerUsageInMenuBar
                   NOTIFY showsPowerUsageInMenuBarChanged)
    Q_PROPERTY(bool highlightsBatteryDrainInMenuBar READ highlightsBatteryDrainInMenuBar
                   WRITE setHighlightsBatteryDrainInMenuBar NOTIFY highlightsBatteryDrainInMenuBarChanged)

public:
    // The user's store.
    explicit PreferenceStore(QObject* parent = nullptr);
    // A store in the given settings (tests: an INI file in a temporary directory).
    explicit PreferenceStore(std::unique_ptr<QSettings> settings, QObject* parent = nullptr);
    ~PreferenceStore() override;

    // The stored string when it is a string, else "celsius"; not necessarily a known unit.
    QString temperatureUnitText() const;
    // Fahrenheit only for the exact stored string "fahrenheit".
    TemperatureUnitPreference temperatureUnit() const;
    bool showsPercentageInMenuBar() const;
    bool showsPowerUsageInMenuBar() const;
    bool highlightsBatteryDrainInMenuBar() const;
    MenuBarPreferences menuBarPreferences() const;

    void setTemperatureUnit(TemperatureUnitPreference unit);
    void setShowsPercentageInMenuBar(bool shows);
    void setShowsPowerUsageInMenuBar(bool shows);
    void setHighlightsBatteryDrainInMenuBar(bool highlights);

signals:
    // Each emitted after a write that changed what the key reads.
    void temperatureUnitChanged();
    void showsPercentageInMenuBarChanged();
    void showsPowerUsageInMenuBarChanged();
    void highlightsBatteryDrainInMenuBarChanged();
    // After any of the three menu bar switches changed.
    void menuBarPreferencesChanged();

private:
    bool readBool(std::string_view key, bool defaultValue) const;
    void writeBool(std::string_view key, bool defaultValue, bool value, void (PreferenceStore::*changed)());

    std::unique_ptr<QSettings> m_settings;
};

} // namespace voltari
