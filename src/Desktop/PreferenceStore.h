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

// The user's preferences in ~/.config/Voltari/Voltari.conf (XDG_CONFIG_HOME), the INI text
// QSettings writes. One object per process, made by the shell and handed to every view that
// reads or writes a preference; a write is stored at once and announced by that key's change
// signal, so every reader follows without a restart.
// The file is read once, here, and only as text (parsePreferenceFile): never a serialised
// type. Reads never fail: a missing key, or any other value, reads as the key's default. Only
// a regular file is read; anything else (a FIFO, a directory) gives the defaults, a line on
// stderr, and keeps later writes in memory. A file that cannot be parsed is renamed aside
// ("Voltari.conf.unreadable-20260102T030405Z") and the next write is a clean file.
class PreferenceStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString temperatureUnit READ temperatureUnitText NOTIFY temperatureUnitChanged)
    Q_PROPERTY(bool showsPercentageInMenuBar READ showsPercentageInMenuBar WRITE setShowsPercentageInMenuBar
                   NOTIFY showsPercentageInMenuBarChanged)
    Q_PROPERTY(bool showsPowerUsageInMenuBar READ showsPowerUsageInMenuBar WRITE setShowsPowerUsageInMenuBar
                   NOTIFY showsPowerUsageInMenuBarChanged)
    Q_PROPERTY(bool highlightsBatteryDrainInMenuBar READ highlightsBatteryDrainInMenuBar
                   WRITE setHighlightsBatteryDrainInMenuBar NOTIFY highlightsBatteryDrainInMenuBarChanged)
    Q_PROPERTY(bool showsNoBatteryInMenuBar READ showsNoBatteryInMenuBar WRITE setShowsNoBatteryInMenuBar
                   NOTIFY showsNoBatteryInMenuBarChanged)

public:
    // The user's store.
    explicit PreferenceStore(QObject* parent = nullptr);
    // A store in the file at `filePath` (tests: a file in a temporary directory).
    explicit PreferenceStore(const QString& filePath, QObject* parent = nullptr);
    // A store in the file of `settings`, only its name used.
    explicit PreferenceStore(std::unique_ptr<QSettings> settings, QObject* parent = nullptr);
    ~PreferenceStore() override;

    // "celsius" or "fahrenheit": what is stored, else the default.
    QString temperatureUnitText() const;
    // Fahrenheit only for the exact stored string "fahrenheit".
    TemperatureUnitPreference temperatureUnit() const;
    bool showsPercentageInMenuBar() const;
    bool showsPowerUsageInMenuBar() const;
    bool highlightsBatteryDrainInMenuBar() const;
    bool showsNoBatteryInMenuBar() const;
    bool recordsHistory() const;
    MenuBarPreferences menuBarPreferences() const;
    bool notifiesLowBattery() const;
    int lowBatteryNotificationLevel() const;  // percent
    bool notifiesHeavyApplications() const;
    bool notifiesChargeLimitReached() const;

    void setTemperatureUnit(TemperatureUnitPreference unit);
    void setShowsPercentageInMenuBar(bool shows);
    void setShowsPowerUsageInMenuBar(bool shows);
    void setHighlightsBatteryDrainInMenuBar(bool highlights);
    void setShowsNoBatteryInMenuBar(bool shows);
    void setNotifiesLowBattery(bool notifies);
    // Clamped to the range the store keeps.
    void setLowBatteryNotificationLevel(int percent);
    void setNotifiesHeavyApplications(bool notifies);
    void setNotifiesChargeLimitReached(bool notifies);
    void setRecordsHistory(bool records);

signals:
    // Each emitted after a write that changed what the key reads.
    void temperatureUnitChanged();
    void showsPercentageInMenuBarChanged();
    void showsPowerUsageInMenuBarChanged();
    void highlightsBatteryDrainInMenuBarChanged();
    void showsNoBatteryInMenuBarChanged();
    void recordsHistoryChanged();
    // After any of the four menu bar switches changed.
    void menuBarPreferencesChanged();
    // After any of the notification preferences changed.
    void notificationPreferencesChanged();

private:
    void load();
    void setAside(const char* why);
    void write(const StoredPreferences& stored);
    void writeBool(std::optional<bool> StoredPreferences::*field, bool value, void (PreferenceStore::*changed)());
    void writeNotification(StoredPreferences stored);

    QString m_filePath;
    StoredPreferences m_stored;
    std::string m_fileText;  // as read or last written: what a write keeps of lines not ours
    bool m_writesToFile = true;  // false: the path holds something that is not our file
};

} // namespace voltari
