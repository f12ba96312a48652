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

// Checks the German translation from three sides: the table has a finished text for each key found
// in the code, lookups within the process follow the locale, and the command-line program answers
// in the language its environment asks for. The first compares the ids that a script extracts into
// a temporary file with those in the checked-in table. The lookup tests act on the application
// object and the default locale, both shared by the whole process, so the fixture prepares the one
// and resets the other. The command-line test starts a process for each case and compares its
// output and exit code. Paths into the source tree start from the fixtures directory fixed at
// compile time.
const QString kSourceDir = QStringLiteral(VOLTARI_FIXTURES_DIR "/../..");

// id → German text of every finished message in a .ts file (unfinished, vanished and obsolete
// messages count as untranslated).
std::map<QString, QString> translatedMessages(const QString& path)
{
    std::map<QString, QString> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Recorded without ending the test. The caller gets an empty map and then lists each key
        // as missing too, so this message is the one to read first.
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return messages;
    }
    QXmlStreamReader xml(&file);
    // Lives outside the loop because the id stands on the message element, while the text follows
    // in a translation element met in a later round.
    QString id;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            continue;
        }
        if (xml.name() == u"message") {
            id = xml.attributes().value(QStringLiteral("id")).toString();
        } else if (xml.name() == u"translation") {
            // Read before the text: readElementText moves the reader on to the end tag, which has
            // no attributes.
            const QString type = xml.attributes().value(QStringLiteral("type")).toString();
            // A child element inside the translation makes this call raise an error in the reader,
            // which ends the loop and is reported after it.
            const QString text = xml.readElementText();
            if (type.isEmpty() && !text.isEmpty()) {
                messages[id] = text;
            } else {
                // An unfinished entry also withdraws a finished text met earlier under the same
                // id, so the last entry for an id decides.
                messages.erase(id);
            }
        }
    }
    // The loop ends on broken XML just as it does at the end of the file. Without this check a
    // damaged table would pass for a shorter one.
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

// Has the update script write what it extracts to the given path, then collects the message ids
// from that file. The set folds a key used in several places into one.
std::set<QString> keysInTheCode(const QString& extractedPath)
{
    QProcess lupdate;
    // Merged, so that the failure message below shows what the script wrote to standard error as
    // well.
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
    // The default locale belongs to the process, so a German one left behind would change the
    // results of tests that run later.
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
        // Guards the loop below: an extraction that found nothing would leave no key to miss, and
        // the test would pass without having compared anything.
        EXPECT_TRUE(keys.count(QString::fromUtf8(known))) << "lupdate did not find \"" << known << "\"";
    }

    const std::map<QString, QString> german =
        translatedMessages(kSourceDir + QStringLiteral("/translations/voltari_de.ts"));
    QStringList missing;
    for (const QString& key : keys) {
        // The comparison goes one way. A German text whose key is no longer in the code is not
        // reported.
        if (!german.count(key)) {
            missing << QLatin1Char('"') + key + QLatin1Char('"');
        }
    }
    // The keys are gathered first, so one run names all that lack a text.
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

    // Qt knows no such language and gives the C locale for this name. The German table applied
    // above must be dropped again, not stay in use.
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
    // setDefault sends no event, so the text could not be expected to change yet. The Austrian
    // locale has to find the table for German in general.
    QLocale::setDefault(QLocale(QStringLiteral("de_AT")));
    QEvent change(QEvent::LocaleChange);
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack and the lookup below can already expect German.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    EXPECT_EQ(localizedText("On battery"), QStringLiteral("Akkubetrieb"));
}

struct CliOutput {
    int exitCode = -1;
    QString text;  // standard output and standard error
};

CliOutput runCli(const QStringList& arguments, const std::map<QString, QString>& environment)
{
    QProcess process;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    // Language variables of the machine running the tests are taken out first; an inherited LC_ALL
    // would outrank the LANG that a case sets. The rest of the environment stays.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
        variables.remove(QString::fromLatin1(name));
    }
    for (const auto& [name, value] : environment) {
        variables.insert(name, value);
    }
    process.setProcessEnvironment(variables);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(VOLTARI_CLI_PATH), arguments);
    // A timeout after 30 seconds is recorded and the function goes on. The destructor of QProcess
    // kills a program that is still running.
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

TEST_F(StringTableTest, TheCommandLineSpeaksTheUsersLanguage)
{
    const QString fixture = QStringLiteral(VOLTARI_FIXTURES_DIR "/sysfs/acpi-energy-discharging");
    // One refresh, then the program ends; the fixture tree in place of the real sysfs keeps the
    // battery figures the same on each machine.
    const QStringList refresh{QStringLiteral("--count"), QStringLiteral("1"), QStringLiteral("--sysfs-root"), fixture};
    const std::map<QString, QString> lang{{QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8")}};
    // LANGUAGE outranks LANG, so German is expected despite en_US. The list is tried in order:
    // French comes first and has to be passed over for German.
    const std::map<QString, QString> language{{QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8")},
                                              {QStringLiteral("LANGUAGE"), QStringLiteral("fr:de:en")}};
    // Texts are looked for as parts of the output, with case counted. The figures test number
    // formats as well: German has a decimal comma in -9,84 W and a no-break space in 73 %.
    const struct {
        QStringList arguments;
        std::map<QString, QString> environment;
        int exitCode;
        QStringList german;   // each must appear
        QStringList english;  // none may appear
    } cases[] = {
        {refresh, lang, 0,
         {QStringLiteral("Akkubetrieb"), QStringLiteral("Ladestand"), QStringLiteral("73\u00A0%"), QStringLiteral("Verbleibend"),
          QStringLiteral("3:52"), QStringLiteral("-9,84 W"), QStringLiteral("Stromsparmodus"),
          QStringLiteral("Anwendungen mit dem höchsten Verbrauch, 0 s von 20 s erfasst")},
         {QStringLiteral("Charge"), QStringLiteral("Time left"), QStringLiteral("Top applications"), QStringLiteral("Low power"),
          QStringLiteral("unavailable")}},
        {refresh, language, 0, {QStringLiteral("Ladestand"), QStringLiteral("73\u00A0%")}, {QStringLiteral("Charge")}},
        {{QStringLiteral("--help")}, lang, 0,
         {QStringLiteral("Aufruf: voltari-cli [--json]"), QStringLiteral("nach N Aktualisierungen beenden"),
          QStringLiteral("diese Hilfe ausgeben")},
         {QStringLiteral("Usage"), QStringLiteral("print"), QStringLiteral("refresh")}},
        {{QStringLiteral("--bogus")}, language, 2,
         {QStringLiteral("voltari-cli: unbekannte Option: --bogus. Siehe 'voltari-cli --help'.\n")},
         {QStringLiteral("unknown option"), QStringLiteral("Aufruf:")}},
        {{QStringLiteral("--waybar"), QStringLiteral("--count"), QStringLiteral("1"), QStringLiteral("--sysfs-root"), fixture}, lang, 0,
         {QStringLiteral("Akkubetrieb · noch 3:52")}, {QStringLiteral("left")}},
        {{QStringLiteral("--count"), QStringLiteral("0")}, lang, 2, {QStringLiteral("--count braucht eine ganze Zahl ab 1")},
         {QStringLiteral("needs")}},
    };
    for (const auto& c : cases) {
        const CliOutput run = runCli(c.arguments, c.environment);
        // Set after the run, since the trace is the output itself and helps with each failure
        // below.
        SCOPED_TRACE(run.text.toStdString());
        EXPECT_EQ(run.exitCode, c.exitCode);
        for (const QString& text : c.german) {
            EXPECT_TRUE(run.text.contains(text)) << "missing: " << text.toStdString();
        }
        for (const QString& text : c.english) {
            EXPECT_FALSE(run.text.contains(text)) << "still English: " << text.toStdString();
        }
    }
    // Under "C" the same refresh is English, LANGUAGE notwithstanding.
    const CliOutput english = runCli(refresh, {{QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")},
                                               {QStringLiteral("LANGUAGE"), QStringLiteral("de")}});
    // The percentage without a space shows that the number format went back to English along with
    // the words.
    EXPECT_TRUE(english.text.contains(QStringLiteral("Charge")) && english.text.contains(QStringLiteral("73%")))
        << english.text.toStdString();
}

} // namespace
} // namespace voltari
