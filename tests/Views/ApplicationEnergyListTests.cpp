// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/Dashboard/ApplicationEnergyList.h"

#include "Desktop/ApplicationIconCache.h"
#include "Fakes/GuiApplication.h"

#include <QImage>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace voltari {
namespace {

// Checks a widget that lists applications with their power use, from the texts and order of its
// rows down to the pixels of their icons. The application helper builds one entry, ShownList::set
// hands a list over and lets the layout run, and ShownList::shown reads the rows back as the lines
// a user would see. A row is tied to its entry's id, and the order shown depends on the previous
// list as well as the new one, so tests of updates call set twice on the same ShownList.
// drawnExtent measures a rendered icon where the widget's own geometry would not be proof enough.
AppEnergy application(std::string id, std::string name, double watts, IconRef icon = nullptr)
{
    return AppEnergy{std::move(id), std::move(name), watts, std::move(icon)};
}

// The list as the dashboard's middle column holds it: 348 points wide.
struct ShownList {
    // The comma expression sets up the application first and then passes icons on, because a
    // QWidget cannot be created without a QApplication. The inner parentheses keep it a single
    // argument.
    ShownList() : list((testing::ensureGuiApplication(), icons))
    {
        list.setFixedWidth(348);
        // isVisible() is false for a child of a window that is not shown, so the placeholder
        // checks depend on this.
        list.show();
    }

    void set(std::vector<AppEnergy> applications)
    {
        list.setApplications(applications);
        QApplication::processEvents();  // lays the rows out
    }

    // Joins rank, name and watts with single spaces: the first entry with the name Low and 0.5 W
    // reads "1 Low 0.50 W".
    std::vector<std::string> shown() const
    {
        std::vector<std::string> lines;
        for (const ApplicationEnergyRowView* row : list.rows()) {
            lines.push_back(row->rankLabel()->text().toStdString() + " " + row->nameLabel()->text().toStdString()
                            + " " + row->wattsLabel()->text().toStdString());
        }
        return lines;
    }

    // Declared before list, since members are initialised in declaration order and the list's
    // initialiser uses it.
    ApplicationIconCache icons;
    ApplicationEnergyList list;
};

TEST(ApplicationEnergyListTests, RowsInTheOrderReceivedWithNamesAsPlainText)
{
    ShownList shown;
    shown.set({
        application("org.example.Low", "Low", 0.5),
        application("org.example.High", "High", 3.0),  // not sorted: shown as received
        application("a.desktop", "Twin", 1.25),
        application("b.desktop", "Twin", 1.0),  // same name, other id: its own row
        application("odd", "100% %d %@ %lld", 0.004),
        application("pid-9", "line\nbreak", 0.01),
    });
    // Watts have two decimals, and 0.004 becomes "less than 0.01 W" while exactly 0.01 is still
    // written as a figure. Percent signs in a name pass through uninterpreted, and a line break
    // appears as a backslash and an n, which keeps the row on one line.
    EXPECT_EQ(shown.shown(), (std::vector<std::string>{
                                 "1 Low 0.50 W",
                                 "2 High 3.00 W",
                                 "3 Twin 1.25 W",
                                 "4 Twin 1.00 W",
                                 "5 100% %d %@ %lld less than 0.01 W",
                                 "6 line\\nbreak 0.01 W",  // a sixth entry, if ever given, is rank 6
                             }));
    // Dividers stand between rows: six rows have five, and the single row below has none.
    EXPECT_EQ(shown.list.dividers().size(), 5u);
    EXPECT_FALSE(shown.list.placeholder()->isVisible());

    shown.set({application("solo", "Solo", 2)});
    EXPECT_EQ(shown.shown(), (std::vector<std::string>{"1 Solo 2.00 W"}));
    EXPECT_TRUE(shown.list.dividers().empty());

    shown.set({});
    EXPECT_TRUE(shown.list.placeholder()->isVisible());
    EXPECT_TRUE(shown.list.rows().empty());
}

TEST(ApplicationEnergyListTests, ARowKeepsItsWidgetWhereverItMoves)
{
    ShownList shown;
    shown.set({application("a", "A", 3), application("b", "B", 2), application("c", "C", 1)});
    // A QPointer turns null when its widget is destroyed, so b can be tested after the update; a
    // raw pointer would dangle.
    const QPointer<ApplicationEnergyRowView> a = shown.list.rows()[0];
    const QPointer<ApplicationEnergyRowView> b = shown.list.rows()[1];
    const QPointer<ApplicationEnergyRowView> c = shown.list.rows()[2];

    // C rises from third to first with a new figure, A drops to second and B is left out. The
    // widgets have to follow the ids, not the positions.
    shown.set({application("c", "C", 4), application("a", "A", 3)});
    ASSERT_EQ(shown.list.rows().size(), 2u);
    EXPECT_EQ(shown.list.rows()[0], c.data());
    EXPECT_EQ(shown.list.rows()[1], a.data());
    EXPECT_TRUE(b.isNull());  // gone from the list, gone from the window
    EXPECT_EQ(shown.shown(), (std::vector<std::string>{"1 C 4.00 W", "2 A 3.00 W"}));
    // Compares positions on screen too, since the rows could be in the right order in the vector
    // and still be laid out in the old one.
    EXPECT_LT(c->geometry().top(), a->geometry().top());
}

TEST(ApplicationEnergyListTests, ALongNameIsCutWhileTheWattsStayAtTheEnd)
{
    ShownList shown;
    // The name has 20 + 19 + 40 = 79 characters, far too many for a list 348 points wide.
    shown.set({application("long", std::string(20, 'W') + " Helper (Renderer) " + std::string(40, 'x'), 12.5),
                                application("short", "Editor", 1.5)});
    const ApplicationEnergyRowView& cut = *shown.list.rows()[0];
    const ApplicationEnergyRowView& whole = *shown.list.rows()[1];
    EXPECT_TRUE(cut.nameLabel()->isElided());
    EXPECT_TRUE(cut.nameLabel()->displayedText().endsWith(QChar(0x2026)));
    EXPECT_FALSE(whole.nameLabel()->isElided());
    EXPECT_EQ(cut.height(), whole.height());  // still one line
    for (const ApplicationEnergyRowView* row : {&cut, &whole}) {
        // QRect::right() is left + width - 1, so a label flush with the end of a 300-point row has
        // its right at 299.
        EXPECT_EQ(row->wattsLabel()->geometry().right(), row->width() - 1);
        EXPECT_LE(row->nameLabel()->geometry().right(), row->wattsLabel()->geometry().left());
    }
}

// The extent of what was drawn, in points.
QRect drawnExtent(const ApplicationIconView& view)
{
    // grab() is not a const member, hence the cast. The image it gives is in device pixels.
    const QImage drawn = const_cast<ApplicationIconView&>(view).grab().toImage();
    QRect extent;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (drawn.pixelColor(x, y) != view.palette().color(QPalette::Window)) {
                // Uniting with a null rectangle gives the other one, so the extent starts at the
                // first pixel that differs from the background and stays null if none does.
                extent |= QRect(x, y, 1, 1);
            }
        }
    }
    const qreal ratio = drawn.devicePixelRatio();
    // Back from device pixels to points: at a ratio of 2, a left of 4 and a width of 40 become 2
    // and 20.
    return {QPoint(qRound(extent.left() / ratio), qRound(extent.top() / ratio)),
            QSize(qRound(extent.width() / ratio), qRound(extent.height() / ratio))};
}

TEST(ApplicationEnergyListTests, IconsOfEverySizeAndThePlaceholderShareOneImageBox)
{
    // Declared before the list, so the image files are removed after the list that shows them is
    // gone.
    QTemporaryDir directory;
    const auto iconOf = [&](const char* name, QSize size) {
        const QString path = directory.filePath(QString::fromLatin1(name));
        QImage image(size, QImage::Format_ARGB32);
        // A new QImage has undefined content; one opaque colour makes the drawn extent equal the
        // whole image.
        image.fill(Qt::darkCyan);
        // An ASSERT would not compile here, because it returns without a value and this lambda
        // returns an icon.
        EXPECT_TRUE(image.save(path));
        return std::make_shared<const Icon>(Icon{path.toStdString()});
    };
    ShownList shown;
    // This entry has an icon, but its file cannot be loaded, so it must end up with the
    // placeholder like the entry without one.
    const IconRef missing = std::make_shared<const Icon>(Icon{"/nonexistent/icon.png"});
    shown.set({application("small", "Small icon", 4, iconOf("small.png", {16, 16})),
               application("large", "Large icon", 3, iconOf("large.png", {64, 64})),
               application("wide", "Wide icon", 2, iconOf("wide.png", {48, 32})),
               application("without", "Without", 1), application("missing", "Missing file", 0.5, missing)});
    const std::vector<ApplicationEnergyRowView*> rows = shown.list.rows();
    for (const ApplicationEnergyRowView* row : rows) {
        SCOPED_TRACE(row->nameLabel()->text().toStdString());
        EXPECT_EQ(row->iconView()->size(), QSize(24, 24));
        // A margin of 2 on each side of 20 fills the view: 2 + 20 + 2 = 24.
        EXPECT_EQ(row->iconView()->imageRect(), QRectF(2, 2, 20, 20));
    }
    EXPECT_TRUE(rows[0]->iconView()->hasIcon());
    EXPECT_FALSE(rows[3]->iconView()->hasIcon());
    EXPECT_FALSE(rows[4]->iconView()->hasIcon());

    // Drawn: a small and a large image at the same 20 points; the wide one fitted with its
    // aspect kept (48 × 32 into 20 × 13), centred; the placeholder no larger than the box.
    EXPECT_EQ(drawnExtent(*rows[0]->iconView()), QRect(2, 2, 20, 20));
    EXPECT_EQ(drawnExtent(*rows[1]->iconView()), QRect(2, 2, 20, 20));
    const QRect wide = drawnExtent(*rows[2]->iconView());
    EXPECT_EQ(wide.width(), 20);
    // 32 × 20 / 48 is 13.33, so centred in the box the image spans y 5.33 to 18.67. At one pixel a
    // point it can touch rows 5 to 18, which gives a height of 14 and a centre of 11, both within
    // the tolerance of 1.
    EXPECT_NEAR(wide.height(), 13, 1);
    EXPECT_NEAR(wide.center().y(), 12, 1);
    const QRect placeholder = drawnExtent(*rows[3]->iconView());
    EXPECT_TRUE(QRect(2, 2, 20, 20).contains(placeholder)) << placeholder.x() << "," << placeholder.y() << " "
                                                            << placeholder.width() << "x" << placeholder.height();
    // The longer side must reach 18 of the box's 20 points, so the placeholder looks about as
    // large as an icon.
    EXPECT_GE(std::max(placeholder.width(), placeholder.height()), 18);
}

TEST(ApplicationEnergyListTests, EntriesThatReadTheSameKeepTheOrderTheyWereShownIn)
{
    struct Case {
        const char* what;
        std::vector<AppEnergy> next;
        std::vector<std::string> shown;
    };
    // Shown first: A 0.50, B 0.004, C 0.003, D 0.002 ("less than 0.01 W" three times).
    const std::vector<AppEnergy> first{application("a", "A", 0.5), application("b", "B", 0.004),
                                       application("c", "C", 0.003), application("d", "D", 0.002)};
    // Entries whose watts read the same take their earlier order, whatever the exact values. In
    // the second case C with 0.0149 comes before B with 0.0101, but both read 0.01 W, so B stays
    // ahead. In the third, D reads 0.90 W and moves to the top, while B and C still tie. In the
    // last, E was not shown before and goes behind C. Ranks are numbered after this reordering.
    const std::vector<Case> cases{
        {"ties broken the other way", {application("a", "A", 0.5), application("d", "D", 0.004),
                                        application("c", "C", 0.004), application("b", "B", 0.001)},
         {"1 A 0.50 W", "2 B less than 0.01 W", "3 C less than 0.01 W", "4 D less than 0.01 W"}},
        {"two digits alike", {application("a", "A", 0.5), application("c", "C", 0.0149), application("b", "B", 0.0101)},
         {"1 A 0.50 W", "2 B 0.01 W", "3 C 0.01 W"}},
        {"a figure that differs moves", {application("d", "D", 0.9), application("a", "A", 0.5),
                                          application("c", "C", 0.004), application("b", "B", 0.004)},
         {"1 D 0.90 W", "2 A 0.50 W", "3 B less than 0.01 W", "4 C less than 0.01 W"}},
        {"a newcomer after those shown", {application("a", "A", 0.5), application("e", "E", 0.004),
                                           application("c", "C", 0.004)},
         {"1 A 0.50 W", "2 C less than 0.01 W", "3 E less than 0.01 W"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new list for each case, so that the order remembered is the one from first and not
        // from the case before.
        ShownList shown;
        shown.set(first);
        shown.set(c.next);
        EXPECT_EQ(shown.shown(), c.shown);
    }
}

} // namespace
} // namespace voltari
