// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Desktop/PreferenceStore.h"

#include <QVariant>

namespace voltari {

namespace {

QString keyString(std::string_view key)
{
    return QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
}

} // namespace

PreferenceStore::PreferenceStore(QObject* parent)
    : PreferenceStore(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                  QStringLiteral("Voltari"), QStringLiteral("Voltari")),
                      parent)
{
}

PreferenceStore::PreferenceStore(std::unique_ptr<QSettings> settings, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
{
}

PreferenceStore::~PreferenceStore() = default;

QString PreferenceStore::temperatureUnitText() const
{
    const QVariant stored = m_settings->value(keyString(preferences::kTemperatureUnitKey));
    if (stored.typeId() == QMetaType::QString) {
        return stored.toString();
    }
    return keyString(preferences::kTemperatureUnitDefault);
}

TemperatureUnitPreference PreferenceStore::temperatureUnit() const
{
    return parseTemperatureUnitPreference(temperatureUnitText().toStdString())
        .value_or(TemperatureUnitPreference::celsius);
}

bool PreferenceStore::showsPercentageInMenuBar() const
{
    return readBool(preferences::kShowsPercentageInMenuBarKey, preferences::kShowsPercentageInMenuBarDefault);
}

bool PreferenceStore::showsPowerUsageInMenuBar() const
{
    return readBool(preferences::kShowsPowerUsageInMenuBarKey, preferences::kShowsPowerUsageInMenuBarDefault);
}

bool PreferenceStore::highlightsBatteryDrainInMenuBar() const
{
    return readBool(preferences::kHighlightsBatteryDrainInMenuBarKey,
                    preferences::kHighlightsBatteryDrainInMenuBarDefault);
}

MenuBarPreferences PreferenceStore::menuBarPreferences() const
{
    return {showsPercentageInMenuBar(), showsPowerUsageInMenuBar(), highlightsBatteryDrainInMenuBar()};
}

void PreferenceStore::setTemperatureUnit(TemperatureUnitPreference unit)
{
    const QString before = temperatureUnitText();
    m_settings->setValue(keyString(preferences::kTemperatureUnitKey), keyString(storedTemperatureUnit(unit)));
    m_settings->sync();
    if (temperatureUnitText() != before) {
        emit temperatureUnitChanged();
    }
}

void PreferenceStore::setShowsPercentageInMenuBar(bool shows)
{
    writeBool(preferences::kShowsPercentageInMenuBarKey, preferences::kShowsPercentageInMenuBarDefault, shows,
              &PreferenceStore::showsPercentageInMenuBarChanged);
}

void PreferenceStore::setShowsPowerUsageInMenuBar(bool shows)
{
    writeBool(preferences::kShowsPowerUsageInMenuBarKey, preferences::kShowsPowerUsageInMenuBarDefault, shows,
              &PreferenceStore::showsPowerUsageInMenuBarChanged);
}

void PreferenceStore::setHighlightsBatteryDrainInMenuBar(bool highlights)
{
    writeBool(preferences::kHighlightsBatteryDrainInMenuBarKey, preferences::kHighlightsBatteryDrainInMenuBarDefault,
              highlights, &PreferenceStore::highlightsBatteryDrainInMenuBarChanged);
}

bool PreferenceStore::readBool(std::string_view key, bool defaultValue) const
{
    // QSettings writes a bool as the text "true" or "false" in its INI files (and reads it back
    // as a string); anything else stored under the key is of another type.
    const QVariant stored = m_settings->value(keyString(key));
    if (stored.typeId() == QMetaType::Bool) {
        return stored.toBool();
    }
    if (stored.typeId() == QMetaType::QString) {
        const QString text = stored.toString();
        if (text == QLatin1String("true")) {
            return true;
        }
        if (text == QLatin1String("false")) {
            return false;
        }
    }
    return defaultValue;
}

void PreferenceStore::writeBool(std::string_view key, bool defaultValue, bool value,
                                void (PreferenceStore::*changed)())
{
    const bool before = readBool(key, defaultValue);
    m_settings->setValue(keyString(key), value);
    m_settings->sync();
    if (readBool(key, defaultValue) != before) {
        emit(this->*changed)();
        emit menuBarPreferencesChanged();
    }
}

} // namespace voltari
