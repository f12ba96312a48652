#include "Services/ProcessEnergyMonitor.h"

namespace voltari {

ProcessEnergyMonitor::ProcessEnergyMonitor(std::unique_ptr<KernelProcessInfo> kernel,
                                           std::unique_ptr<ApplicationCatalog> catalog,
                                           std::unique_ptr<WallClock> clock)
    : m_kernel(std::move(kernel)), m_catalog(std::move(catalog)), m_clock(std::move(clock))
{
}

ProcessEnergyMonitor::~ProcessEnergyMonitor() = default;

ProcessEnergyMonitor::Report ProcessEnergyMonitor::sample(std::optional<double>)
{
    return {};  // placeholder until the sampler lands
}

} // namespace voltari
