// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Desktop/UserLocale.h"

#include "Desktop/IcuLocale.h"

#include <QCoreApplication>
#include <QEvent>

#include <cstdlib>
#include <optional>
#include <string_view>

namespace voltari {

namespace {

// "de_DE.UTF-8@euro" → "de_DE"; empty for C and POSIX, which are English here.
QString localeName(std::string_view value)
{
    const std::size_t end = value.find_first_of(".@");
    const std::string_view name = value.substr(0, end);
    if (name == "C" || name == "POSIX") {
        return {};
    }
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace

QLocale UserLocale::fromEnvironment(const Environment& getenv)
{
    std::optional<QLocale> fromLocale;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getenv(variable);
        if (value != nullptr && *value != '\0') {
            const QString name = localeName(value);
            if (!name.isEmpty()) {
                fromLocale = QLocale(name);
            }
            break;
        }
    }
    if (!fromLocale) {
        // As gettext does: under "C" or no locale at all, LANGUAGE is not read.
        return QLocale(QLocale::English, QLocale::UnitedStates);
    }
    // LANGUAGE, a list such as "de:en", names the languages to show in order of preference: the
    // first that has a table, or English, which needs none, wins. The locale's own territory
    // stays where the language is the same (LANG=de_AT with LANGUAGE=de keeps de_AT).
    const char* languages = getenv("LANGUAGE");
    const QString list = languages != nullptr ? QString::fromLocal8Bit(languages) : QString();
    for (const QString& entry : list.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QLocale candidate(localeName(entry.toStdString()));
        if (candidate.language() == QLocale::C) {
            continue;  // not a language Qt knows
        }
        const bool hasTable = candidate.language() == QLocale::English
            || QTranslator().load(candidate, QStringLiteral("voltari"), QStringLiteral("_"), QStringLiteral(":/i18n"));
        if (hasTable) {
            return candidate.language() == fromLocale->language() ? *fromLocale : candidate;
        }
    }
    return *fromLocale;
}

QLocale UserLocale::fromEnvironment()
{
    return fromEnvironment([](const char* name) -> const char* { return std::getenv(name); });
}

UserLocale::UserLocale(QObject* parent)
    : QObject(parent)
{
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->installEventFilter(this);
    }
    apply(fromEnvironment());
}

UserLocale::~UserLocale()
{
    QCoreApplication::removeTranslator(&m_translator);
}

void UserLocale::apply(const QLocale& locale)
{
    QLocale::setDefault(locale);
    load(locale);
    if (QCoreApplication* application = QCoreApplication::instance()) {
        m_isApplying = true;
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(application, &change);
        m_isApplying = false;
    }
    emit changed();
}

bool UserLocale::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_isApplying && watched == QCoreApplication::instance() && event->type() == QEvent::LocaleChange) {
        load(QLocale());
        emit changed();
    }
    return QObject::eventFilter(watched, event);
}

void UserLocale::load(const QLocale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icuLocale(locale), status);

    QCoreApplication::removeTranslator(&m_translator);
    // The German table is ":/i18n/voltari_de.qm"; de_AT and de_CH find it through "de".
    m_isTranslatorLoaded = m_translator.load(locale, QStringLiteral("voltari"), QStringLiteral("_"),
                                             QStringLiteral(":/i18n"));
    if (m_isTranslatorLoaded) {
        QCoreApplication::installTranslator(&m_translator);
    }
}

} // namespace voltari
