// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Services/EnergyEstimator.h"

#include "Models/PlausibilityLimits.h"
#include "Services/RollingWindow.h"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/stringpiece.h>

#include <algorithm>
#include <cmath>

namespace voltari {

namespace {

// Canonically composed form, so that "é" typed as e + U+0301 sorts with "é" typed as U+00E9.
std::string nfc(const std::string& text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    // A failed lookup short-circuits here, before the normalizer is dereferenced. Text that is
    // already composed returns as it is.
    if (U_FAILURE(status) || normalizer->isNormalizedUTF8(text, status)) {
        return text;
    }
    std::string composed;
    icu::StringByteSink<std::string> sink(&composed);
    // The check above may have left an error in `status`, and ICU calls do nothing when handed a
    // failed one.
    status = U_ZERO_ERROR;
    normalizer->normalizeUTF8(0, text, sink, nullptr, status);
    // On failure the sink may hold partial output, so the original text stands in and sorting goes
    // on.
    return U_SUCCESS(status) ? composed : text;
}

} // namespace

EnergyEstimator::EnergyEstimator(std::pmr::memory_resource* refreshMemory) : m_aggregates(refreshMemory) {}

void EnergyEstimator::startObservation(Timestamp now)
{
    if (!m_observationStartedAt) {
        m_observationStartedAt = now;
    }
}

double EnergyEstimator::collectedDuration(Timestamp now) const
{
    if (!m_observationStartedAt) {
        return 0;
    }
    return std::min(std::chrono::duration<double>(plausibility::kWindowDuration).count(),
                    std::chrono::duration<double>(now - *m_observationStartedAt).count());
}

void EnergyEstimator::recordSystemPower(std::optional<double> watts, Timestamp date)
{
    // A missing or implausible reading adds nothing, yet expiry below still runs against this
    // call's date, so old readings age out even while measurements fail.
    if (watts && plausibility::isPlausibleWatts(*watts)) {
        m_systemPowerHistory.push_back({*watts, date});
    }
    dropExpired(m_systemPowerHistory, date - plausibility::kWindowDuration);
}

std::optional<double> EnergyEstimator::averageSystemPower() const
{
    if (m_systemPowerHistory.empty()) {
        return std::nullopt;
    }
    double sum = 0;
    for (const SystemPowerSample& reading : m_systemPowerHistory) {
        sum += reading.watts;
    }
    // Each reading weighs the same whatever the time between them: 10 W and 20 W average 15 W.
    return sum / static_cast<double>(m_systemPowerHistory.size());
}

std::optional<double> EnergyEstimator::estimatedPower(const ResourceSample& from, const ResourceSample& to)
{
    if (from.processStartTime != to.processStartTime) {
        return std::nullopt;
    }
    const double seconds = std::chrono::duration<double>(to.date - from.date).count();
    if (!(seconds > 0.2)) {
        return std::nullopt;
    }
    // One counter going back discards the whole estimate, not just its own share, so the
    // differences below are never negative.
    if (to.energyNanojoules < from.energyNanojoules || to.diskBytesRead < from.diskBytesRead
        || to.diskBytesWritten < from.diskBytesWritten || to.wakeups < from.wakeups) {
        return std::nullopt;
    }
    // Subtracted before the conversion to double, so that a large running total cannot round away
    // a small growth.
    const auto energy = static_cast<double>(to.energyNanojoules - from.energyNanojoules);
    const auto bytesRead = static_cast<double>(to.diskBytesRead - from.diskBytesRead);
    const auto bytesWritten = static_cast<double>(to.diskBytesWritten - from.diskBytesWritten);
    const auto wakeups = static_cast<double>(to.wakeups - from.wakeups);

    // Nanojoules to joules, then per second: 6,000,000,000 nJ over 2 s is 3 W.
    const double energyWatts = energy / 1'000'000'000 / seconds;
    // 1.5 mW per MB/s read, 3 mW per MB/s written, at most 2 W.
    const double diskWatts =
        std::min(2.0, (bytesRead / 1'000'000 / seconds) * 0.0015 + (bytesWritten / 1'000'000 / seconds) * 0.003);
    // 0.5 mW per wakeup per second, at most 1 W.
    const double wakeupWatts = std::min(1.0, (wakeups / seconds) * 0.0005);
    const double total = (diskWatts + energyWatts) + wakeupWatts;
    // Disk and wakeups add at most 3 W together, so a total beyond the limit comes from the energy
    // counter, which has no cap of its own.
    if (!std::isfinite(total) || total < 0 || total >= plausibility::kMaximumWatts) {
        return std::nullopt;
    }
    return total;
}

double EnergyEstimator::calibrationScale(double totalEstimatedWatts, std::optional<double> systemWatts)
{
    const double total = totalEstimatedWatts;
    // The negated comparisons also catch NaN, which then yields the neutral factor.
    if (!systemWatts || !(*systemWatts > 0) || !(total >= 0.25)) {
        return 1;
    }
    const double measured = *systemWatts;
    if (total > measured) {
        // 20 W estimated against 10 W measured gives 0.5. At 200 W the floor of 0.1 holds, and the
        // scaled sum stays above the measurement.
        return std::max(0.1, measured / total);
    }
    // Scale up toward the measured power less a reserve for the power no process is charged
    // with: 35 % of it, between 2 and 4 W.
    const double reserve = std::clamp(0.35 * measured, 2.0, 4.0);
    // With 10 W measured the reserve is 3.5 W and the target 6.5 W: an estimate of 2 W is scaled
    // by 3.25, while 1 W would need 6.5 and gets 4.
    const double target = measured - reserve;
    // A measurement of 2 W or less leaves no target after the reserve. An estimate already between
    // target and measurement, such as 8 W of 10 W, is left alone.
    if (target <= 0 || !(target > total)) {
        return 1;
    }
    return std::min(4.0, target / total);
}

void EnergyEstimator::charge(ApplicationIdentityRef application, double watts, double joules)
{
    // The key only views the identity's id, so it is built before `application` is moved, and the
    // identity kept in the aggregate must outlive the entry.
    const AggregateKey key{application->id, application->user};
    // For a key already present the stored identity stays, so name and icon come from the first
    // process charged in this refresh.
    auto [aggregate, added] = m_aggregates.try_emplace(key, Aggregate{std::move(application), 0, 0});
    aggregate->second.estimatedWatts += watts;
    aggregate->second.estimatedJoules += joules;
}

std::vector<AppEnergy> EnergyEstimator::rankedApplications(std::vector<AppEnergy>* everyApplication)
{
    double totalWatts = 0;
    for (const auto& entry : m_aggregates) {
        totalWatts += entry.second.estimatedWatts;
    }
    const std::optional<double> measured = averageSystemPower();
    const double factor = calibrationScale(totalWatts, measured);
    // With 10 W measured and 2 W scaled to 6.5 W, 3.5 W stay unplaced. The clamp matters when the
    // scale's floor leaves the sum above the measurement.
    m_unplacedWatts = measured ? std::optional(std::max(0.0, *measured - totalWatts * factor)) : std::nullopt;

    m_ranking.clear();
    for (const auto& entry : m_aggregates) {
        // Points into the map's entries, so the map must not be cleared until the results are
        // copied out.
        m_ranking.push_back({entry.second.estimatedWatts * factor, &entry.second});
    }
    if (everyApplication) {
        everyApplication->clear();
        for (const RankedAggregate& ranked : m_ranking) {
            const ApplicationIdentity& application = *ranked.aggregate->identity;
            everyApplication->push_back({application.id, application.name, ranked.watts, application.icon,
                                         ranked.aggregate->estimatedJoules * factor, application.user});
        }
    }
    const std::size_t shown = std::min(kReportedApplications, m_ranking.size());
    std::partial_sort(m_ranking.begin(), m_ranking.begin() + static_cast<std::ptrdiff_t>(shown), m_ranking.end(),
                      ranksBefore);

    std::vector<AppEnergy> applications;
    applications.reserve(shown);
    for (std::size_t index = 0; index < shown; ++index) {
        const ApplicationIdentity& application = *m_ranking[index].aggregate->identity;
        // Energy is left at 0 here; only the list in `everyApplication` carries it.
        applications.push_back({application.id, application.name, m_ranking[index].watts, application.icon, 0,
                                application.user});
    }
    m_ranking.clear();
    m_aggregates.clear();
    return applications;
}

bool EnergyEstimator::ranksBefore(const RankedAggregate& x, const RankedAggregate& y)
{
    if (x.watts != y.watts) {
        return x.watts > y.watts;
    }
    const std::string& xName = x.aggregate->identity->name;
    const std::string& yName = y.aggregate->identity->name;
    // Identical names tie without being normalized, as when one application is charged for two
    // users; their order is then unspecified.
    if (xName == yName) {
        return false;
    }
    // UTF-8 compared byte by byte (std::string compares as unsigned char) is code-point order.
    return nfc(xName) < nfc(yName);
}

} // namespace voltari
