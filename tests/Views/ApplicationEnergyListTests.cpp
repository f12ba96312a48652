// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/Dashboard/ApplicationEnergyList.h"

#include "Desktop/ApplicationIconCache.h"
#include "Fakes/GuiApplication.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace voltari {
namespace {

AppEnergy application(std::string id, std::string name, double watts, IconRef icon = nullptr)
{
    return AppEnergy{std::move(id), std::move(name), watts, std::move(icon)};
}

// The list as the dashboard's middle column holds it: 348 points wide.
struct ShownList {
    ShownList() : list((testing::ensureGuiApplication(), icons))
    {
        list.setFixedWidth(348);
        list.show();
    }

    void set(std::vector<AppEnergy> applications)
    {
        list.setApplications(applications);
        QApplication::processEvents();  // lays the rows out
    }

    std::vector<std::string> shown() const
    {
        std::vector<std::string> lines;
        for (const ApplicationEnergyRowView* row : list.rows()) {
            lines.push_back(row->rankLabel()->text().toStdString() + " " + row->nameLabel()->text().toStdString()
                            + " " + row->wattsLabel()->text().toStdString());
        }
        return lines;
    }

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
    EXPECT_EQ(shown.shown(), (std::vector<std::string>{
                                 "1 Low 0.50 W",
                                 "2 High 3.00 W",
                                 "3 Twin 1.25 W",
                                 "4 Twin 1.00 W",
                                 "5 100% %d %@ %lld less than 0.01 W",
                                 "6 line\\nbreak 0.01 W",  // a sixth entry, if ever given, is rank 6
                             }));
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
    const QPointer<ApplicationEnergyRowView> a = shown.list.rows()[0];
    const QPointer<ApplicationEnergyRowView> b = shown.list.rows()[1];
    const QPointer<ApplicationEnergyRowView> c = shown.list.rows()[2];

    shown.set({application("c", "C", 4), application("a", "A", 3)});
    ASSERT_EQ(shown.list.rows().size(), 2u);
    EXPECT_EQ(shown.list.rows()[0], c.data());
    EXPECT_EQ(shown.list.rows()[1], a.data());
    EXPECT_TRUE(b.isNull());  // gone from the list, gone from the window
    EXPECT_EQ(shown.shown(), (std::vector<std::string>{"1 C 4.00 W", "2 A 3.00 W"}));
    EXPECT_LT(c->geometry().top(), a->geometry().top());
}

TEST(ApplicationEnergyListTests, ALongNameIsCutWhileTheWattsStayAtTheEnd)
{
    ShownList shown;
    shown.set({application("long", std::string(20, 'W') + " Helper (Renderer) " + std::string(40, 'x'), 12.5),
                                application("short", "Editor", 1.5)});
    const ApplicationEnergyRowView& cut = *shown.list.rows()[0];
    const ApplicationEnergyRowView& whole = *shown.list.rows()[1];
    EXPECT_TRUE(cut.nameLabel()->isElided());
    EXPECT_TRUE(cut.nameLabel()->displayedText().endsWith(QChar(0x2026)));
    EXPECT_FALSE(whole.nameLabel()->isElided());
    EXPECT_EQ(cut.height(), whole.height());  // still one line
    for (const ApplicationEnergyRowView* row : {&cut, &whole}) {
        EXPECT_EQ(row->wattsLabel()->geometry().right(), row->width() - 1);
        EXPECT_LE(row->nameLabel()->geometry().right(), row->wattsLabel()->geometry().left());
    }
}

TEST(ApplicationEnergyListTests, TheIconFillsItsBoxOrTheAppSymbolIsInset)
{
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("editor.png"));
    QImage image(48, 32, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(path));

    ShownList shown;
    const IconRef icon = std::make_shared<const Icon>(Icon{path.toStdString()});
    const IconRef missing = std::make_shared<const Icon>(Icon{"/nonexistent/icon.png"});
    shown.set({application("with", "With icon", 2, icon), application("without", "Without", 1),
                                application("missing", "Missing file", 0.5, missing)});
    const ApplicationIconView& withIcon = *shown.list.rows()[0]->iconView();
    EXPECT_TRUE(withIcon.hasIcon());
    EXPECT_EQ(withIcon.size(), QSize(24, 24));
    EXPECT_EQ(withIcon.imageRect(), QRectF(0, 0, 24, 24));
    for (const ApplicationEnergyRowView* row : {shown.list.rows()[1], shown.list.rows()[2]}) {
        EXPECT_FALSE(row->iconView()->hasIcon());
        EXPECT_EQ(row->iconView()->imageRect(), QRectF(4, 4, 16, 16));
    }

    // Drawn: the wide image fitted with its aspect kept, centred (48 × 32 into 24 × 16).
    const QImage drawn = const_cast<ApplicationIconView&>(withIcon).grab().toImage();
    const qreal ratio = drawn.devicePixelRatio();
    EXPECT_EQ(drawn.pixelColor(QPoint(12, 12) * ratio), QColor(Qt::darkCyan));
    EXPECT_NE(drawn.pixelColor(QPoint(12, 2) * ratio), QColor(Qt::darkCyan));
}

// Whether a drawn "kwin_x11" shows its underscore: ink under the "_" below the lowest ink of
// "kwin" (letters that sit on the baseline), where nothing but the underscore draws.
bool drawsTheUnderscore(QWidget& label, const QString& text)
{
    const QImage drawn = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int background = drawn.pixelColor(drawn.width() - 1, 0).lightness();  // past the text
    const auto inked = [&](int x, int y) { return std::abs(drawn.pixelColor(x, y).lightness() - background) > 60; };
    const QFontMetrics metrics(label.font());
    const int left = label.contentsRect().left();
    const int underscore = int(text.indexOf(QLatin1Char('_')));
    // The underscore's outline starts a pixel before its advance, its antialiasing one more.
    const int beforeEnd = left + metrics.horizontalAdvance(text.left(underscore)) - 3;
    int baseline = -1;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = left; x <= beforeEnd; ++x) {
            baseline = inked(x, y) ? y : baseline;
        }
    }
    const int from = beforeEnd + 4;
    const int to = left + metrics.horizontalAdvance(text.left(underscore + 1)) - 2;
    for (int y = baseline + 1; baseline >= 0 && y < drawn.height(); ++y) {
        for (int x = from; x <= std::min(to, drawn.width() - 1); ++x) {
            if (inked(x, y)) {
                return true;
            }
        }
    }
    return false;
}

TEST(ApplicationEnergyListTests, AnUnderscoreInANameIsDrawnAtEveryFontSize)
{
    testing::ensureGuiApplication();
    const QFont original = QApplication::font();
    const QString name = QStringLiteral("kwin_x11");
    for (const qreal points : {7.5, 9.0, 10.0, 11.0, 12.0, 13.5}) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(points);
        QApplication::setFont(font);
        ShownList shown;
        shown.set({application("kwin", name.toStdString(), 1.5)});
        auto& label = const_cast<ElidedLabel&>(*shown.list.rows()[0]->nameLabel());
        ASSERT_FALSE(label.isElided());
        EXPECT_TRUE(drawsTheUnderscore(label, name)) << points << " pt";
        // The plain labels of the window (ranks, values, section titles), each at the height it asks for.
        for (const TextStyle style : {TextStyle::body, TextStyle::headline, TextStyle::subheadline, TextStyle::caption}) {
            StyledLabel plain(style, StyledLabel::Tone::primary);
            plain.setText(name);
            plain.resize(plain.sizeHint());
            EXPECT_TRUE(drawsTheUnderscore(plain, name)) << points << " pt, style " << int(style);
        }
    }
    QApplication::setFont(original);
}

} // namespace
} // namespace voltari
