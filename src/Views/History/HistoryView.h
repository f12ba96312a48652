// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "History/HistoryTypes.h"

#include <QPointer>
#include <QTimer>
#include <functional>
#include <QWidget>

#include <cstdint>

class QButtonGroup;
class QGridLayout;
class QLabel;

namespace voltari {

class ApplicationIconCache;
class BatteryMonitor;
class HistoryChart;
class HistoryController;
class StyledLabel;

// The history window's content: the charge level and system power over the last hour, day,
// week or 30 days, what each sleep drained, what each application used of the energy over that range (the top ten and the
// rest), a summary line, and the battery's wear. Reads the history through its controller:
// every query runs on the controller's worker and is answered here as a message.
class HistoryView final : public QWidget {
    Q_OBJECT

public:
    enum class Range { hour, day, week, month };
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 780;
    static constexpr int kListedApplications = 10;
    static constexpr int kListedSleeps = 3;  // the latest

    HistoryView(HistoryController& history, BatteryMonitor& monitor, ApplicationIconCache& icons,
                QWidget* parent = nullptr);

    void setRange(Range range);
    Range range() const { return m_range; }
    // The range's end is the controller's clock now; tests set it.
    void setNow(std::function<history::UnixSeconds()> now) { m_now = std::move(now); }
    // Asks for the range again (also every minute while shown).
    void reload();

    HistoryChart* chart() const { return m_chart; }
    // The rows as shown: name, watt-hours and share, highest first, "Other" last.
    QStringList applicationRows() const;
    QString summaryText() const;
    // The sleeps as shown, latest first: when, how long, what each cost ("" where unknown).
    QStringList sleepRows() const { return m_sleepRows; }
    QString healthText() const;
    // Empty while recording; else why it is paused or off.
    QString recordingNoticeText() const;
    bool isWaiting() const { return m_pendingRequest != 0; }

signals:
    void reportShown();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void updateRecordingNotice();
    void showReport(std::uint64_t request, const history::RangeReport& report);
    void fillApplications(const history::RangeReport& report);
    void fillHealth(const history::RangeReport& report);
    void fillSleeps(const history::RangeReport& report);

    HistoryController& m_history;
    BatteryMonitor& m_monitor;
    ApplicationIconCache& m_icons;
    std::function<history::UnixSeconds()> m_now;
    Range m_range = Range::day;
    std::uint64_t m_nextRequest = 1;
    std::uint64_t m_pendingRequest = 0;
    history::RangeReport m_report;
    QTimer m_reloadTimer;

    StyledLabel* m_title = nullptr;
    QButtonGroup* m_rangeButtons = nullptr;
    StyledLabel* m_recordingNotice = nullptr;
    HistoryChart* m_chart = nullptr;
    StyledLabel* m_summary = nullptr;
    StyledLabel* m_applicationsTitle = nullptr;
    QGridLayout* m_applications = nullptr;
    QWidget* m_applicationsBox = nullptr;
    QWidget* m_sleepSection = nullptr;
    StyledLabel* m_sleepTitle = nullptr;
    StyledLabel* m_sleepAverage = nullptr;
    QGridLayout* m_sleeps = nullptr;
    QStringList m_sleepRows;
    StyledLabel* m_healthTitle = nullptr;
    StyledLabel* m_health = nullptr;
    QStringList m_rows;
};

} // namespace voltari
