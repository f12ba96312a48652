#include "Fakes/GuiApplication.h"
#include "Views/MenuBar/MenuBarBatteryImage.h"

#include <gtest/gtest.h>

namespace voltari {
namespace {

TEST(MenuBarBatteryImageTest, Smoke)
{
    testing::ensureGuiApplication();
    BatterySnapshot snapshot;
    snapshot.level = 60;
    snapshot.isCharging = true;
    snapshot.isConnectedToPower = true;
    QImage image = MenuBarBatteryImage::render(snapshot, 22, 8, Qt::black);
    image.save("/tmp/glyph.png");
    snapshot.isCharging = false;
    MenuBarBatteryImage::render(snapshot, 22, 8, Qt::black).save("/tmp/glyph-plug.png");
}

} // namespace
} // namespace voltari
