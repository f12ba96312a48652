// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/Dashboard/DashboardView.h"
#include "Views/Dashboard/Divider.h"

#include "Desktop/ApplicationIconCache.h"
#include "Desktop/PowerSettingsOpener.h"
#include "Desktop/PreferenceStore.h"
#include "Desktop/TextStyles.h"
#include "Desktop/UserLocale.h"
#include "Fakes/GuiApplication.h"
#include "Fakes/MonitorHarness.h"
#include "History/HistoryTesting.h"
#include "ViewModels/HistoryController.h"
#include "Views/Dashboard/ApplicationEnergyList.h"
#include "Views/Dashboard/DashboardWidgets.h"
#include "Views/Dashboard/MetricCard.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace voltari {
namespace {

// Drives the whole dashboard window over fake battery sources and checks what its widgets show.
// The main path through the tests is: put a property map into the fake registry, call refreshNow
// on the monitor, then read texts, visibility and geometry from child widgets found by object
// name. Dashboard ties the fakes, a temporary preference store and the view together, and does the
// first refresh before showing the window. Application-wide state such as font, palette and locale
// is shared between tests, so a test that changes it puts it back at its end.
class RecordingPowerSettingsOpener final : public PowerSettingsOpener {
public:
    bool isAvailable() const override { return available; }
    void openPowerSettings() override { ++opened; }
    // Counts calls instead of keeping a flag, so a test can tell that a click opened the settings
    // exactly once and that a later click elsewhere did not open them again.
    int opened = 0;
    // Can be flipped while a dashboard exists; the footer test relies on the view asking again
    // when it is next shown.
    bool available = true;
};

// Power values are in milliwatts, and a negative BatteryPower means the battery is being drained:
// SystemLoad 9840 is shown as "9.8 W". There is no capacity in mAh, no voltage and no time
// estimate here, so the header can only say that it is still calculating the time.
PropertyMap onBattery(std::int64_t level = 73)
{
    return PropertyMap{{"CurrentCapacity", level},
                       {"ExternalConnected", false},
                       {"PowerTelemetryData", PropertyMap{{"SystemLoad", 9840}, {"BatteryPower", -9840}}},
                       {"Temperature", 3043.9}};  // 0.1 K: 31.24 °C
}

// The power figures add up: 18700 mW for the system and 29900 mW into the battery make the 48600
// mW coming in. The tests read them back as "29.9 W" and "48.6 W", the 65 minutes as "1 hour, 5
// minutes" and the adapter's 29.5 W rounded to "30 W", so changing a number here means changing
// those texts too.
PropertyMap charging()
{
    return PropertyMap{
        {"CurrentCapacity", 62},
        {"ExternalConnected", true},
        {"IsCharging", true},
        {"AvgTimeToFull", 65},
        {"AdapterDetails", PropertyMap{{"Watts", 29.5}}},
        {"PowerTelemetryData", PropertyMap{{"SystemLoad", 18700}, {"BatteryPower", 29900}, {"SystemPowerIn", 48600}}},
        {"Temperature", 3043.9}};
}

// The dashboard shown in its own window, over a monitor on fakes and a preference store in a
// temporary file.
struct Dashboard {
    // The comma operator makes the GUI application exist before the first member is built, which
    // matters because Qt widgets cannot be constructed without one. The battery map is then moved
    // into the harness; std::nullopt stands for a machine without a battery.
    explicit Dashboard(std::optional<PropertyMap> battery, MachineKind machineKind = MachineKind::Other)
        : fakes((testing::ensureGuiApplication(), std::move(battery)))
        , preferences(std::make_unique<QSettings>(directory.filePath(QStringLiteral("preferences.ini")),
                                                  QSettings::IniFormat))
        , view(*fakes.monitor, preferences, machineKind, powerSettings, icons)
    {
        // Refreshing before show means the first state is already there when the window appears.
        // The window has to be shown because isVisible() is false for any child of a hidden
        // window, whatever the child's own setting.
        fakes.monitor->refreshNow();
        view.show();
    }

    // Searches the view's whole tree of children for a widget with this object name that is of the
    // type Widget or derives from it. Asking for a base class therefore works, as with
    // child<QWidget>("header"), while an unrelated type finds nothing even if the name matches.
    // The names are part of the contract between the view and these tests.
    template <typename Widget>
    Widget& child(const char* name)
    {
        auto* found = view.findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }

    MetricCardRow& card(const char* name) { return child<MetricCardRow>(name); }
    // The parameter hides the method of the same name, hence the explicit this->.
    std::string value(const char* card) { return this->card(card).valueLabel()->text().toStdString(); }
    std::string title(const char* card) { return this->card(card).titleLabel()->text().toStdString(); }

    // Members are built in this order and destroyed in reverse, so the order matters: the
    // directory must exist before the preferences file inside it is named, and the view comes last
    // because it is constructed from the monitor, preferences, opener and icons. It is also the
    // first to go, while those are still alive.
    testing::MonitorHarness fakes;
    QTemporaryDir directory;
    PreferenceStore preferences;
    RecordingPowerSettingsOpener powerSettings;
    ApplicationIconCache icons;
    DashboardView view;
};

TEST(DashboardViewTests, ThePowerSectionGrowsWhileConnected)
{
    Dashboard dashboard(onBattery());
    QWidget& connectedCards = dashboard.child<QWidget>("connectedCards");
    EXPECT_EQ(dashboard.title("systemPowerCard"), "System power usage");
    EXPECT_EQ(dashboard.value("systemPowerCard"), "9.8 W");
    // The later checks mean something only if the cards start hidden: the same widget must appear
    // on the charger and disappear again on battery, all within one running window.
    EXPECT_FALSE(connectedCards.isVisible());
    EXPECT_EQ(dashboard.child<QLabel>("chargeTimeText").text().toStdString(), "Calculating time\u2026");

    dashboard.fakes.registry->setProperties(charging());
    dashboard.fakes.monitor->refreshNow();
    EXPECT_TRUE(connectedCards.isVisible());
    EXPECT_EQ(dashboard.child<QLabel>("chargeTimeText").text().toStdString(), "Until fully charged\n1 hour, 5 minutes");
    EXPECT_EQ(dashboard.title("batteryFlowCard"), "To battery");
    EXPECT_EQ(dashboard.value("batteryFlowCard"), "29.9 W");
    EXPECT_EQ(dashboard.title("chargerCard"), "Charger output");
    EXPECT_EQ(dashboard.value("chargerCard"), "48.6 W");
    ASSERT_TRUE(dashboard.card("chargerCard").captionLabel()->isVisible());
    EXPECT_EQ(dashboard.card("chargerCard").captionLabel()->text().toStdString(), "Charger rated at 30 W");
    // The battery section moved down by the two cards and their dividers.
    const MetricCardRow& system = dashboard.card("systemPowerCard");
    // QRect::bottom() is the last row of pixels inside the rectangle, so + 1 is the first row
    // below it. The cards must start right there, with no gap.
    EXPECT_EQ(connectedCards.geometry().top(), system.geometry().bottom() + 1);

    dashboard.fakes.registry->setProperties(onBattery());
    dashboard.fakes.monitor->refreshNow();
    EXPECT_FALSE(connectedCards.isVisible());

    // A second dashboard with the same reading, so only the machine kind can account for the
    // different title.
    Dashboard onAMac(onBattery(), MachineKind::Mac);
    EXPECT_EQ(onAMac.title("systemPowerCard"), "Mac power usage");
}

// Rows show only what the machine can measure: an x86 laptop has no temperature and, on the
// charger, no system power; its charger card says that its output is not measured. A reading
// missing for a moment from a source the machine has keeps the dash.
TEST(DashboardViewTests, RowsWhoseSourceTheMachineLacksAreHiddenOrSaySo)
{
    // The time left follows from these numbers: 4'000 mAh at 12'000 mV is 48 Wh, and a drain of 12
    // W empties that in 4 hours. No SystemLoad is given, yet the system row is expected to show
    // while on battery.
    const PropertyMap x86OnBattery{{"CurrentCapacity", 100},
                                   {"AppleRawCurrentCapacity", 4'000},
                                   {"Voltage", 12'000},
                                   {"PowerTelemetryData", PropertyMap{{"BatteryPower", -12'000}}}};
    // Battery power is 0 and there is neither a system load nor an incoming power. That leaves
    // nothing to derive the system's draw from, so its row is hidden, and the charger card says
    // "Not measured" although the adapter's rating is known.
    const PropertyMap x86Full{{"CurrentCapacity", 100},
                              {"ExternalConnected", true},
                              {"AdapterDetails", PropertyMap{{"Watts", 65}}},
                              {"PowerTelemetryData", PropertyMap{{"BatteryPower", 0}}}};
    struct Case {
        const char* name;
        std::vector<PropertyMap> readings;
        bool systemRow;
        bool temperatureRow;
        const char* charger;  // the charger card's value, when it is shown
        const char* chargeTime;
    };
    // The Mac's sensors give nothing usable this time (300 W is out of range).
    PropertyMap macGap = charging();
    // Replaces the whole nested map, so the system load and battery power vanish along with the
    // valid incoming power. The value is in milliwatts, which makes 300'000 the 300 W that must be
    // rejected.
    macGap.insert_or_assign("PowerTelemetryData", PropertyValue(PropertyMap{{"SystemPowerIn", 300'000}}));
    macGap.erase("AdapterDetails");
    const Case cases[] = {
        // The time left from the first reading.
        {"x86 on battery", {x86OnBattery}, true, false, nullptr, "Time remaining\n4 hours"},
        {"x86 full on the charger", {x86Full}, false, false, "Not measured", "Battery is fully charged"},
        {"Mac charging", {charging()}, true, true, "48.6 W", "Until fully charged\n1 hour, 5 minutes"},
        {"Mac with a gap", {charging(), macGap}, true, true, "\u2014 W", "Until fully charged\n1 hour, 5 minutes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The constructor already refreshes once with the first reading, and the loop then applies
        // that reading again two seconds later. A case with a single reading therefore sees two
        // refreshes, and the gap case three.
        Dashboard dashboard(c.readings.front());
        for (const PropertyMap& reading : c.readings) {
            dashboard.fakes.clock->advanceSeconds(2);
            dashboard.fakes.registry->setProperties(reading);
            dashboard.fakes.monitor->refreshNow();
        }
        EXPECT_EQ(dashboard.card("systemPowerCard").isVisible(), c.systemRow);
        EXPECT_EQ(dashboard.child<DashboardRow>("temperatureRow").isVisible(), c.temperatureRow);
        // No line left over where the row is gone.
        EXPECT_EQ(dashboard.child<Divider>("temperatureDivider").isVisible(), c.temperatureRow);
        // A null charger text means the card must be hidden; the value is compared only when there
        // is one to compare.
        EXPECT_EQ(dashboard.card("chargerCard").isVisible(), c.charger != nullptr);
        if (c.charger != nullptr) {
            EXPECT_EQ(dashboard.value("chargerCard"), c.charger);
        }
        EXPECT_EQ(dashboard.child<QLabel>("chargeTimeText").text().toStdString(), c.chargeTime);
    }
}

// Under a charge limit: a row says so, the header counts the time to it and, once the firmware
// holds the charge there, says why it does not charge; without one there is no row.
TEST(DashboardViewTests, TheChargeLimitHasARowAndExplainsTheHeldCharge)
{
    // Builds a reading on the charger with a charge limit; the cases vary only level, battery
    // power and limit. No IsCharging key is given. The time to full sits under BatteryData here
    // but at the top level in charging(), and both places must reach the header. The start
    // threshold trails the limit by 5, so a limit of 80 starts again at 75.
    const auto limited = [](std::int64_t level, std::int64_t batteryMilliwatts, std::int64_t limit) {
        return PropertyMap{{"CurrentCapacity", level},
                           {"ExternalConnected", true},
                           {"BatteryData", PropertyMap{{"AvgTimeToFull", 42}}},
                           {"PowerTelemetryData", PropertyMap{{"BatteryPower", batteryMilliwatts}}},
                           {"ChargeLimit", PropertyMap{{"EndThreshold", limit}, {"StartThreshold", limit - 5}}}};
    };
    struct Case {
        const char* name;
        PropertyMap reading;
        const char* row;  // nullptr: hidden
        const char* state;
        const char* chargeTime;
    };
    // A limit of 100 restricts nothing, so it must look the same as a machine without any charge
    // control: no row, and the time counts to full. At 80 of 80 with no power flowing, the 42
    // minutes in the reading must not be shown.
    const Case cases[] = {
        {"charging to it", limited(60, 20'000, 80), "Limited to 80%", "Charging", "Until charged to 80%\n42 minutes"},
        {"held at it", limited(80, 0, 80), "Limited to 80%", "Held at 80% to protect the battery", "Not charging"},
        {"no limit set", limited(60, 20'000, 100), nullptr, "Charging", "Until fully charged\n42 minutes"},
        {"no control", charging(), nullptr, "Charging", "Until fully charged\n1 hour, 5 minutes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dashboard dashboard(c.reading);
        const DashboardRow& row = dashboard.child<DashboardRow>("chargeLimitRow");
        EXPECT_EQ(row.isVisible(), c.row != nullptr);
        if (c.row != nullptr) {
            EXPECT_EQ(row.titleLabel()->text().toStdString(), c.row);
        }
        EXPECT_EQ(dashboard.child<QLabel>("stateLabel").text().toStdString(), c.state);
        EXPECT_EQ(dashboard.child<QLabel>("chargeTimeText").text().toStdString(), c.chargeTime);
    }
}

TEST(DashboardViewTests, AMachineWithoutABatterySaysSoInTheHeader)
{
    Dashboard dashboard(std::nullopt);
    EXPECT_EQ(dashboard.child<NumericTextLabel>("headline").text().toStdString(), "No battery");
    EXPECT_EQ(dashboard.child<QLabel>("stateLabel").text().toStdString(), "");
    EXPECT_EQ(dashboard.child<QLabel>("chargeTimeText").text().toStdString(), "");
    // The one line sits level with the glyph, not where the headline of two lines would be.
    QApplication::processEvents();
    // Maps both centres into window coordinates, since the two widgets may have different parents
    // and their own geometries could not be compared directly.
    const auto centreY = [](const QWidget& widget) {
        return widget.mapTo(widget.window(), widget.rect().center()).y();
    };
    EXPECT_NEAR(centreY(dashboard.child<NumericTextLabel>("headline")),
                centreY(dashboard.child<QWidget>("headerGlyph")), 2);
    // Nothing measures the system's draw nor a temperature there.
    EXPECT_EQ(dashboard.value("systemPowerCard"), "Not measured");
    EXPECT_FALSE(dashboard.child<DashboardRow>("temperatureRow").isVisible());
    EXPECT_FALSE(dashboard.child<Divider>("temperatureDivider").isVisible());

    // A battery that turns up later must fill the header of the same window, without the dashboard
    // being rebuilt.
    dashboard.fakes.registry->setProperties(onBattery());
    dashboard.fakes.monitor->refreshNow();
    EXPECT_EQ(dashboard.child<NumericTextLabel>("headline").text().toStdString(), "Battery \u2014 73%");
    EXPECT_EQ(dashboard.child<QLabel>("stateLabel").text().toStdString(), "On battery");
    EXPECT_TRUE(dashboard.child<QLabel>("stateLabel").isVisible());
}

TEST(DashboardViewTests, TheSpinnerStandsInForTheSwitchWhileAChangeRuns)
{
    Dashboard dashboard(onBattery());
    auto& toggle = dashboard.child<QAbstractButton>("lowPowerModeSwitch");
    QWidget& spinner = dashboard.child<QWidget>("lowPowerModeSpinner");
    const DashboardRow& row = dashboard.child<DashboardRow>("lowPowerModeRow");
    BatteryMonitor& monitor = *dashboard.fakes.monitor;
    EXPECT_TRUE(toggle.isVisible());
    EXPECT_FALSE(spinner.isVisible());
    // Taken before a caption exists, as the measure for the taller row further down.
    const int rowHeight = row.height();

    // With the gate closed the fake holds the change open, so the state in between can be checked
    // without racing against its end. Gate and outcome must both be set before the click that
    // starts the change.
    dashboard.fakes.lowPowerMode->setGateOpen(false);
    dashboard.fakes.lowPowerMode->setOutcome(LowPowerModeError::cancelled());
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_TRUE(monitor.isChangingLowPowerMode());
    EXPECT_FALSE(toggle.isVisible());  // so a second flip cannot be made
    EXPECT_TRUE(spinner.isVisible());

    // Created after the click, while the change is already running, so the first signal it can see
    // is the one for the end of the change.
    QSignalSpy finished(&monitor, &BatteryMonitor::isChangingLowPowerModeChanged);
    dashboard.fakes.lowPowerMode->setGateOpen(true);
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(toggle.isVisible());
    EXPECT_FALSE(spinner.isVisible());
    EXPECT_FALSE(toggle.isChecked());  // the mode the monitor reports, not the flip
    ASSERT_TRUE(row.captionLabel()->isVisible());
    EXPECT_EQ(row.captionLabel()->text().toStdString(), "Change cancelled");

    // One caption line taller; symbol and switch stay centred on the row.
    QApplication::processEvents();
    EXPECT_GT(row.height(), rowHeight);
    // The centre is taken again after the row has grown; both the symbol and the switch are
    // compared with it in the row's own coordinates.
    const int centre = row.rect().center().y();
    EXPECT_NEAR(row.symbolView()->geometry().center().y(), centre, 1);
    EXPECT_NEAR(toggle.mapTo(&row, toggle.rect().center()).y(), centre, 1);

    // A new change clears the error at once.
    dashboard.fakes.lowPowerMode->setOutcome(std::nullopt);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_FALSE(row.captionLabel()->isVisible());
    // wait() is satisfied only by a signal emitted after it is called. A start signal already sent
    // during the click does not count, so this really waits for the change to finish.
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(toggle.isChecked());
}

// Without a power profiles service the switch cannot work: it is disabled and says what is
// missing, and a click does nothing. A service that appears enables it again.
TEST(DashboardViewTests, TheSwitchSaysWhenNothingProvidesTheMode)
{
    Dashboard dashboard(onBattery());
    dashboard.fakes.lowPowerMode->setUnavailable(true);
    for (int i = 0; i < 4; ++i) {
        dashboard.fakes.refresh();  // 2..5: the read at 5 finds nothing
    }
    auto& toggle = dashboard.child<QAbstractButton>("lowPowerModeSwitch");
    const DashboardRow& row = dashboard.child<DashboardRow>("lowPowerModeRow");
    EXPECT_FALSE(toggle.isEnabled());
    ASSERT_TRUE(row.captionLabel()->isVisible());
    EXPECT_EQ(row.captionLabel()->text().toStdString(), "Needs power-profiles-daemon, which is not running");
    QTest::mouseClick(&toggle, Qt::LeftButton);
    // Checked on both sides: the monitor must not have started a change, and the fake must not
    // have received a request.
    EXPECT_FALSE(dashboard.fakes.monitor->isChangingLowPowerMode());
    EXPECT_TRUE(dashboard.fakes.lowPowerMode->changes().empty());

    dashboard.fakes.lowPowerMode->setUnavailable(false);
    // The constructor's refresh was the first and the loop above ended at the fifth, so these are
    // 6 to 10. The mode is not read on every refresh, and five more are enough to reach another
    // read, which finds the service again.
    for (int i = 0; i < 5; ++i) {
        dashboard.fakes.refresh();
    }
    EXPECT_TRUE(toggle.isEnabled());
    EXPECT_FALSE(row.captionLabel()->isVisible());
}

TEST(DashboardViewTests, TheApplicationListWaitsForARankingThenShowsItsRows)
{
    Dashboard dashboard(onBattery());
    auto& list = dashboard.child<ApplicationEnergyList>("applicationList");
    EXPECT_TRUE(list.placeholder()->isVisible());
    EXPECT_GE(list.placeholder()->height(), 120);
    EXPECT_TRUE(list.rows().empty());
    EXPECT_EQ(dashboard.child<QLabel>("appEnergyWindowLabel").text().toStdString(), "collected 0 sec / 20 sec");

    const char* names[] = {"Editor", "Browser", "Terminal", "Mail", "Music"};
    std::map<std::int32_t, double> joules;
    for (std::int32_t i = 0; i < 5; ++i) {
        dashboard.fakes.addApplication(100 + i, "app" + std::to_string(i), names[i]);
        // Gives 10, 9, 8, 7 and 6 joules, so the expected ranking is the order of names[] and the
        // row index can be used for both rank and name.
        joules[100 + i] = 10.0 - i;
    }
    // This refresh comes after the applications are added but before their energy is reported. The
    // one two seconds later then supplies the energy, and the collected time goes from 0 to 2
    // seconds.
    dashboard.fakes.monitor->refreshNow();
    dashboard.fakes.refreshAfterTwoSeconds(joules);

    EXPECT_FALSE(list.placeholder()->isVisible());
    EXPECT_EQ(dashboard.child<QLabel>("appEnergyWindowLabel").text().toStdString(), "collected 2 sec / 20 sec");
    const std::vector<ApplicationEnergyRowView*> rows = list.rows();
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->rankLabel()->text().toStdString(), std::to_string(i + 1));
        EXPECT_EQ(rows[i]->nameLabel()->text().toStdString(), names[i]);
        EXPECT_TRUE(rows[i]->isVisible());
    }
    const std::vector<Divider*> dividers = list.dividers();
    ASSERT_EQ(dividers.size(), 4u);
    // Five rows have four dividers, one after each row but the last. The line starts 48 pixels in
    // and runs to the list's right edge; QRect::right() is the last pixel inside, hence width() -
    // 1.
    for (std::size_t i = 0; i < dividers.size(); ++i) {
        EXPECT_EQ(dividers[i]->lineRect().left(), 48);
        EXPECT_EQ(dividers[i]->lineRect().right(), list.width() - 1);
        EXPECT_EQ(dividers[i]->geometry().top(), rows[i]->geometry().bottom() + 1);  // between two rows
    }
    EXPECT_LT(rows[3]->geometry().bottom(), dividers[3]->geometry().top());
    EXPECT_GT(rows[4]->geometry().top(), dividers[3]->geometry().bottom());
}

TEST(DashboardViewTests, TheTemperatureFollowsTheUnitWithoutARefresh)
{
    Dashboard dashboard(onBattery());
    QLabel& temperature = dashboard.child<QLabel>("temperatureValue");
    EXPECT_EQ(temperature.text().toStdString(), "31.2°C");
    // Remembered so that the new text can be shown to come from the preference change alone: 31.24
    // °C times 1.8 plus 32 is 88.2 °F, worked out from the reading already held.
    const std::int64_t refreshes = dashboard.fakes.monitor->refreshCount();

    dashboard.preferences.setTemperatureUnit(TemperatureUnitPreference::fahrenheit);
    EXPECT_EQ(temperature.text().toStdString(), "88.2°F");
    EXPECT_EQ(dashboard.fakes.monitor->refreshCount(), refreshes);
}

TEST(DashboardViewTests, FiveApplicationsFitAndOnlyALargeFontScrollsTheMiddle)
{
    // The tallest content: charging (three power cards, the charger's caption), a low power
    // mode caption and five applications.
    struct Case {
        int pointSize;  // 0: the default font
        bool scrolls;
    };
    const QFont defaultFont = testing::ensureGuiApplication().font();
    for (const Case& c : {Case{0, false}, Case{16, true}}) {
        SCOPED_TRACE(c.pointSize);
        QFont font = defaultFont;
        if (c.pointSize > 0) {
            font.setPointSize(c.pointSize);
        }
        // Set before the dashboard is built, so that all its widgets are constructed and laid out
        // with this font.
        QApplication::setFont(font);
        Dashboard dashboard(charging());
        // A failed change leaves an error caption under the switch, which adds the extra line of
        // height this test needs.
        dashboard.fakes.lowPowerMode->setOutcome(LowPowerModeError::commandFailed("the daemon is not running"));
        QTest::mouseClick(&dashboard.child<QAbstractButton>("lowPowerModeSwitch"), Qt::LeftButton);
        QSignalSpy finished(dashboard.fakes.monitor.get(), &BatteryMonitor::isChangingLowPowerModeChanged);
        ASSERT_TRUE(finished.wait(5000));
        std::map<std::int32_t, double> joules;
        for (std::int32_t i = 0; i < 5; ++i) {
            dashboard.fakes.addApplication(200 + i, "app" + std::to_string(i), "Application " + std::to_string(i));
            joules[200 + i] = 4.0 + i;
        }
        dashboard.fakes.monitor->refreshNow();
        dashboard.fakes.refreshAfterTwoSeconds(joules);
        QApplication::processEvents();
        QApplication::processEvents();

        EXPECT_EQ(dashboard.view.size(), QSize(380, 550));
        QWidget& header = dashboard.child<QWidget>("header");
        QWidget& footer = dashboard.child<QWidget>("footer");
        auto& middle = dashboard.child<QScrollArea>("middle");
        EXPECT_EQ(header.geometry().top(), 0);
        // The window is 550 high and rows count from 0, so the last one is 549.
        EXPECT_EQ(footer.geometry().bottom(), 549);
        EXPECT_FALSE(middle.isAncestorOf(&header));
        EXPECT_FALSE(middle.isAncestorOf(&footer));
        // The divider lines sit directly between the three parts.
        EXPECT_EQ(middle.geometry().top(), header.geometry().bottom() + 2);
        EXPECT_EQ(footer.geometry().top(), middle.geometry().bottom() + 2);

        QScrollBar* scrollBar = middle.verticalScrollBar();
        EXPECT_EQ(scrollBar->isVisible(), c.scrolls) << middle.widget()->sizeHint().height() << " in " << middle.viewport()->height();
        const std::vector<ApplicationEnergyRowView*> rows =
            dashboard.child<ApplicationEnergyList>("applicationList").rows();
        ASSERT_EQ(rows.size(), 5u);
        // The fifth row in the viewport's coordinates. It must lie wholly inside when nothing
        // scrolls, and must be at least partly cut off with the large font.
        const QRect fifth(rows[4]->mapTo(middle.viewport(), QPoint()), rows[4]->size());
        EXPECT_EQ(middle.viewport()->rect().contains(fifth), !c.scrolls);
        // The bar sits in the side padding: the column ends 16 points from the window's edge
        // with or without it.
        const MetricCardRow& system = dashboard.card("systemPowerCard");
        EXPECT_EQ(system.mapTo(&dashboard.view, QPoint(system.width(), 0)).x(), 380 - 16);
        EXPECT_EQ(system.mapTo(&dashboard.view, QPoint()).x(), 16);
        if (c.scrolls) {
            ASSERT_GT(scrollBar->maximum(), 0);
            const QRect headerBefore = header.geometry();
            // Scrolling to the very end must move only the middle part: the header keeps its place
            // and the window its size.
            scrollBar->setValue(scrollBar->maximum());
            EXPECT_EQ(header.geometry(), headerBefore);
            EXPECT_EQ(dashboard.view.size(), QSize(380, 550));
        }
    }
    // The font belongs to the application, which outlives this test.
    QApplication::setFont(defaultFont);
}

TEST(DashboardViewTests, HiddenItDrawsNothingAndShowingCatchesUp)
{
    Dashboard dashboard(onBattery(73));
    auto& headline = dashboard.child<NumericTextLabel>("headline");
    EXPECT_EQ(headline.text().toStdString(), "Battery — 73%");

    // Shown: a changed level rolls its digits to the new text.
    dashboard.fakes.registry->setProperties(onBattery(74));
    dashboard.fakes.monitor->refreshNow();
    EXPECT_EQ(headline.text().toStdString(), "Battery — 74%");
    EXPECT_TRUE(headline.isRolling());

    dashboard.view.hide();
    dashboard.fakes.registry->setProperties(onBattery(75));
    dashboard.fakes.monitor->refreshNow();
    EXPECT_EQ(headline.text().toStdString(), "Battery — 74%");  // not drawn while hidden

    // Shown again without a refresh: the current state at once, replaced rather than rolled.
    const std::int64_t refreshes = dashboard.fakes.monitor->refreshCount();
    dashboard.view.show();
    EXPECT_EQ(headline.text().toStdString(), "Battery — 75%");
    EXPECT_FALSE(headline.isRolling());
    EXPECT_EQ(dashboard.fakes.monitor->refreshCount(), refreshes);
}

// Another program holding the history's file: one line above the footer says recording is
// paused and why, the whole text for a tooltip and screen readers; gone once the file is free.
TEST(DashboardViewTests, SaysWhileHistoryRecordingIsPaused)
{
    history::testing::TemporaryDirectory directory;
    // Creates the history file and closes the writer at once, so that the connection below can
    // take the lock on an existing database.
    history::testing::openWriter(directory.file()).reset();
    sqlite3* holder = nullptr;
    sqlite3_open(directory.file().c_str(), &holder);
    // BEGIN EXCLUSIVE keeps other writers out until this connection ends. In SQLite's WAL mode it
    // would still let readers in; the exclusive locking mode shuts them out as well.
    sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr);

    Dashboard dashboard(onBattery(73));
    auto& notice = dashboard.child<StyledLabel>("historyRecordingNotice");
    // The clock gets this variable's address, so it is declared before the controller and outlives
    // it. Adding to it later moves the controller's time without real waiting.
    double seconds = 0;
    HistoryController history(*dashboard.fakes.monitor, directory.file(), std::make_unique<history::testing::ScriptedClock>(&seconds));
    dashboard.view.setHistory(history);
    EXPECT_FALSE(notice.isVisible());  // recording until the worker says otherwise
    QSignalSpy changed(&history, &HistoryController::recordingChanged);
    ASSERT_TRUE(changed.wait(10000));
    ASSERT_EQ(history.recording(), HistoryController::Recording::paused);
    EXPECT_TRUE(notice.isVisible());
    EXPECT_TRUE(notice.accessibleName().startsWith(QLatin1String("History paused: ")));
    EXPECT_TRUE(notice.accessibleName().contains(history.problem())) << notice.accessibleName().toStdString();
    EXPECT_EQ(notice.toolTip(), notice.accessibleName());
    // The visible line must fit its label, so a long reason may be shortened there; the accessible
    // name and tooltip carry the whole text.
    EXPECT_LE(notice.fontMetrics().horizontalAdvance(notice.text()), notice.contentsRect().width());
    EXPECT_FALSE(notice.text().contains(QLatin1String("history.sqlite"))) << notice.text().toStdString();  // the reason, not the path

    // Closing the connection rolls back its open transaction and releases the lock.
    sqlite3_close(holder);
    // Each round moves the scripted clock on by 10 seconds, refreshes the monitor and gives the
    // worker up to 200 ms to report back. At most 100 rounds bound the wait to about 20 seconds;
    // the loop ends as soon as recording resumes.
    for (int wait = 0; wait < 100 && !history.isRecording(); ++wait) {
        seconds += 10;
        dashboard.fakes.monitor->refreshNow();
        changed.wait(200);
    }
    ASSERT_TRUE(history.isRecording()) << history.problem().toStdString();
    EXPECT_FALSE(notice.isVisible());
}

TEST(DashboardViewTests, TheFooterOpensThePowerSettingsAndAsksForTheSettingsWindow)
{
    Dashboard dashboard(onBattery());
    QSignalSpy settings(&dashboard.view, &DashboardView::settingsRequested);
    QTest::mouseClick(&dashboard.child<QPushButton>("batterySettingsButton"), Qt::LeftButton);
    EXPECT_EQ(dashboard.powerSettings.opened, 1);
    EXPECT_EQ(settings.count(), 0);
    QTest::mouseClick(&dashboard.child<QPushButton>("settingsButton"), Qt::LeftButton);
    EXPECT_EQ(settings.count(), 1);
    // Still 1: the second button asks for the settings window and must not open the desktop's
    // power settings too.
    EXPECT_EQ(dashboard.powerSettings.opened, 1);

    // Where the desktop has no power settings the button is gone when the dashboard next
    // shows, and back once they are installed.
    dashboard.powerSettings.available = false;
    // Availability is looked up again when the view is shown, so changing the flag needs a hide
    // and show before the button follows.
    dashboard.view.hide();
    dashboard.view.show();
    EXPECT_FALSE(dashboard.child<QPushButton>("batterySettingsButton").isVisible());
    EXPECT_TRUE(dashboard.child<QPushButton>("settingsButton").isVisible());
    dashboard.powerSettings.available = true;
    dashboard.view.hide();
    dashboard.view.show();
    EXPECT_TRUE(dashboard.child<QPushButton>("batterySettingsButton").isVisible());
}

TEST(DashboardViewTests, DimmedTextsFollowASwitchToADarkPalette)
{
    Dashboard dashboard(onBattery());
    const QLabel& state = dashboard.child<QLabel>("stateLabel");
    // A copy of the current palette, from which the dark one is derived and which is put back at
    // the end.
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2e));
    dark.setColor(QPalette::WindowText, QColor(0xe6, 0xe6, 0xe8));
    dark.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xe8));
    dark.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0xa0));

    QApplication::setPalette(dark);
    QApplication::processEvents();  // the change reaches widgets as posted events
    EXPECT_EQ(state.palette().color(QPalette::WindowText), secondaryTextColor(dark));
    EXPECT_EQ(dashboard.card("systemPowerCard").titleLabel()->palette().color(QPalette::WindowText),
              primaryTextColor(dark));
    QApplication::setPalette(light);
    QApplication::processEvents();
    // The expected colour is computed from the untouched light palette. A label that dimmed its
    // own already dimmed colour on each change would drift away from it.
    EXPECT_EQ(state.palette().color(QPalette::WindowText), secondaryTextColor(light));  // not dimmed twice
}

TEST(DashboardViewTests, ALanguageChangeRewritesEveryTextAtOnce)
{
    Dashboard dashboard(charging());
    UserLocale locale;
    // The texts below are read straight after this call, with no event processing by the test in
    // between, so the widgets must have been rewritten by the time it returns.
    locale.apply(QLocale(QLocale::German, QLocale::Germany));
    const std::int64_t refreshes = dashboard.fakes.monitor->refreshCount();
    // German puts a no-break space before the percent sign, so the number format has to follow the
    // locale as well as the words; the decimal comma in "48,6 W" checks the same.
    EXPECT_EQ(dashboard.child<NumericTextLabel>("headline").text().toStdString(), "Akku — 62\u00A0%");
    EXPECT_EQ(dashboard.title("chargerCard"), "Leistung des Netzteils");
    EXPECT_EQ(dashboard.value("chargerCard"), "48,6 W");
    EXPECT_EQ(dashboard.child<QLabel>("temperatureValue").text().toStdString(), "31,2 °C");
    EXPECT_EQ(dashboard.child<QPushButton>("settingsButton").text().toStdString(), "Einstellungen");
    EXPECT_EQ(dashboard.fakes.monitor->refreshCount(), refreshes);
    // Returns to English, which the texts expected by the other tests are written in, and shows
    // that the change works in both directions.
    locale.apply(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(dashboard.title("chargerCard"), "Charger output");
}

} // namespace
} // namespace voltari
