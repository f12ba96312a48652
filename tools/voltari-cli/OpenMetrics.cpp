// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "OpenMetrics.h"

#include "VoltariVersion.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace voltari::cli {

namespace {

// An application not shown whose recent energy decayed below this is forgotten: with a
// 600 s time constant, a 2 J refresh an hour and a quarter ago.
constexpr double kForgottenJoules = 0.001;

// False for NaN and both infinities; Writer::sample drops such values instead of printing them.
bool isReading(double value)
{
    return std::isfinite(value);
}

} // namespace

ApplicationEnergyLedger::ApplicationEnergyLedger(std::size_t shown)
    : m_shownCount(shown)
{
    // The sum of the applications without a series carries the same text as id and name and has no
    // user, so its labels stay the same from one refresh to the next.
    m_other.id = std::string(kOtherId);
    m_other.name = std::string(kOtherId);
}

// Takes one refresh: it ages the ranking energy, adds the new energy, picks the applications that
// get a series, then sums the rest into m_other. The order matters, as energy added before the
// ageing would be decayed in the refresh that brought it.
void ApplicationEnergyLedger::record(const std::vector<AppEnergy>& applications, double seconds)
{
    // The negated comparison catches NaN as well as a negative interval. With 0 the decay factor
    // is 1, so the refresh still counts but nothing ages.
    if (!(seconds >= 0) || !std::isfinite(seconds)) {
        seconds = 0;
    }
    const double decay = std::exp(-seconds / kRankingSeconds);
    // An application missing from this refresh must show 0 W, not its last power, and add nothing
    // to the sum of the rest. Its joules stay, as they are a running total.
    for (auto& [key, entry] : m_applications) {
        entry.recentJoules *= decay;
        entry.series.watts = 0;
        entry.refreshJoules = 0;
    }
    for (const AppEnergy& application : applications) {
        // One NaN or infinity added to a running total would stay in it for good, and a negative
        // amount would make a counter fall. The application is skipped for this refresh; its
        // earlier totals remain.
        if (!(application.watts >= 0) || !std::isfinite(application.watts) || !(application.joules >= 0)
            || !std::isfinite(application.joules)) {
            continue;
        }
        // One entry per application, and per user where users are kept apart.
        std::string key = application.id;
        // Id "editor" with uid 1000 gives the key "editor", a line feed and "1000"; without a user
        // the key is the id alone.
        if (application.user) {
            key.append("\n").append(std::to_string(*application.user));
        }
        Entry& entry = m_applications[key];
        // An empty id marks an entry that operator[] has just created.
        if (entry.series.id.empty()) {
            entry.series.id = application.id;
            entry.series.user = application.user;
        }
        // The name follows the latest reading, while id and user stay as first set. The amounts
        // are added because several readings may share a key: 2 W and 3 W give 5 W.
        entry.series.name = application.name;
        entry.series.watts += application.watts;
        entry.series.joules += application.joules;
        entry.recentJoules += application.joules;
        entry.refreshJoules += application.joules;
    }

    // The pointers lead into m_applications, so nothing may be inserted or erased there until the
    // ranking has been used; the erasing below comes last for that reason.
    std::vector<Entry*> ranking;
    ranking.reserve(m_applications.size());
    for (auto& [key, entry] : m_applications) {
        // An application whose own id equals kOtherId gets no series, as its id label would clash
        // with that of the sum; its energy goes into the sum instead.
        if (entry.series.id != kOtherId && entry.recentJoules > 0) {
            ranking.push_back(&entry);
        }
    }
    // With fewer candidates than the limit all of them are shown; partial_sort must not be given a
    // middle past the end.
    const std::size_t shown = std::min(m_shownCount, ranking.size());
    std::partial_sort(ranking.begin(), ranking.begin() + static_cast<std::ptrdiff_t>(shown), ranking.end(),
                      [](const Entry* x, const Entry* y) {
                          // Ties are settled by id and then by user, an entry without a user
                          // coming first, so that equal energies give the same order, and the same
                          // choice at the limit, on every refresh.
                          return x->recentJoules != y->recentJoules ? x->recentJoules > y->recentJoules
                                 : x->series.id != y->series.id     ? x->series.id < y->series.id
                                                                    : x->series.user < y->series.user;
                      });
    ranking.resize(shown);

    for (auto& [key, entry] : m_applications) {
        entry.isShown = false;
    }
    m_shown.clear();
    for (Entry* entry : ranking) {
        entry->isShown = true;
        m_shown.push_back(entry->series);
    }
    // Only the power starts again from 0; the joules keep growing as a counter.
    m_other.watts = 0;
    for (auto it = m_applications.begin(); it != m_applications.end();) {
        Entry& entry = it->second;
        if (!entry.isShown) {
            m_other.watts += entry.series.watts;
            // Only this refresh's energy is added, not the entry's total. An application that had
            // its own series up to 50 J, then drops out and uses 2 J, adds 2 J here and not 52.
            m_other.joules += entry.refreshJoules;
            // Both conditions must hold, so an application still drawing power is kept however
            // little energy it has used. One that returns after being forgotten starts a new total
            // at 0 J.
            if (entry.recentJoules < kForgottenJoules && entry.series.watts == 0) {
                // erase returns the next entry, so the increment at the loop's end must be
                // skipped.
                it = m_applications.erase(it);
                continue;
            }
        }
        ++it;
    }
}

namespace {

// Collects the exposition as text. Call family before the samples that belong to it, keep those
// samples together, and call finish last.
class Writer {
public:
    // `unit` empty: a metric without one (a state, an info metric).
    void family(std::string_view name, std::string_view type, std::string_view unit, std::string_view help)
    {
        m_text.append("# HELP ").append(name).append(" ").append(help).append("\n");
        m_text.append("# TYPE ").append(name).append(" ").append(type).append("\n");
        if (!unit.empty()) {
            m_text.append("# UNIT ").append(name).append(" ").append(unit).append("\n");
        }
    }

    // A missing or non-finite value writes no line, so an unknown reading is absent rather than 0;
    // the family's header lines remain. `labels` goes in as it is, so its values must already have
    // passed through labelValue.
    void sample(std::string_view name, std::optional<double> value, std::string_view labels = {})
    {
        if (!value || !isReading(*value)) {
            return;
        }
        m_text.append(name);
        if (!labels.empty()) {
            m_text.append("{").append(labels).append("}");
        }
        m_text.append(" ").append(number(*value)).append("\n");
    }

    static std::string applicationLabels(const ApplicationEnergyLedger::Series& series,
                                         const std::function<std::string(std::uint32_t)>& userName)
    {
        std::string labels = "app_id=\"" + labelValue(series.id) + "\",app_name=\"" + labelValue(series.name) + "\"";
        // Once users are named, each application series has the label, empty where it has no user,
        // as in the sum of the rest. Without the function the label is left out altogether.
        if (userName) {
            labels += ",user=\"" + labelValue(series.user ? userName(*series.user) : std::string()) + "\"";
        }
        return labels;
    }

    // The closing line tells the reader that the text is complete. The text is moved out, so the
    // writer is not to be used afterwards.
    std::string finish()
    {
        m_text.append("# EOF\n");
        return std::move(m_text);
    }

    // Label values are UTF-8 with backslash, double quote and line feed escaped. Names come
    // from processes: ill-formed UTF-8 becomes U+FFFD, which Prometheus would otherwise refuse.
    static std::string labelValue(std::string_view text)
    {
        const QByteArray wellFormed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUtf8();
        std::string value;
        value.reserve(static_cast<std::size_t>(wellFormed.size()));
        // Going byte by byte is enough: in UTF-8 the bytes of a multi-byte character are all 0x80
        // or above, so none can be mistaken for the three escaped characters.
        for (const char c : wellFormed) {
            switch (c) {
            case '\\': value += "\\\\"; break;
            case '"': value += "\\\""; break;
            case '\n': value += "\\n"; break;
            default: value += c;
            }
        }
        return value;
    }

private:
    // The shortest text that reads back as the same double.
    static std::string number(double value)
    {
        // The longest such text of a double takes 24 characters, so the conversion fits. to_chars
        // writes no terminating null, hence the end pointer, and ignores the locale, so the
        // decimal separator is a point.
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, result.ptr);
    }

    std::string m_text;
};

// 90 minutes give 5400; no estimate stays no estimate, and so no sample.
std::optional<double> seconds(const std::optional<std::int64_t>& minutes)
{
    return minutes ? std::optional<double>(static_cast<double>(*minutes) * 60) : std::nullopt;
}

std::optional<double> flag(bool value)
{
    return value ? 1.0 : 0.0;
}

} // namespace

// Writes the header lines of each family whatever the reading holds, and leaves out just the
// samples that have no value. The set of families is thus the same with or without a battery.
std::string exposition(const MetricsReading& reading)
{
    Writer out;
    const BatterySnapshot& snapshot = reading.snapshot;
    const bool battery = reading.hasBattery;
    // Without a battery the snapshot's fields may still hold defaults, such as a level; this turns
    // them into no value, which sample then skips.
    const auto ifBattery = [battery](std::optional<double> value) { return battery ? value : std::nullopt; };

    out.family("voltari_build_info", "gauge", "", "Voltari's version, as a label; always 1.");
    out.sample("voltari_build_info", 1.0, "version=\"" + Writer::labelValue(kVersion) + "\"");
    out.family("voltari_last_refresh_timestamp_seconds", "gauge", "seconds",
               "When these readings were taken, in seconds since the Unix epoch.");
    // Going through milliseconds keeps the fraction: 1700000000123 ms become 1700000000.123.
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(reading.refreshedAt.time_since_epoch()).count();
    out.sample("voltari_last_refresh_timestamp_seconds", static_cast<double>(milliseconds) / 1000);

    out.family("voltari_battery_present", "gauge", "",
               "1 when the machine has a battery, else 0 (and the battery's series have no samples).");
    out.sample("voltari_battery_present", flag(battery));
    out.family("voltari_battery_level_ratio", "gauge", "ratio", "The battery's charge, from 0 (empty) to 1 (full).");
    // A level of 57 becomes 0.57; the cast keeps the division from dropping the fraction.
    out.sample("voltari_battery_level_ratio", ifBattery(static_cast<double>(snapshot.level) / 100));
    out.family("voltari_battery_state", "gauge", "",
               "The battery's state: 1 for the one it is in (charging, on the charger without charging, "
               "or discharging), 0 for the others.");
    // Charging takes precedence over the connection, so exactly one of the three states is 1. A
    // battery on the charger that has stopped charging is not_charging.
    const bool notCharging = snapshot.isConnectedToPower && !snapshot.isCharging;
    const bool discharging = !snapshot.isConnectedToPower && !snapshot.isCharging;
    out.sample("voltari_battery_state", ifBattery(flag(snapshot.isCharging)), "state=\"charging\"");
    out.sample("voltari_battery_state", ifBattery(flag(notCharging)), "state=\"not_charging\"");
    out.sample("voltari_battery_state", ifBattery(flag(discharging)), "state=\"discharging\"");

    out.family("voltari_system_power_watts", "gauge", "watts",
               "The power the whole system draws; derived from the battery and charger readings where no "
               "sensor measures it.");
    out.sample("voltari_system_power_watts", ifBattery(snapshot.systemWatts));
    out.family("voltari_battery_power_watts", "gauge", "watts",
               "The power flowing into the battery (positive) or out of it (negative).");
    out.sample("voltari_battery_power_watts", ifBattery(snapshot.batteryPowerWatts));
    out.family("voltari_charger_power_watts", "gauge", "watts", "The power the charger delivers.");
    out.sample("voltari_charger_power_watts", ifBattery(snapshot.adapterWatts));
    out.family("voltari_charger_rating_watts", "gauge", "watts", "The power the charger is rated for.");
    out.sample("voltari_charger_rating_watts", ifBattery(snapshot.adapterCapacityWatts));
    out.family("voltari_battery_time_to_full_seconds", "gauge", "seconds",
               "The estimated time until the battery is full, while it charges.");
    out.sample("voltari_battery_time_to_full_seconds", ifBattery(seconds(snapshot.timeToFullMinutes)));
    out.family("voltari_battery_time_to_empty_seconds", "gauge", "seconds",
               "The estimated time until the battery is empty, while the machine runs on it.");
    out.sample("voltari_battery_time_to_empty_seconds", ifBattery(seconds(snapshot.timeToEmptyMinutes)));
    out.family("voltari_battery_temperature_celsius", "gauge", "celsius", "The battery's temperature.");
    out.sample("voltari_battery_temperature_celsius", ifBattery(snapshot.temperatureCelsius));
    out.family("voltari_battery_health_ratio", "gauge", "ratio",
               "What a full charge holds now over what it held new (above 1 for a battery that beats its rating).");
    // 103 percent become 1.03; the value is not capped at 1.
    const std::optional<double> health = reading.health.healthPercent();
    out.sample("voltari_battery_health_ratio", ifBattery(health ? std::optional<double>(*health / 100) : std::nullopt));
    out.family("voltari_battery_charge_cycles", "gauge", "", "The battery's charge cycle count, as the battery reports it.");
    const auto& cycles = reading.health.cycleCount;
    out.sample("voltari_battery_charge_cycles",
               ifBattery(cycles ? std::optional<double>(static_cast<double>(*cycles)) : std::nullopt));
    out.family("voltari_low_power_mode_enabled", "gauge", "",
               "1 while the low power mode (the power-saver profile) is on, else 0; no sample without a "
               "power profiles service.");
    // Not tied to the battery: the sample depends only on whether the mode's state is known.
    out.sample("voltari_low_power_mode_enabled", reading.lowPowerMode ? flag(*reading.lowPowerMode) : std::nullopt);

    out.family("voltari_application_power_watts", "gauge", "watts",
               "An application's estimated power, averaged over the last 20 seconds as the dashboard shows it. Only the applications with the most "
               "energy in the last minutes have series of their own; app_id=\"other\" sums the rest.");
    // Kept for the energy family below, so that both families carry identical labels and the user
    // names are looked up once per series. Two passes over the applications are needed because the
    // samples of one family must stand together.
    std::vector<std::string> labels;
    if (reading.applications) {
        for (const auto& series : reading.applications->shown()) {
            labels.push_back(out.applicationLabels(series, reading.userName));
            out.sample("voltari_application_power_watts", series.watts, labels.back());
        }
        labels.push_back(out.applicationLabels(reading.applications->other(), reading.userName));
        out.sample("voltari_application_power_watts", reading.applications->other().watts, labels.back());
    }
    out.family("voltari_application_energy_joules_total", "counter", "joules",
               "An application's estimated energy since the monitor started; app_id=\"other\" counts the energy "
               "of the applications while they had no series of their own.");
    if (reading.applications) {
        // Follows the order in which the labels were stored: the shown applications first, then
        // the sum, which is where the index points after the loop.
        std::size_t index = 0;
        for (const auto& series : reading.applications->shown()) {
            out.sample("voltari_application_energy_joules_total", series.joules, labels[index++]);
        }
        out.sample("voltari_application_energy_joules_total", reading.applications->other().joules, labels[index]);
    }
    return out.finish();
}

// Writes a temporary file beside the target and renames it over the target, so a reader finds
// either the old text or the whole new one. Returns nothing on success, else the system's reason;
// after a failure the previous file is still in place.
std::optional<std::string> writeTextfile(const std::filesystem::path& file, std::string_view text)
{
    // A bare file name has an empty parent path. The temporary file must be in the target's own
    // directory, as rename does not work across file systems.
    const std::filesystem::path directory = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    // Hidden and without the .prom ending, so that the collector never reads it half written.
    std::string temporary = (directory / ("." + file.filename().string() + ".XXXXXX")).string();
    // mkostemp replaces the X's within `temporary`, which from here on holds the real name for
    // unlink and rename. If it fails there is no file to remove, hence the plain return.
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) {
        return std::string(std::strerror(errno));
    }
    // The error is passed by value because unlink may change errno before the message is made.
    const auto fail = [&](int error) {
        ::unlink(temporary.c_str());
        return std::optional<std::string>(std::strerror(error));
    };
    // mkostemp creates the file readable by its owner alone, while the collector often runs under
    // another account. fchmod is not affected by the umask.
    if (::fchmod(descriptor, 0644) != 0) {
        // Saved first, as close may overwrite errno.
        const int error = errno;
        ::close(descriptor);
        return fail(error);
    }
    std::size_t written = 0;
    // write may take only part of the text: if 4096 of 10000 bytes go out, the next round starts
    // at byte 4096. An interrupted call is simply repeated.
    while (written < text.size()) {
        const ssize_t result = ::write(descriptor, text.data() + written, text.size() - written);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            // A result of 0 sets no errno, so EIO stands in for it; going on instead could loop
            // without end.
            const int error = result < 0 ? errno : EIO;
            ::close(descriptor);
            return fail(error);
        }
        written += static_cast<std::size_t>(result);
    }
    // No fsync: it would wake the disk every refresh, on battery. After a crash the collector
    // reads the last file the page cache wrote, and the next refresh writes a new one.
    if (::close(descriptor) != 0) {
        // close can report a write error that was held back until then, as on a network file
        // system. The incomplete file must not replace the good one.
        return fail(errno);
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        return fail(errno);
    }
    return std::nullopt;
}

} // namespace voltari::cli
