// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Desktop/UserLocale.h"
#include "Fakes/GuiApplication.h"
#include "Models/BatterySnapshot.h"
#include "ViewModels/Localization.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <map>
#include <set>
#include <string>

namespace voltari {
namespace {

const QString kSourceDir = QStringLiteral(VOLTARI_FIXTURES_DIR "/../..");

// id → German text of every finished message in a .ts file (unfinished, vanished and obsolete
// messages count as untranslated).
std::map<QString, QString> translatedMessages(const QString& path)
{
    std::map<QString, QString> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return messages;
    }
    QXmlStreamReader xml(&file);
    QString id;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            continue;
        }
        if (xml.name() == u"message") {
            id = xml.attributes().value(QStringLiteral("id")).toString();
        } else if (xml.name() == u"translation") {
            const QString type = xml.attributes().value(QStringLiteral("type")).toString();
            const QString text = xml.readElementText();
            if (type.isEmpty() && !text.isEmpty()) {
                messages[id] = text;
            } else {
                messages.erase(id);
            }
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

std::set<QString> keysInTheCode(const QString& extractedPath)
{
    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral("bash"), {kSourceDir + QStringLiteral("/scripts/update-translations.sh"),
                                           QStringLiteral("--extract"), extractedPath});
    EXPECT_TRUE(lupdate.waitForFinished(120000));
    EXPECT_EQ(lupdate.exitCode(), 0) << lupdate.readAll().toStdString();
    std::set<QString> keys;
    QFile file(extractedPath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"message") {
            keys.insert(xml.attributes().value(QStringLiteral("id")).toString());
        }
    }
    return keys;
}

class StringTableTest : public ::testing::Test {
protected:
    void SetUp() override { testing::ensureGuiApplication(); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

// Every key lupdate finds in src/ and tools/ (looked up with a literal, or marked VOLTARI_TEXT)
// must have a finished German text in translations/voltari_de.ts.
TEST_F(StringTableTest, LupdateFindsAGermanTextForEveryKey)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const std::set<QString> keys = keysInTheCode(directory.filePath(QStringLiteral("found.ts")));
    // The marked keys of plain C++ code and the looked-up literals are both found.
    for (const char* known : {"Charging", "Could not change mode", "average over 20 sec", "Battery %d percent, %@"}) {
        EXPECT_TRUE(keys.count(QString::fromUtf8(known))) << "lupdate did not find \"" << known << "\"";
    }

    const std::map<QString, QString> german =
        translatedMessages(kSourceDir + QStringLiteral("/translations/voltari_de.ts"));
    QStringList missing;
    for (const QString& key : keys) {
        if (!german.count(key)) {
            missing << QLatin1Char('"') + key + QLatin1Char('"');
        }
    }
    EXPECT_TRUE(missing.isEmpty())
        << "keys without a German text: " << missing.join(QStringLiteral(", ")).toStdString()
        << "\nRun scripts/update-translations.sh, write each German text into translations/voltari_de.ts"
           " and remove its type=\"unfinished\".";
}

TEST_F(StringTableTest, GermanLocaleSeesGermanAndAnUnknownOneSeesTheKey)
{
    UserLocale locale;
    locale.apply(QLocale(QStringLiteral("de_DE")));
    EXPECT_TRUE(locale.isTranslated());
    EXPECT_EQ(localizedText("Charging"), QStringLiteral("Lädt"));

    locale.apply(QLocale(QStringLiteral("xx_YY")));
    EXPECT_FALSE(locale.isTranslated());
    EXPECT_EQ(localizedText("Charging"), QStringLiteral("Charging"));
    EXPECT_EQ(localizedText("A key nobody wrote"), QStringLiteral("A key nobody wrote"));
}

TEST_F(StringTableTest, ALocaleChangeEventIsFollowedLive)
{
    UserLocale locale;
    locale.apply(QLocale(QStringLiteral("en_US")));
    EXPECT_EQ(localizedText("On battery"), QStringLiteral("On battery"));
    QLocale::setDefault(QLocale(QStringLiteral("de_AT")));
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    EXPECT_EQ(localizedText("On battery"), QStringLiteral("Akkubetrieb"));
}

} // namespace
} // namespace voltari
