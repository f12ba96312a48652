// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/Dashboard/ViewAccessibility.h"

#include "Views/Dashboard/ApplicationEnergyList.h"
#include "Views/Dashboard/BusyIndicator.h"
#include "Views/Dashboard/ElidedLabel.h"
#include "Views/Dashboard/Divider.h"
#include "Views/Dashboard/FramedButton.h"
#include "Views/Dashboard/MetricCard.h"
#include "Views/Dashboard/NumericTextLabel.h"
#include "Views/Dashboard/SymbolView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

#include <algorithm>

namespace voltari {
namespace {

// Decides what the accessibility tree says about the dashboard's widgets. Qt asks the factory
// viewAccessible for an interface by class name; it tests the widget's type from the particular to
// the general, and a null answer leaves the widget to Qt. The kind of interface is settled when it
// is made, but names, figures and child lists are read from the widgets at each query. The factory
// has to be installed before a widget's interface is first requested, since Qt keeps the one it
// made.
bool isDecoration(const QWidget* widget)
{
    return qobject_cast<const Divider*>(widget) != nullptr || qobject_cast<const SymbolView*>(widget) != nullptr;
}

// Shown child widgets in reading order.
QList<QWidget*> shownChildren(const QWidget* widget)
{
    QList<QWidget*> shown;
    for (QObject* child : widget->children()) {
        auto* childWidget = qobject_cast<QWidget*>(child);
        // isHidden asks about the child itself, so a child that merely sits in an invisible parent
        // is still listed. Windows are left out because a dialog can be a child object without
        // being part of its parent's area.
        if (childWidget != nullptr && !childWidget->isWindow() && !childWidget->isHidden() && !isDecoration(childWidget)) {
            shown.push_back(childWidget);
        }
    }
    const bool mirrored = widget->layoutDirection() == Qt::RightToLeft;
    // Only widgets with exactly equal tops count as one line. Children at top 10, left 200, then
    // top 10, left 12, then top 40 are read second, first, third; in a mirrored layout first,
    // second, third. The stable sort keeps child order for widgets at the same place.
    std::stable_sort(shown.begin(), shown.end(), [mirrored](const QWidget* a, const QWidget* b) {
        if (a->geometry().top() != b->geometry().top()) {
            return a->geometry().top() < b->geometry().top();
        }
        return mirrored ? a->geometry().left() > b->geometry().left() : a->geometry().left() < b->geometry().left();
    });
    return shown;
}

// Interfaces are made (and kept) as soon as a widget announces a change, often before its
// owner has set it up: what may change later is read when asked.
class ContainerAccessible : public QAccessibleWidget {
public:
    ContainerAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QAccessible::Role role() const override
    {
        const QVariant role = widget()->property(kAccessibleRoleProperty);
        // The role given at construction is only the fallback: a property set after the interface
        // was made still takes effect.
        return role.isValid() ? static_cast<QAccessible::Role>(role.toInt()) : QAccessibleWidget::role();
    }

    // This method, child and indexOfChild must all go through shownChildren so that their indexes
    // agree. The list is built anew on each call, so an index holds only until a child is shown,
    // hidden or moved.
    int childCount() const override { return static_cast<int>(shownChildren(widget()).size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> shown = shownChildren(widget());
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child == nullptr) {
            return -1;
        }
        // A child that was filtered out is not in the list and gives -1, as does an object that is
        // not a widget, because the cast then yields null.
        return static_cast<int>(shownChildren(widget()).indexOf(qobject_cast<QWidget*>(child->object())));
    }
};

// Gives a null string for any other kind of widget and for a null pointer, which viewAccessible
// takes to mean a row without a figure.
QString figureOf(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    if (const auto* numeric = qobject_cast<const NumericTextLabel*>(widget)) {
        return numeric->text();
    }
    return {};
}

// A row with a title and a figure as one element, its figure as its text.
class FigureRowAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit FigureRowAccessible(DashboardRow* row) : QAccessibleWidget(row, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override
    {
        const DashboardRow& row = *static_cast<const DashboardRow*>(widget());
        switch (kind) {
        case QAccessible::Name:
            return row.titleLabel()->text();
        case QAccessible::Value:
            return figure();
        case QAccessible::Description:
            // A hidden caption label may still hold text, which must not be read out while it is
            // not on screen.
            return row.captionLabel()->isHidden() ? QString() : row.captionLabel()->text();
        default:
            return QAccessibleWidget::text(kind);
        }
    }
    // With no children reported, the title, figure and caption are not also offered as separate
    // elements.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Qt finds the text interface only through this call. The cast to the base matters: with
        // two base classes, a plain this turned into a void pointer would point at the wrong one.
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this)
                                                  : QAccessibleWidget::interface_cast(type);
    }

    // The figure as read-only text without a caret.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override
    {
        const QString shown = figure();
        // A negative end means the end of the text, and an end before the start gives an empty
        // string: with 4 characters, (1, -1) yields the last three and (3, 1) yields nothing.
        start = std::clamp(start, 0, static_cast<int>(shown.size()));
        end = end < 0 ? static_cast<int>(shown.size()) : std::clamp(end, start, static_cast<int>(shown.size()));
        return shown.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(figure().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // The whole figure is reported as a single run without attributes.
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    QString figure() const { return figureOf(static_cast<const DashboardRow*>(widget())->trailing()); }
};

class ApplicationRowAccessible final : public QAccessibleWidget {
public:
    explicit ApplicationRowAccessible(ApplicationEnergyRowView* row) : QAccessibleWidget(row, QAccessible::ListItem) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name) {
            return QAccessibleWidget::text(kind);
        }
        const auto& row = *static_cast<const ApplicationEnergyRowView*>(widget());
        // Composed from the labels themselves, so the spoken name matches the row on screen: "1",
        // "Editor" and "3.2 W" give "1, Editor, 3.2 W".
        return row.rankLabel()->text() + QStringLiteral(", ") + row.nameLabel()->text() + QStringLiteral(", ")
               + row.wattsLabel()->text();
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

// A push button, or a segment of a segmented control as a radio button.
class FramedButtonAccessible final : public QAccessibleWidget {
public:
    explicit FramedButtonAccessible(FramedButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QAccessible::Role role() const override
    {
        // Tested before isCheckable, or a checkable segment would be announced as a check box.
        if (button().segment() != FramedButton::Segment::none) {
            return QAccessible::RadioButton;
        }
        return button().isCheckable() ? QAccessible::CheckBox : QAccessible::Button;
    }
    QString text(QAccessible::Text kind) const override
    {
        // A name set explicitly wins; otherwise the button's text serves without its mnemonic
        // mark, so "&Save" is read as "Save".
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return QString(button().text()).remove(QLatin1Char('&'));
        }
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // The base class knows the widget but not the button, so these three states have to be
        // added here.
        state.checkable = button().isCheckable();
        state.checked = button().isChecked();
        state.pressed = button().isDown();
        return state;
    }
    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action == pressAction()) {
            // click acts as a user's press does: it toggles a checkable button, emits the usual
            // signals and does nothing while the button is disabled.
            button().click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    FramedButton& button() const { return *static_cast<FramedButton*>(widget()); }
};

QAccessibleInterface* viewAccessible(const QString& className, QObject* object)
{
    // Qt asks again with the name of each base class until a factory answers. Without the name
    // check, an unknown widget subclass would come round as "QWidget" and be taken for a plain
    // container.
    if (object == nullptr || !object->isWidgetType() || className != QLatin1String(object->metaObject()->className())) {
        return nullptr;  // answered for the object's own class only; Qt's own for the rest
    }
    auto* widget = static_cast<QWidget*>(object);
    const bool ours = className.startsWith(QLatin1String("voltari::"));
    if (widget->isWindow() && ours) {
        return new ContainerAccessible(widget, QAccessible::Window);
    }
    if (auto* application = qobject_cast<ApplicationEnergyRowView*>(widget)) {
        return new ApplicationRowAccessible(application);
    }
    if (auto* row = qobject_cast<DashboardRow*>(widget)) {
        // Without a figure the row becomes a group instead, so the widgets inside it stay
        // reachable.
        if (!figureOf(row->trailing()).isNull()) {
            return new FigureRowAccessible(row);
        }
        return new ContainerAccessible(widget, QAccessible::Grouping);
    }
    if (auto* button = qobject_cast<FramedButton*>(widget)) {
        return new FramedButtonAccessible(button);
    }
    if (qobject_cast<NumericTextLabel*>(widget) != nullptr || qobject_cast<ElidedLabel*>(widget) != nullptr) {
        return new QAccessibleWidget(widget, QAccessible::StaticText);  // named by their text
    }
    if (qobject_cast<BusyIndicator*>(widget) != nullptr) {
        return new QAccessibleWidget(widget, QAccessible::Animation);
    }
    const QVariant role = widget->property(kAccessibleRoleProperty);
    if (role.isValid()) {
        return new ContainerAccessible(widget, static_cast<QAccessible::Role>(role.toInt()));
    }
    // Labels and buttons of ours that got this far are turned down, so Qt goes on to their base
    // classes and uses its own interfaces for them.
    if (className == QLatin1String("QWidget") || (ours && qobject_cast<QLabel*>(widget) == nullptr
                                                  && qobject_cast<QAbstractButton*>(widget) == nullptr)) {
        // Plain containers and ours that hold others: the hidden ones left out.
        return widget->children().isEmpty() ? nullptr : new ContainerAccessible(widget, QAccessible::Client);
    }
    return nullptr;
}

} // namespace

void installViewAccessibility()
{
    // The initialiser of a local static runs once, so repeated calls do nothing. installFactory
    // returns nothing, hence the comma expression that supplies a value to store.
    static const bool isInstalled = (QAccessible::installFactory(viewAccessible), true);
    Q_UNUSED(isInstalled);
}

} // namespace voltari
