#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace voltari {

// The System Management Controller's kernel driver, reached as a user client: open a
// service by name, exchange 80-byte request records through one struct method, close.
class SMCDriver {
public:
    using Record = std::array<std::uint8_t, 80>;
    using ServiceHandle = std::uint32_t;     // 0: no such service
    using ConnectionHandle = std::uint32_t;  // 0: not open

    virtual ~SMCDriver() = default;

    virtual ServiceHandle serviceMatching(const std::string& name) = 0;
    // 0 on success, with the connection stored in `connection`.
    virtual int open(ServiceHandle service, ConnectionHandle& connection) = 0;
    virtual void releaseService(ServiceHandle service) = 0;
    // 0 on success, the reply in `output` and its size in `outputSize`.
    virtual int callStructMethod(ConnectionHandle connection, std::uint32_t selector, const Record& input,
                                 Record& output, std::size_t& outputSize) = 0;
    virtual void close(ConnectionHandle connection) = 0;
};

} // namespace voltari
