#include "Services/SMCReader.h"

namespace voltari {

SMCReader::SMCReader(std::unique_ptr<SMCDriver> driver) : m_driver(std::move(driver)) {}

SMCReader::~SMCReader()
{
    if (m_connection != 0 && m_driver) {
        m_driver->close(m_connection);
    }
}

std::optional<double> SMCReader::batteryTemperatureCelsius()
{
    return std::nullopt;  // placeholder until the key reads land
}

} // namespace voltari
