#include "Platform/Linux/SysfsBatteryRegistry.h"

#include "Platform/Linux/FileDescriptor.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace voltari {

namespace {

// Every attribute we read is a number or a short enum text; anything longer is not ours.
constexpr std::size_t kAttributeBufferSize = 128;
using AttributeBuffer = std::array<char, kAttributeBufferSize>;

// The registry's "no estimate" time.
constexpr std::int64_t kNoTimeEstimate = 65535;

// Attributes go through readTrimmed: absent when the file is missing, is not a regular file,
// cannot be read (sysfs answers ENODATA or ENODEV for an unknown value), is empty, or does
// not fit the buffer.
// `exists` tells a missing file from one that is present but gave no value.
std::optional<std::int64_t> readInteger(int dirFd, const char* name, bool* exists = nullptr)
{
    const auto value = readNumber<std::int64_t>(dirFd, name);
    if (exists != nullptr) {
        *exists = value || ::faccessat(dirFd, name, F_OK, 0) == 0;
    }
    return value;
}

// value / divisor rounded to nearest, halves away from zero; divisor > 0. Cannot overflow.
std::int64_t divideRounded(std::int64_t value, std::int64_t divisor)
{
    std::int64_t quotient = value / divisor;
    const std::int64_t remainder = value % divisor;
    if (remainder >= 0 ? 2 * remainder >= divisor : -2 * remainder >= divisor) {
        quotient += remainder >= 0 ? 1 : -1;
    }
    return quotient;
}

// A computed value back to an integer; absent when it is not finite or far outside any
// plausible reading.
std::optional<std::int64_t> roundedInteger(double value)
{
    constexpr double kLimit = 1e15;
    if (!std::isfinite(value) || std::fabs(value) > kLimit) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(std::llround(value));
}

enum class SupplyKind { Battery, LinePower, Other };

SupplyKind supplyKind(std::string_view type)
{
    if (type == "Battery") {
        return SupplyKind::Battery;
    }
    // USB_C, USB_PD, USB_PD_DRP, USB_DCP, ... are older kernels' names for USB supplies.
    if (type == "Mains" || type.starts_with("USB")) {
        return SupplyKind::LinePower;
    }
    return SupplyKind::Other;
}

enum class BatteryStatus { Other, Charging, Discharging };

BatteryStatus batteryStatus(std::optional<std::string_view> status)
{
    if (status == "Charging") {
        return BatteryStatus::Charging;
    }
    if (status == "Discharging") {
        return BatteryStatus::Discharging;
    }
    return BatteryStatus::Other;
}

// A current or power with its sign from the status. Most drivers (ACPI) report magnitudes
// while the ABI wants negative for discharging, so only the status tells the direction.
// In the other states (Full, Not charging, Unknown) a magnitude driver's non-zero rate has
// no direction (firmware may report the system's draw), and the battery neither takes nor
// gives meaningful power: 0.
std::optional<std::int64_t> signedByStatus(std::optional<std::int64_t> value, BatteryStatus status)
{
    if (!value || *value == std::numeric_limits<std::int64_t>::min()) {
        return std::nullopt;
    }
    const std::int64_t magnitude = *value < 0 ? -*value : *value;
    switch (status) {
    case BatteryStatus::Charging:
        return magnitude;
    case BatteryStatus::Discharging:
        return -magnitude;
    case BatteryStatus::Other:
        break;
    }
    return 0;
}

// A supply whose scope is Device powers a peripheral (a mouse's battery, a USB-C port that
// only feeds an accessory), not this system.
bool isDeviceScoped(int supplyFd)
{
    AttributeBuffer buffer;
    return readTrimmed(supplyFd, "scope", buffer) == "Device";
}

// A sum over the system batteries that knows whether every battery contributed.
struct Total {
    std::int64_t sum = 0;
    int count = 0;
    bool overflowed = false;

    void add(std::optional<std::int64_t> value)
    {
        if (!value) {
            return;
        }
        if (__builtin_add_overflow(sum, *value, &sum)) {
            overflowed = true;
        }
        ++count;
    }

    // The sum when all `batteries` contributed, else absent.
    std::optional<std::int64_t> ofAll(int batteries) const
    {
        if (overflowed || batteries == 0 || count != batteries) {
            return std::nullopt;
        }
        return sum;
    }

    // The mean of those that contributed.
    std::optional<std::int64_t> mean() const
    {
        if (overflowed || count == 0) {
            return std::nullopt;
        }
        return divideRounded(sum, count);
    }
};

std::optional<std::int64_t> percent(std::optional<std::int64_t> now, std::optional<std::int64_t> full)
{
    if (!now || !full || *full <= 0) {
        return std::nullopt;
    }
    return roundedInteger(100.0 * static_cast<double>(*now) / static_cast<double>(*full));
}

// Hours to fill `missing` (µWh or µAh) at `rate` (µW or µA), in minutes. Past the
// registry's 16-bit field it is no estimate.
std::int64_t minutesToFill(std::optional<std::int64_t> missing, std::optional<std::int64_t> rate)
{
    if (!missing || !rate || *missing < 0 || *rate <= 0) {
        return kNoTimeEstimate;
    }
    const auto minutes = roundedInteger(60.0 * static_cast<double>(*missing) / static_cast<double>(*rate));
    if (!minutes || *minutes > kNoTimeEstimate) {
        return kNoTimeEstimate;
    }
    return *minutes;
}

std::optional<std::int64_t> difference(std::optional<std::int64_t> full, std::optional<std::int64_t> now)
{
    std::int64_t result = 0;
    if (!full || !now || __builtin_sub_overflow(*full, *now, &result)) {
        return std::nullopt;
    }
    return result;
}

// Everything read from the system batteries, combined as one.
struct Batteries {
    int count = 0;
    bool anyCharging = false;
    bool anyDischarging = false;

    std::optional<std::int64_t> singleLevelPercent;
    Total levelPercent;
    Total energyNowMicrowattHours;
    Total energyFullMicrowattHours;
    Total chargeNowMicroampHours;
    Total chargeFullMicroampHours;
    Total voltageMicrovolts;
    Total currentMicroamps;
    Total averageCurrentMicroamps;
    Total powerMicrowatts;
    std::optional<std::int64_t> temperatureDeciCelsius;
    bool hasTimeToFull = false;
    std::optional<std::int64_t> timeToFullAverageSeconds;
    std::optional<std::int64_t> timeToFullNowSeconds;
};

std::optional<std::int64_t> larger(std::optional<std::int64_t> a, std::optional<std::int64_t> b)
{
    if (!a) {
        return b;
    }
    if (!b) {
        return a;
    }
    return *a > *b ? a : b;
}

// The driver's own time to full; 0 means it has no estimate (macsmc maps 0xFFFF to 0).
std::optional<std::int64_t> positiveSeconds(std::optional<std::int64_t> seconds)
{
    if (!seconds || *seconds <= 0) {
        return std::nullopt;
    }
    return seconds;
}

void readBattery(int fd, Batteries& batteries)
{
    AttributeBuffer buffer;
    const BatteryStatus status = batteryStatus(readTrimmed(fd, "status", buffer));
    ++batteries.count;
    batteries.anyCharging = batteries.anyCharging || status == BatteryStatus::Charging;
    batteries.anyDischarging = batteries.anyDischarging || status == BatteryStatus::Discharging;

    const auto energyNow = readInteger(fd, "energy_now");
    const auto energyFull = readInteger(fd, "energy_full");
    const auto chargeNow = readInteger(fd, "charge_now");
    const auto chargeFull = readInteger(fd, "charge_full");
    auto level = readInteger(fd, "capacity");
    if (!level) {
        level = percent(energyNow, energyFull);
    }
    if (!level) {
        level = percent(chargeNow, chargeFull);
    }
    batteries.singleLevelPercent = level;
    batteries.levelPercent.add(level);
    batteries.energyNowMicrowattHours.add(energyNow);
    batteries.energyFullMicrowattHours.add(energyFull);
    batteries.chargeNowMicroampHours.add(chargeNow);
    batteries.chargeFullMicroampHours.add(chargeFull);

    const auto voltage = readInteger(fd, "voltage_now");
    const auto current = signedByStatus(readInteger(fd, "current_now"), status);
    batteries.voltageMicrovolts.add(voltage);
    batteries.currentMicroamps.add(current);
    batteries.averageCurrentMicroamps.add(signedByStatus(readInteger(fd, "current_avg"), status));

    // Energy-based drivers report power_now; charge-based ones only voltage and current, whose
    // product is what several batteries need to be added up.
    auto power = signedByStatus(readInteger(fd, "power_now"), status);
    if (!power && voltage && current) {
        power = roundedInteger(static_cast<double>(*voltage) * static_cast<double>(*current) / 1e6);
    }
    batteries.powerMicrowatts.add(power);

    batteries.temperatureDeciCelsius = larger(batteries.temperatureDeciCelsius, readInteger(fd, "temp"));

    bool averageExists = false;
    bool nowExists = false;
    const auto average = positiveSeconds(readInteger(fd, "time_to_full_avg", &averageExists));
    const auto now = positiveSeconds(readInteger(fd, "time_to_full_now", &nowExists));
    batteries.hasTimeToFull = batteries.hasTimeToFull || averageExists || nowExists;
    batteries.timeToFullAverageSeconds = larger(batteries.timeToFullAverageSeconds, average);
    batteries.timeToFullNowSeconds = larger(batteries.timeToFullNowSeconds, now);
}

// What the online line-power supplies tell.
struct LinePower {
    bool anyKnown = false;
    bool anyOnline = false;
    std::optional<std::int64_t> ratedMilliwatts;
    std::optional<std::int64_t> inputMilliwatts;
};

std::optional<std::int64_t> milliwattsFromProduct(std::optional<std::int64_t> microvolts,
                                                  std::optional<std::int64_t> microamps)
{
    if (!microvolts || !microamps || *microvolts <= 0 || *microamps <= 0) {
        return std::nullopt;
    }
    return roundedInteger(static_cast<double>(*microvolts) * static_cast<double>(*microamps) / 1e9);
}

void readLinePower(int fd, LinePower& linePower, bool wantDetails)
{
    const auto online = readInteger(fd, "online");
    if (!online) {
        return;
    }
    linePower.anyKnown = true;
    if (*online == 0) {
        return;
    }
    linePower.anyOnline = true;
    if (!wantDetails) {
        return;
    }
    // The rating: USB-PD (UCSI) gives the last source PDO as voltage_max × current_max;
    // ChromeOS's EC charger gives voltage_max_design × current_max (−1 when unknown).
    auto maximumVoltage = readInteger(fd, "voltage_max");
    if (!maximumVoltage) {
        maximumVoltage = readInteger(fd, "voltage_max_design");
    }
    linePower.ratedMilliwatts = larger(linePower.ratedMilliwatts,
                                       milliwattsFromProduct(maximumVoltage, readInteger(fd, "current_max")));
    // UCSI's voltage_now × current_now is the negotiated contract, the input it draws at most.
    linePower.inputMilliwatts = larger(linePower.inputMilliwatts,
                                       milliwattsFromProduct(readInteger(fd, "voltage_now"),
                                                             readInteger(fd, "current_now")));
}

struct PowerSupplies {
    Batteries batteries;
    LinePower linePower;
};

// One pass over <root>/class/power_supply. On a real machine its entries are symlinks to the
// devices; openat follows them. An entry that vanished meanwhile just fails to open.
PowerSupplies scanPowerSupplies(const std::string& directoryPath, bool wantDetails)
{
    PowerSupplies supplies;
    DirectoryListing directory(openDirectory(AT_FDCWD, directoryPath.c_str()));
    if (!directory.valid()) {
        return supplies;
    }
    while (const char* name = directory.next()) {
        const FileDescriptor supply = openDirectory(directory.fd(), name);
        if (!supply.valid()) {
            continue;
        }
        AttributeBuffer buffer;
        const auto type = readTrimmed(supply.get(), "type", buffer);
        if (!type) {
            continue;
        }
        const SupplyKind kind = supplyKind(*type);
        if (kind == SupplyKind::Other || isDeviceScoped(supply.get())) {
            continue;
        }
        if (kind == SupplyKind::LinePower) {
            readLinePower(supply.get(), supplies.linePower, wantDetails);
            continue;
        }
        // An empty battery bay.
        if (readInteger(supply.get(), "present") == 0) {
            continue;
        }
        if (wantDetails) {
            readBattery(supply.get(), supplies.batteries);
        } else {
            const BatteryStatus status = batteryStatus(readTrimmed(supply.get(), "status", buffer));
            ++supplies.batteries.count;
            supplies.batteries.anyDischarging =
                supplies.batteries.anyDischarging || status == BatteryStatus::Discharging;
        }
    }
    return supplies;
}

struct SMCPowerSensors {
    std::optional<std::int64_t> acInputMicrowatts;
    std::optional<std::int64_t> totalSystemMicrowatts;
};

// "power<N>_label" → "power<N>_input" in `out`; false when the name is not a power label.
bool powerInputName(std::string_view labelName, std::array<char, 32>& out)
{
    constexpr std::string_view kPrefix = "power";
    constexpr std::string_view kLabelSuffix = "_label";
    constexpr std::string_view kInputSuffix = "_input";
    if (!labelName.starts_with(kPrefix) || !labelName.ends_with(kLabelSuffix)) {
        return false;
    }
    const std::string_view stem = labelName.substr(0, labelName.size() - kLabelSuffix.size());
    if (stem.size() <= kPrefix.size() || stem.size() + kInputSuffix.size() >= out.size()) {
        return false;
    }
    std::memcpy(out.data(), stem.data(), stem.size());
    std::memcpy(out.data() + stem.size(), kInputSuffix.data(), kInputSuffix.size());
    out[stem.size() + kInputSuffix.size()] = '\0';
    return true;
}

// Apple Silicon's SMC hwmon: PDTR "AC Input Power" and PSTR "Total System Power", in µW.
SMCPowerSensors readSMCPowerSensors(const std::string& hwmonPath)
{
    SMCPowerSensors sensors;
    DirectoryListing hwmons(openDirectory(AT_FDCWD, hwmonPath.c_str()));
    if (!hwmons.valid()) {
        return sensors;
    }
    while (const char* name = hwmons.next()) {
        FileDescriptor deviceFd = openDirectory(hwmons.fd(), name);
        if (!deviceFd.valid()) {
            continue;
        }
        AttributeBuffer buffer;
        if (readTrimmed(deviceFd.get(), "name", buffer) != "macsmc_hwmon") {
            continue;
        }
        DirectoryListing device(std::move(deviceFd));
        if (!device.valid()) {
            continue;
        }
        while (const char* attribute = device.next()) {
            std::array<char, 32> inputName{};
            if (!powerInputName(attribute, inputName)) {
                continue;
            }
            const auto label = readTrimmed(device.fd(), attribute, buffer);
            if (label == "AC Input Power") {
                sensors.acInputMicrowatts = readInteger(device.fd(), inputName.data());
            } else if (label == "Total System Power") {
                sensors.totalSystemMicrowatts = readInteger(device.fd(), inputName.data());
            }
        }
        break;
    }
    return sensors;
}

void setInteger(PropertyMap& map, std::string_view key, std::optional<std::int64_t> value)
{
    if (value) {
        map.emplace(std::string(key), PropertyValue(*value));
    }
}

std::optional<std::int64_t> thousandths(std::optional<std::int64_t> value)
{
    if (!value) {
        return std::nullopt;
    }
    return divideRounded(*value, 1000);
}

std::int64_t minutesOrNoEstimate(std::optional<std::int64_t> seconds)
{
    if (!seconds) {
        return kNoTimeEstimate;
    }
    return std::min(divideRounded(*seconds, 60), kNoTimeEstimate);
}

// The level of the combined battery: one battery's own capacity; for several, the summed
// energy (or charge) over the summed full energy (or charge), else the mean of the levels.
std::optional<std::int64_t> combinedLevelPercent(const Batteries& batteries)
{
    if (batteries.count == 1) {
        return batteries.singleLevelPercent;
    }
    const int n = batteries.count;
    if (auto level = percent(batteries.energyNowMicrowattHours.ofAll(n), batteries.energyFullMicrowattHours.ofAll(n))) {
        return level;
    }
    if (auto level = percent(batteries.chargeNowMicroampHours.ofAll(n), batteries.chargeFullMicroampHours.ofAll(n))) {
        return level;
    }
    return batteries.levelPercent.mean();
}

// Drivers without time_to_full_* (ACPI): while charging, what is missing over the rate.
std::int64_t estimatedMinutesToFull(const Batteries& batteries)
{
    if (batteries.hasTimeToFull || !batteries.anyCharging) {
        return kNoTimeEstimate;
    }
    const int n = batteries.count;
    const auto missingEnergy = difference(batteries.energyFullMicrowattHours.ofAll(n),
                                          batteries.energyNowMicrowattHours.ofAll(n));
    const auto power = batteries.powerMicrowatts.ofAll(n);
    if (missingEnergy && power) {
        return minutesToFill(missingEnergy, power);
    }
    const auto missingCharge = difference(batteries.chargeFullMicroampHours.ofAll(n),
                                          batteries.chargeNowMicroampHours.ofAll(n));
    return minutesToFill(missingCharge, batteries.currentMicroamps.ofAll(n));
}

} // namespace

SysfsBatteryRegistry::SysfsBatteryRegistry(const std::filesystem::path& sysfsRoot)
    : m_powerSupplyDir((sysfsRoot / "class" / "power_supply").string())
    , m_hwmonDir((sysfsRoot / "class" / "hwmon").string())
{
}

std::optional<PropertyMap> SysfsBatteryRegistry::batteryProperties()
{
    const PowerSupplies supplies = scanPowerSupplies(m_powerSupplyDir, true);
    const Batteries& batteries = supplies.batteries;
    if (batteries.count == 0) {
        return std::nullopt;
    }
    const int n = batteries.count;
    PropertyMap properties;

    setInteger(properties, "CurrentCapacity", combinedLevelPercent(batteries));
    if (supplies.linePower.anyKnown) {
        properties.emplace("ExternalConnected", PropertyValue(supplies.linePower.anyOnline));
    }
    properties.emplace("IsCharging", PropertyValue(batteries.anyCharging));
    setInteger(properties, "Voltage", thousandths(batteries.voltageMicrovolts.mean()));
    setInteger(properties, "InstantAmperage", thousandths(batteries.currentMicroamps.ofAll(n)));
    setInteger(properties, "Amperage", thousandths(batteries.averageCurrentMicroamps.ofAll(n)));
    if (batteries.temperatureDeciCelsius) {
        // 0.1 °C to 0.1 K always leaves a half; a double keeps it exact.
        properties.emplace("Temperature",
                           PropertyValue(static_cast<double>(*batteries.temperatureDeciCelsius) + 2731.5));
    }
    properties.emplace("AvgTimeToFull", PropertyValue(minutesOrNoEstimate(batteries.timeToFullAverageSeconds)));
    properties.emplace("InstantTimeToFull", PropertyValue(minutesOrNoEstimate(batteries.timeToFullNowSeconds)));
    properties.emplace("BatteryData",
                       PropertyValue(PropertyMap{{"AvgTimeToFull", PropertyValue(estimatedMinutesToFull(batteries))}}));

    const SMCPowerSensors smc = readSMCPowerSensors(m_hwmonDir);
    PropertyMap telemetry;
    setInteger(telemetry, "SystemPowerIn", thousandths(smc.acInputMicrowatts));
    setInteger(telemetry, "BatteryPower", thousandths(batteries.powerMicrowatts.ofAll(n)));
    setInteger(telemetry, "SystemLoad", thousandths(smc.totalSystemMicrowatts));
    if (!telemetry.empty()) {
        properties.emplace("PowerTelemetryData", PropertyValue(std::move(telemetry)));
    }

    if (const auto rated = supplies.linePower.ratedMilliwatts) {
        PropertyMap adapter{{"Watts", PropertyValue(divideRounded(*rated, 1000))}};
        properties.emplace("AdapterDetails", PropertyValue(std::move(adapter)));
    }
    if (const auto input = supplies.linePower.inputMilliwatts) {
        PropertyMap distribution{{"IPDInputPower", PropertyValue(*input)}};
        properties.emplace("PowerDistribution", PropertyValue(std::move(distribution)));
    }
    return properties;
}

std::optional<std::string> SysfsBatteryRegistry::providingPowerSourceType()
{
    const PowerSupplies supplies = scanPowerSupplies(m_powerSupplyDir, false);
    if (supplies.linePower.anyOnline) {
        return std::string("AC Power");
    }
    if (supplies.batteries.anyDischarging) {
        return std::string("Battery Power");
    }
    return std::nullopt;
}

} // namespace voltari
