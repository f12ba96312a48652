// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// The dashboard and the settings window as assistive technology sees them (through Qt's
// accessibility interfaces, which the AT-SPI bridge exports), and their keyboard use.
#include "Desktop/ApplicationIconCache.h"
#include "Desktop/PowerSettingsOpener.h"
#include "Desktop/PreferenceStore.h"
#include "Fakes/FakeLoginItemService.h"
#include "Fakes/GuiApplication.h"
#include "Fakes/MonitorHarness.h"
#include "Views/Dashboard/ApplicationEnergyList.h"
#include "Views/Dashboard/DashboardView.h"
#include "Views/Dashboard/DashboardWidgets.h"
#include "Views/Settings/SettingsView.h"

#include <QAccessible>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace voltari {
namespace {

// A desktop with power settings, whatever the one running the tests has: the footer's button shows.
class ShownPowerSettings final : public PowerSettingsOpener {
public:
    // Does nothing, so no settings program can be started from a test.
    void openPowerSettings() override {}
};

// A copy by value of an accessible element and all below it. Tests search the copy, so later
// changes in the widgets do not touch it. The pointers from find() point into the tree they were
// called on, which must outlive them.
struct Node {
    QAccessible::Role role;
    std::string name;
    std::string value;
    std::string description;
    bool checked;
    std::vector<Node> children;

    // The first node, depth first, with this role and name.
    const Node* find(QAccessible::Role wanted, const std::string& named) const
    {
        // The node is tested before its children, so a parent wins over a descendant with the same
        // role and name.
        if (role == wanted && name == named) {
            return this;
        }
        for (const Node& child : children) {
            if (const Node* found = child.find(wanted, named)) {
                return found;
            }
        }
        return nullptr;
    }
    // Compares whole names whatever the role, which suits checks that a text is nowhere in the
    // tree.
    bool hasName(const std::string& named) const
    {
        if (name == named) {
            return true;
        }
        return std::any_of(children.begin(), children.end(), [&](const Node& child) { return child.hasName(named); });
    }
};

// The tree as exported, checking on the way that no hidden element is in it.
Node treeOf(QAccessibleInterface* face)
{
    Node node{face->role(), face->text(QAccessible::Name).toStdString(), face->text(QAccessible::Value).toStdString(),
              face->text(QAccessible::Description).toStdString(), face->state().checked != 0, {}};
    // An element may offer its value through the text interface too. Both must give the same
    // string, or the figure read out would depend on which one a reader asks.
    if (face->textInterface() != nullptr) {
        EXPECT_EQ(face->textInterface()->text(0, -1).toStdString(), node.value) << node.name;
    }
    // EXPECT and not ASSERT: gtest's fatal checks need a void function, and this one returns a
    // tree. The walk therefore goes on after a failure, and the message names the element at
    // fault.
    EXPECT_FALSE(face->state().invisible) << node.name << " role " << face->role();
    for (int i = 0; i < face->childCount(); ++i) {
        QAccessibleInterface* child = face->child(i);
        EXPECT_NE(child, nullptr);
        if (child != nullptr) {
            // Parent and child must agree on the position, since assistive technology moves
            // through the tree in both directions.
            EXPECT_EQ(face->indexOfChild(child), i);
            node.children.push_back(treeOf(child));
        }
    }
    return node;
}

// A battery at 62 percent that charges from an adapter. The power figures are in thousandths of a
// watt: the rows below expect 18700 to read as 18.7 W. The temperature is in tenths of a kelvin:
// 3043.9 is 304.39 K, less 273.15 makes 31.24, shown as 31.2°C.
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

// A dashboard on screen with all it depends on. Members are built in the order declared and
// destroyed in reverse, so the view goes first, before the monitor, preferences and icons it was
// given. Keep it last.
struct ShownDashboard {
    // The comma in the first initializer makes the GUI application exist before any member is
    // built; a QWidget such as the view cannot be constructed without one.
    explicit ShownDashboard(PropertyMap battery)
        : fakes((testing::ensureGuiApplication(), std::move(battery)))
        , preferences(std::make_unique<QSettings>(directory.filePath(QStringLiteral("p.ini")), QSettings::IniFormat))
        , view(*fakes.monitor, preferences, MachineKind::Other, powerSettings, icons)
    {
        // The root of the tree takes its name from the window title, which the first test looks
        // for.
        view.setWindowTitle(QStringLiteral("Voltari"));
        fakes.monitor->refreshNow();
        view.show();
        view.activateWindow();
        // Waits for activation because keyboard focus, which tabWalk() follows, belongs to the
        // active window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
    }

    // Runs the pending events first, so that layout and visibility changes still queued are in the
    // copy. Call it again after a change; an earlier Node does not follow.
    Node tree()
    {
        QApplication::processEvents();
        return treeOf(QAccessible::queryAccessibleInterface(&view));
    }

    testing::MonitorHarness fakes;
    QTemporaryDir directory;
    PreferenceStore preferences;
    ShownPowerSettings powerSettings;
    ApplicationIconCache icons;
    DashboardView view;
};

TEST(ViewAccessibilityTests, TheDashboardIsAFrameOfNamedRowsAndRankedApplications)
{
    ShownDashboard dashboard(charging());
    const char* names[] = {"Editor", "Browser", "Terminal", "Mail", "Music"};
    std::map<std::int32_t, double> joules;
    // Five applications, 100 to 104, use 10, 9, 8, 7 and 6 joules, so the expected ranking is the
    // order of the names above.
    for (std::int32_t i = 0; i < 5; ++i) {
        dashboard.fakes.addApplication(100 + i, "app" + std::to_string(i), names[i]);
        joules[100 + i] = 10.0 - i;
    }
    // The applications are there for one refresh before the one that brings their joules. The
    // ranking needs that second reading: after a single refresh the window still says that it is
    // gathering data, as the next test shows.
    dashboard.fakes.monitor->refreshNow();
    dashboard.fakes.refreshAfterTwoSeconds(joules);

    const Node tree = dashboard.tree();
    EXPECT_EQ(tree.role, QAccessible::Window);
    EXPECT_EQ(tree.name, "Voltari");
    EXPECT_NE(tree.find(QAccessible::Graphic, "Battery 62 percent, Charging"), nullptr);

    // What a row must export: the title as its name, the figure as its value, the caption as its
    // description.
    struct Row {
        const char* title;
        const char* figure;
        const char* caption;
    };
    // The caption comes from the adapter's 29.5 watts, rounded to 30; the other rows have an empty
    // description.
    for (const Row& row : {Row{"System power usage", "18.7 W", ""}, Row{"To battery", "29.9 W", ""},
                           Row{"Charger output", "48.6 W", "Charger rated at 30 W"}, Row{"Temperature", "31.2°C", ""}}) {
        SCOPED_TRACE(row.title);
        const Node* found = tree.find(QAccessible::StaticText, row.title);
        // Fatal, since the lines after it dereference the result.
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->value, row.figure);
        EXPECT_EQ(found->description, row.caption);
        EXPECT_TRUE(found->children.empty());  // one element: no separate value label beside it
        EXPECT_FALSE(tree.hasName(row.figure));
    }
    EXPECT_NE(tree.find(QAccessible::CheckBox, "Low Power Mode"), nullptr);

    const Node* list = tree.find(QAccessible::List, "App energy usage");
    ASSERT_NE(list, nullptr);
    std::vector<std::string> items;
    // Looks at the direct children alone, so a wrapper element between the list and its items
    // would fail the role check.
    for (const Node& item : list->children) {
        EXPECT_EQ(item.role, QAccessible::ListItem);
        items.push_back(item.name);
    }
    std::vector<std::string> shown;  // as the rows read on screen, top to bottom
    // The expected names are put together from the labels of the row widgets, so the test needs no
    // computed watts of its own.
    for (const ApplicationEnergyRowView* row : dashboard.view.findChild<ApplicationEnergyList*>()->rows()) {
        shown.push_back((row->rankLabel()->text() + ", " + row->nameLabel()->text() + ", " + row->wattsLabel()->text())
                            .toStdString());
    }
    // Fatal, because the indexing below needs five rows.
    ASSERT_EQ(shown.size(), 5u);
    // Ten characters cover the rank, the name and both commas, and leave out the watts.
    EXPECT_EQ(shown[0].substr(0, 10), "1, Editor,");
    EXPECT_EQ(shown[4].substr(0, 9), "5, Music,");
    // Compares number, order and text at once: the exported list must read exactly as the rows do.
    EXPECT_EQ(items, shown);
    EXPECT_FALSE(tree.hasName("Gathering data\u2026"));
    EXPECT_NE(tree.find(QAccessible::Button, "Battery Settings"), nullptr);
    EXPECT_NE(tree.find(QAccessible::Button, "Settings"), nullptr);
}

TEST(ViewAccessibilityTests, HiddenRowsAreOutOfTheTree)
{
    // On battery: no external power, and a negative battery power because the battery is
    // discharging. No application is added and no second reading taken, so the energy list has
    // nothing to show yet.
    ShownDashboard dashboard(PropertyMap{{"CurrentCapacity", 62},
                                         {"ExternalConnected", false},
                                         {"PowerTelemetryData", PropertyMap{{"SystemLoad", 9840}, {"BatteryPower", -9840}}},
                                         {"Temperature", 3043.9}});
    const Node tree = dashboard.tree();  // checks that nothing in it is hidden
    EXPECT_EQ(tree.find(QAccessible::StaticText, "To battery"), nullptr);
    EXPECT_EQ(tree.find(QAccessible::StaticText, "Charger output"), nullptr);
    EXPECT_EQ(tree.find(QAccessible::List, "App energy usage"), nullptr);
    // The placeholder is in the tree just while the list is not; the test above checks the
    // opposite case.
    EXPECT_TRUE(tree.hasName("Gathering data\u2026"));
    EXPECT_NE(tree.find(QAccessible::Graphic, "Battery 62 percent, On battery"), nullptr);
}

TEST(ViewAccessibilityTests, TheSettingsWindowIsAFrameWithTheUnitAsARadioGroup)
{
    // Needed before the view is built, as there is no ShownDashboard here to do it.
    testing::ensureGuiApplication();
    // A new directory means an empty settings file, so the checks below see the defaults and the
    // user's own settings stay untouched. It is declared before the store and so removed after it.
    QTemporaryDir directory;
    PreferenceStore preferences(std::make_unique<QSettings>(directory.filePath(QStringLiteral("p.ini")), QSettings::IniFormat));
    SettingsView view(preferences, [] { return std::make_unique<FakeLoginItemService>(); });
    view.show();
    const Node tree = treeOf(QAccessible::queryAccessibleInterface(&view));
    EXPECT_EQ(tree.role, QAccessible::Window);
    EXPECT_EQ(tree.name, "Voltari Settings");
    const Node* group = tree.find(QAccessible::Grouping, "Temperature Unit");
    ASSERT_NE(group, nullptr);
    // Fatal, because the children are indexed below.
    ASSERT_EQ(group->children.size(), 2u);
    EXPECT_EQ(group->children[0].role, QAccessible::RadioButton);
    EXPECT_EQ(group->children[0].name, "°C");
    // With nothing stored, Celsius is the chosen unit, and exactly one of the two segments is
    // checked.
    EXPECT_TRUE(group->children[0].checked);
    EXPECT_EQ(group->children[1].role, QAccessible::RadioButton);
    EXPECT_EQ(group->children[1].name, "°F");
    EXPECT_FALSE(group->children[1].checked);
    for (const char* name : {"Launch at Login", "Show Percentage in Panel", "Show Power Usage in Panel",
                             "Show \u201CNo battery\u201D in Panel", "Highlight Battery Drain in Yellow"}) {
        EXPECT_NE(tree.find(QAccessible::CheckBox, name), nullptr) << name;
    }
    EXPECT_NE(tree.find(QAccessible::Button, "Quit Voltari"), nullptr);
}

// The names of the controls Tab visits from the first, once round.
std::vector<std::string> tabWalk(QWidget& window)
{
    std::vector<std::string> visited;
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    // May be null when no control has focus yet; the loop then picks the starting point itself.
    QWidget* first = QApplication::focusWidget();
    // The bound ends the walk if focus never returns to the first control, for example when Tab
    // gets caught between two others.
    for (int step = 0; step < 20; ++step) {
        QWidget* focused = QApplication::focusWidget();
        // A Tab sent to the window itself brings focus to a control, and that one becomes the
        // start of the round.
        if (focused == nullptr) {
            QTest::keyClick(&window, Qt::Key_Tab);
            first = focused = QApplication::focusWidget();
        }
        auto* button = qobject_cast<QAbstractButton*>(focused);
        // The accessible name comes first, then a button's text. A control with neither is listed
        // by its class name, so it shows up as an unexpected entry in the comparison and is not
        // lost.
        visited.push_back(!focused->accessibleName().isEmpty() ? focused->accessibleName().toStdString()
                          : button != nullptr                  ? button->text().toStdString()
                                                               : focused->metaObject()->className());
        QTest::keyClick(focused, Qt::Key_Tab);
        // Checked after the key press, so the first control is listed once and not again at the
        // end of the round.
        if (QApplication::focusWidget() == first) {
            break;
        }
    }
    return visited;
}

TEST(ViewAccessibilityTests, TabReachesEveryControlAndSpaceOrEnterOperatesIt)
{
    ShownDashboard dashboard(charging());
    std::vector<std::string> dashboardWalk = tabWalk(dashboard.view);
    // Sorted because the round may start at any control. The test settles which controls are
    // reached, not their order.
    std::sort(dashboardWalk.begin(), dashboardWalk.end());
    EXPECT_EQ(dashboardWalk, (std::vector<std::string>{"Battery Settings", "History", "Low Power Mode", "Settings"}));

    QTemporaryDir directory;
    PreferenceStore preferences(std::make_unique<QSettings>(directory.filePath(QStringLiteral("p.ini")), QSettings::IniFormat));
    SettingsView settings(preferences, [] { return std::make_unique<FakeLoginItemService>(); });
    settings.show();
    // The unit is one stop, at its chosen segment, as a radio group is; the arrows move in it.
    std::vector<std::string> settingsWalk = tabWalk(settings);
    std::sort(settingsWalk.begin(), settingsWalk.end());
    // "°F" is missing on purpose: Tab stops at the chosen segment alone.
    EXPECT_EQ(settingsWalk, (std::vector<std::string>{"Clear History\u2026", "Highlight Battery Drain in Yellow",
                                                      "Launch at Login", "Quit Voltari", "Record History",
                                                      "Show Percentage in Panel", "Show Power Usage in Panel",
                                                      "Show \u201CNo battery\u201D in Panel", "°C"}));

    // Space and Enter on a switch, on a segment and on a button.
    struct Press {
        const char* control;
        Qt::Key key;
    };
    // Finds a button by accessible name or by text, as some carry just one of them. Gives null
    // when there is none, hence the check before the first use.
    const auto control = [&](const char* name) -> QAbstractButton* {
        for (QAbstractButton* button : settings.findChildren<QAbstractButton*>()) {
            if (button->accessibleName() == QString::fromUtf8(name) || button->text() == QString::fromUtf8(name)) {
                return button;
            }
        }
        return nullptr;
    };
    // Qt tells Return on the main keys from Enter on the keypad, so both are pressed, along with
    // Space.
    for (const Press& press : {Press{"Show Percentage in Panel", Qt::Key_Space}, Press{"Show Power Usage in Panel", Qt::Key_Enter},
                               Press{"Highlight Battery Drain in Yellow", Qt::Key_Return}, Press{"Record History", Qt::Key_Space}}) {
        SCOPED_TRACE(press.control);
        QAbstractButton* toggle = control(press.control);
        ASSERT_NE(toggle, nullptr);
        toggle->setFocus(Qt::TabFocusReason);
        // Compared with the state before the press, so the check holds whatever the default of the
        // switch is.
        const bool before = toggle->isChecked();
        QTest::keyClick(toggle, press.key);
        EXPECT_NE(toggle->isChecked(), before);
    }
    // The presses must have reached the stored preferences, not just the look of the switches.
    EXPECT_FALSE(preferences.showsPercentageInMenuBar());
    EXPECT_FALSE(preferences.showsPowerUsageInMenuBar());
    EXPECT_FALSE(preferences.highlightsBatteryDrainInMenuBar());
    EXPECT_FALSE(preferences.recordsHistory());
    control("°C")->setFocus(Qt::TabFocusReason);
    // One arrow press has to move the focus and choose the segment at the same time, and store the
    // unit.
    QTest::keyClick(control("°C"), Qt::Key_Right);
    EXPECT_TRUE(control("°F")->hasFocus());
    EXPECT_TRUE(control("°F")->isChecked());
    EXPECT_EQ(preferences.temperatureUnitText().toStdString(), "fahrenheit");
    // Fahrenheit is chosen at this point, so Space on "°C" is a real change, and Return on "°F"
    // changes it back. That is why the stored unit is Fahrenheit again afterwards.
    for (const Press& press : {Press{"°C", Qt::Key_Space}, Press{"°F", Qt::Key_Return}}) {
        control(press.control)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control(press.control), press.key);
        EXPECT_TRUE(control(press.control)->isChecked()) << press.control;
    }
    EXPECT_EQ(preferences.temperatureUnitText().toStdString(), "fahrenheit");
    // The window just emits a signal, so pressing the button does not end the test program.
    // Exactly one emission is expected for one press.
    QSignalSpy quit(&settings, &SettingsView::quitRequested);
    control("Quit Voltari")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(control("Quit Voltari"), Qt::Key_Enter);
    EXPECT_EQ(quit.count(), 1);
}

} // namespace
} // namespace voltari
