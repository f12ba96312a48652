#include "Desktop/UserLocale.h"
#include "Fakes/GuiApplication.h"
#include "Models/BatterySnapshot.h"
#include "ViewModels/Localization.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <map>
#include <set>
#include <string>

namespace voltari {
namespace {

class StringTableTest : public ::testing::Test {
protected:
    void SetUp() override { testing::ensureGuiApplication(); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(StringTableTest, GermanLocaleSeesGermanAndAnUnknownOneSeesTheKey)
{
    UserLocale locale;
    locale.apply(QLocale(QStringLiteral("de_DE")));
    EXPECT_TRUE(locale.isTranslated());
    EXPECT_EQ(localizedText("Charging"), QStringLiteral("Lädt"));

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
    QLocale::setDefault(QLocale(QStringLiteral("de_AT")));
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    EXPECT_EQ(localizedText("On battery"), QStringLiteral("Batteriebetrieb"));
}

} // namespace
} // namespace voltari
