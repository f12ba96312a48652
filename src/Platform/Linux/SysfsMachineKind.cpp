#include "Platform/Linux/SysfsMachineKind.h"

#include <fstream>
#include <algorithm>
#include <string>
#include <string_view>
#include <system_error>

namespace voltari {
namespace {

namespace fs = std::filesystem;

// Small sysfs attributes only (a DMI string, the device tree's compatible list): 4 KB is
// far more than either holds.
std::string readSmallFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::string text;
    text.resize(4096);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    return text;
}

bool pathExists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

bool hasAppleSMCDriver(const fs::path& sysfsRoot)
{
    return pathExists(sysfsRoot / "devices" / "platform" / "applesmc.768")  // Intel Macs
        || pathExists(sysfsRoot / "module" / "applesmc")
        || pathExists(sysfsRoot / "module" / "macsmc")                      // Apple Silicon
        || pathExists(sysfsRoot / "module" / "macsmc_hwmon");
}

bool hasAppleFirmwareVendor(const fs::path& sysfsRoot)
{
    std::string vendor = readSmallFile(sysfsRoot / "class" / "dmi" / "id" / "sys_vendor");
    while (!vendor.empty() && (vendor.back() == '\n' || vendor.back() == ' ')) {
        vendor.pop_back();
    }
    return vendor == "Apple Inc.";
}

// The root node's "compatible" is a list of NUL-terminated strings, most specific first
// ("apple,j314s", "apple,t6000", "apple,arm-platform").
bool hasAppleDeviceTree(const fs::path& sysfsRoot)
{
    const std::string compatible = readSmallFile(sysfsRoot / "firmware" / "devicetree" / "base" / "compatible");
    std::string_view rest(compatible);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\0');
        const std::string_view entry = rest.substr(0, end);
        if (entry.starts_with("apple,")) {
            return true;
        }
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
    }
    return false;
}

} // namespace

MachineKind readMachineKind(const std::filesystem::path& sysfsRoot)
{
    const bool isMac = hasAppleSMCDriver(sysfsRoot) || hasAppleFirmwareVendor(sysfsRoot)
        || hasAppleDeviceTree(sysfsRoot);
    return isMac ? MachineKind::Mac : MachineKind::Other;
}

} // namespace voltari
