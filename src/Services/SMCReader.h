#pragma once

#include "Platform/SMCDriver.h"

#include <memory>
#include <optional>

namespace voltari {

// The battery temperature from the System Management Controller.
class SMCReader {
public:
    explicit SMCReader(std::unique_ptr<SMCDriver> driver);
    ~SMCReader();
    SMCReader(const SMCReader&) = delete;
    SMCReader& operator=(const SMCReader&) = delete;

    // Degrees Celsius; absent when no key gives a usable value.
    std::optional<double> batteryTemperatureCelsius();

private:
    std::unique_ptr<SMCDriver> m_driver;
    SMCDriver::ConnectionHandle m_connection = 0;
};

} // namespace voltari
