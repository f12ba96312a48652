// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QLocale>
#include <QObject>
#include <QTranslator>

#include <functional>

namespace voltari {

// The one locale of the process: decided once at start from the environment and set for
// QLocale::setDefault, ICU's default locale and the string table's translator alike, so that a
// number in the window caption and one in a metric card never disagree.
// A Linux process cannot follow a locale change of the running session; a QEvent::LocaleChange
// sent to the application (as after QLocale::setDefault) is followed: the translator and ICU
// are reloaded for QLocale() and changed() is emitted.
// One object per process, owned by the shell (tests make their own); needs a QCoreApplication.
class UserLocale : public QObject {
    Q_OBJECT

public:
    using Environment = std::function<const char*(const char*)>;

    // LC_ALL, then LC_MESSAGES, then LANG (the first set and non-empty); "de_DE.UTF-8@euro" is
    // read as de_DE; "C", "POSIX" or nothing set is English. LANGUAGE ("fr:de:en") then picks
    // the first of its languages that has a string table, or is English; one locale serves the
    // texts and the numbers, so that they never mix two languages.
    static QLocale fromEnvironment(const Environment& getenv);
    static QLocale fromEnvironment();

    // Applies fromEnvironment() and follows later locale changes of the application.
    explicit UserLocale(QObject* parent = nullptr);
    ~UserLocale() override;

    // Sets `locale` everywhere and sends QEvent::LocaleChange to the application, so that
    // widgets redraw in it.
    void apply(const QLocale& locale);
    // True when the string table has a translation for the current locale.
    bool isTranslated() const { return m_isTranslatorLoaded; }

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load(const QLocale& locale);

    QTranslator m_translator;
    bool m_isTranslatorLoaded = false;
    bool m_isApplying = false;
};

} // namespace voltari
