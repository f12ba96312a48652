// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Desktop/PreferenceStore.h"

#include "Platform/Linux/FileDescriptor.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace voltari {

namespace {

// Keeps one set of preferences in memory and mirrors it to a text file. Construction reads the
// file once into m_stored, and from then on getters answer from m_stored alone, putting in the
// default for an absent key. A setter copies m_stored, changes one field and passes the copy to
// write(), which updates memory first and then replaces the file. It compares what readers see
// before and after, so a signal goes out only when a reading changed. m_writesToFile, once cleared
// during loading, keeps later changes in memory only.
QString userFilePath()
{
    // GenericConfigLocation does not depend on the application or organisation name set in Qt, so
    // the path stays the same whatever those are.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Voltari/Voltari.conf");
}

void report(const QString& path, const char* what)
{
    std::fprintf(stderr, "voltari: the preference file %s %s\n", QFile::encodeName(path).constData(), what);
}

// The whole of a regular file of at most `maximum` bytes; absent with errno set (EFBIG when longer).
std::optional<std::string> readRegularFile(const QString& path, std::size_t maximum)
{
    const FileDescriptor file = openRegularFile(AT_FDCWD, QFile::encodeName(path).constData());
    if (!file.valid()) {
        return std::nullopt;
    }
    // One byte more than allowed, to tell a full-size file from a longer one. With a maximum of
    // 10, a 10-byte file leaves one byte free and the next read returns 0, so it is accepted; an
    // 11-byte file fills the buffer and ends the loop as too long.
    std::string contents(maximum + 1, '\0');
    std::size_t size = 0;
    while (size < contents.size()) {
        const ssize_t count = ::read(file.get(), contents.data() + size, contents.size() - size);
        // A signal interrupted the read before any data came; nothing is lost, so the same read is
        // tried again.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return std::nullopt;
        }
        if (count == 0) {
            // End of file: cuts the buffer to the bytes really read, or the parser would be given
            // the zero padding too. An empty file gives an empty string, not an absent one.
            contents.resize(size);
            return contents;
        }
        size += static_cast<std::size_t>(count);
    }
    // No system call failed here, so errno is set by hand; load() tells the cases apart by it
    // alone.
    errno = EFBIG;
    return std::nullopt;
}

} // namespace

PreferenceStore::PreferenceStore(QObject* parent)
    : PreferenceStore(userFilePath(), parent)
{
}

PreferenceStore::PreferenceStore(const QString& filePath, QObject* parent)
    : QObject(parent)
    , m_filePath(filePath)
{
    // Loading inside the constructor means the getters are valid as soon as the object exists. No
    // signal is emitted for loaded values.
    load();
}

PreferenceStore::PreferenceStore(std::unique_ptr<QSettings> settings, QObject* parent)
    : PreferenceStore(settings->fileName(), parent)
{
}

PreferenceStore::~PreferenceStore() = default;

// Ends in one of three states: values loaded, defaults with saving still on (no file, or a bad one
// moved aside), or defaults with saving off.
void PreferenceStore::load()
{
    const std::optional<std::string> text = readRegularFile(m_filePath, kMaximumPreferenceFileBytes);
    if (!text) {
        if (errno == ENOENT) {
            // m_fileText stays empty and saving stays on, so the first write creates the file.
            return;  // never written: the defaults
        }
        if (errno == EFBIG) {
            setAside("is too large to be ours");
            return;
        }
        // A FIFO, a device, a directory or a file we may not read: not touched.
        report(m_filePath, errno == ENXIO ? "is not a regular file; the defaults are used and changes are not saved"
                                          : "cannot be read; the defaults are used and changes are not saved");
        // From here write() still updates m_stored and the setters still emit, so the session
        // behaves normally but leaves the path alone.
        m_writesToFile = false;
        return;
    }
    if (const std::optional<StoredPreferences> stored = parsePreferenceFile(*text)) {
        m_stored = *stored;
        // Kept whole beside the parsed values, because write() merges new values into this text.
        m_fileText = *text;
    } else {
        setAside("cannot be parsed");
    }
}

void PreferenceStore::setAside(const char* why)
{
    const QString aside = m_filePath + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    // The new name is in the same directory, so the rename never crosses file systems. If the path
    // is a symbolic link, the link itself is moved and its target stays where it is.
    if (::rename(QFile::encodeName(m_filePath).constData(), QFile::encodeName(aside).constData()) == 0) {
        const std::string what = std::string(why) + "; moved to " + QFile::encodeName(aside).toStdString()
            + ", the defaults are used";
        report(m_filePath, what.c_str());
    } else {
        const std::string what = std::string(why) + " nor be moved aside (" + std::strerror(errno)
            + "); the defaults are used and changes are not saved";
        report(m_filePath, what.c_str());
        // The unusable file is still at the path, and a later write would replace it and lose its
        // contents.
        m_writesToFile = false;
    }
}

void PreferenceStore::write(const StoredPreferences& stored)
{
    // Memory comes first, so readers get the new value even when saving is off or fails.
    m_stored = stored;
    if (!m_writesToFile) {
        return;
    }
    // A few hundred bytes, written beside the file and renamed over it: never half a file.
    // No fsync: the UI thread does not wait on the disk for a preference.
    const QFileInfo target(m_filePath);
    // Renaming over a symbolic link would replace the link, so the file it leads to is replaced
    // instead. A link whose target is missing is not followed and gives way to a regular file.
    const QString finalPath = target.isSymLink() && target.exists() ? target.canonicalFilePath() : m_filePath;
    QDir().mkpath(QFileInfo(finalPath).absolutePath());
    // A name of our own each time (mkostemp: a new regular file, never a FIFO or a link that
    // someone left at a fixed name such as Voltari.conf.new).
    QByteArray temporaryPath = QFile::encodeName(finalPath + QStringLiteral(".new-XXXXXX"));
    // Lines that are not ours (comments, other groups, a newer version's keys) are kept.
    const std::string text = m_fileText.empty() ? preferenceFileText(stored) : preferenceFileText(stored, m_fileText);
    // mkostemp fills in the X characters within temporaryPath itself, so the later rename and
    // unlink use the real name. O_CLOEXEC keeps the descriptor out of programs this process
    // starts.
    FileDescriptor file(::mkostemp(temporaryPath.data(), O_CLOEXEC));
    // mkostemp makes it 0600; a file that was there keeps its mode.
    struct stat previous {};
    // Only the permission bits are taken over: a st_mode of 0100644 gives 0644.
    const mode_t mode = ::stat(QFile::encodeName(finalPath).constData(), &previous) == 0 ? (previous.st_mode & 0777) : 0600;
    // The steps stop at the first failure. The mode is set before the rename, so the final name
    // never shows the file with other permissions, and a short write counts as a failure.
    const bool written = file.valid() && ::fchmod(file.get(), mode) == 0
        && ::write(file.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
    file.reset();
    if (written) {
        m_fileText = text;
    }
    // The rename is tried only after a complete write, so a failed one leaves the previous file in
    // place.
    if (!written || ::rename(temporaryPath.constData(), QFile::encodeName(finalPath).constData()) != 0) {
        const std::string what = std::string("cannot be saved (") + std::strerror(errno) + ")";
        report(finalPath, what.c_str());
        if (written) {
            ::unlink(temporaryPath.constData());
        }
    }
}

QString PreferenceStore::temperatureUnitText() const
{
    if (m_stored.temperatureUnit) {
        return QString::fromStdString(*m_stored.temperatureUnit);
    }
    // The length is passed along, so the constant needs no terminating zero.
    return QString::fromLatin1(preferences::kTemperatureUnitDefault.data(),
                               static_cast<qsizetype>(preferences::kTemperatureUnitDefault.size()));
}

TemperatureUnitPreference PreferenceStore::temperatureUnit() const
{
    // Text the parser does not recognise reads as Celsius here, while temperatureUnitText()
    // returns it unchanged.
    return parseTemperatureUnitPreference(temperatureUnitText().toStdString())
        .value_or(TemperatureUnitPreference::celsius);
}

bool PreferenceStore::showsPercentageInMenuBar() const
{
    return m_stored.showsPercentageInMenuBar.value_or(preferences::kShowsPercentageInMenuBarDefault);
}

bool PreferenceStore::showsPowerUsageInMenuBar() const
{
    return m_stored.showsPowerUsageInMenuBar.value_or(preferences::kShowsPowerUsageInMenuBarDefault);
}

bool PreferenceStore::highlightsBatteryDrainInMenuBar() const
{
    return m_stored.highlightsBatteryDrainInMenuBar.value_or(preferences::kHighlightsBatteryDrainInMenuBarDefault);
}

bool PreferenceStore::showsNoBatteryInMenuBar() const
{
    return m_stored.showsNoBatteryInMenuBar.value_or(preferences::kShowsNoBatteryInMenuBarDefault);
}

bool PreferenceStore::recordsHistory() const
{
    return m_stored.recordsHistory.value_or(preferences::kRecordsHistoryDefault);
}

MenuBarPreferences PreferenceStore::menuBarPreferences() const
{
    // Built from the getters, not from m_stored, so defaults are already filled in and writeBool()
    // can compare what readers see.
    return {showsPercentageInMenuBar(), showsPowerUsageInMenuBar(), highlightsBatteryDrainInMenuBar(),
            showsNoBatteryInMenuBar()};
}

bool PreferenceStore::notifiesLowBattery() const
{
    return m_stored.notifiesLowBattery.value_or(preferences::kNotifiesLowBatteryDefault);
}

int PreferenceStore::lowBatteryNotificationLevel() const
{
    return m_stored.lowBatteryNotificationLevel.value_or(preferences::kLowBatteryNotificationLevelDefault);
}

bool PreferenceStore::notifiesHeavyApplications() const
{
    return m_stored.notifiesHeavyApplications.value_or(preferences::kNotifiesHeavyApplicationsDefault);
}

bool PreferenceStore::notifiesChargeLimitReached() const
{
    return m_stored.notifiesChargeLimitReached.value_or(preferences::kNotifiesChargeLimitReachedDefault);
}

void PreferenceStore::setNotifiesLowBattery(bool notifies)
{
    StoredPreferences stored = m_stored;
    stored.notifiesLowBattery = notifies;
    writeNotification(std::move(stored));
}

void PreferenceStore::setLowBatteryNotificationLevel(int percent)
{
    StoredPreferences stored = m_stored;
    // A value outside the range becomes the nearest limit and is not refused. Asking for more than
    // the maximum when the level is already there therefore emits nothing.
    stored.lowBatteryNotificationLevel = std::clamp(percent, preferences::kLowBatteryNotificationLevelMinimum,
                                                    preferences::kLowBatteryNotificationLevelMaximum);
    writeNotification(std::move(stored));
}

void PreferenceStore::setNotifiesHeavyApplications(bool notifies)
{
    StoredPreferences stored = m_stored;
    stored.notifiesHeavyApplications = notifies;
    writeNotification(std::move(stored));
}

void PreferenceStore::setNotifiesChargeLimitReached(bool notifies)
{
    StoredPreferences stored = m_stored;
    stored.notifiesChargeLimitReached = notifies;
    writeNotification(std::move(stored));
}

// The four notification setters share this one signal, so a listener has to read the values again
// to learn which changed.
void PreferenceStore::writeNotification(StoredPreferences stored)
{
    // Goes through the getters, so storing a value equal to the default of an absent key is
    // written but not announced.
    const auto readings = [this] {
        return std::make_tuple(notifiesLowBattery(), lowBatteryNotificationLevel(), notifiesHeavyApplications(),
                               notifiesChargeLimitReached());
    };
    const auto before = readings();
    write(stored);
    if (readings() != before) {
        emit notificationPreferencesChanged();
    }
}

void PreferenceStore::setTemperatureUnit(TemperatureUnitPreference unit)
{
    const QString before = temperatureUnitText();
    StoredPreferences stored = m_stored;
    stored.temperatureUnit = std::string(storedTemperatureUnit(unit));
    write(stored);
    // Compares the text, since that is what the property exposes.
    if (temperatureUnitText() != before) {
        emit temperatureUnitChanged();
    }
}

void PreferenceStore::setShowsPercentageInMenuBar(bool shows)
{
    writeBool(&StoredPreferences::showsPercentageInMenuBar, shows, &PreferenceStore::showsPercentageInMenuBarChanged);
}

void PreferenceStore::setShowsPowerUsageInMenuBar(bool shows)
{
    writeBool(&StoredPreferences::showsPowerUsageInMenuBar, shows, &PreferenceStore::showsPowerUsageInMenuBarChanged);
}

void PreferenceStore::setRecordsHistory(bool records)
{
    // Does its own comparison because recordsHistory is not part of menuBarPreferences(): through
    // writeBool() a change would go unnoticed and no signal would be sent.
    const bool before = recordsHistory();
    StoredPreferences stored = m_stored;
    stored.recordsHistory = records;
    write(stored);
    if (recordsHistory() != before) {
        emit recordsHistoryChanged();
    }
}

void PreferenceStore::setHighlightsBatteryDrainInMenuBar(bool highlights)
{
    writeBool(&StoredPreferences::highlightsBatteryDrainInMenuBar, highlights,
              &PreferenceStore::highlightsBatteryDrainInMenuBarChanged);
}

void PreferenceStore::setShowsNoBatteryInMenuBar(bool shows)
{
    writeBool(&StoredPreferences::showsNoBatteryInMenuBar, shows, &PreferenceStore::showsNoBatteryInMenuBarChanged);
}

// The field must be one that menuBarPreferences() includes, since the change is detected there;
// `changed` must be the signal of that same field.
void PreferenceStore::writeBool(std::optional<bool> StoredPreferences::*field, bool value,
                                void (PreferenceStore::*changed)())
{
    const MenuBarPreferences before = menuBarPreferences();
    StoredPreferences stored = m_stored;
    stored.*field = value;
    write(stored);
    if (menuBarPreferences() != before) {
        // Both signals follow the write, so a slot that reads the store gets the new value. The
        // key's own signal goes first, then the one for the group.
        emit(this->*changed)();
        emit menuBarPreferencesChanged();
    }
}

} // namespace voltari
