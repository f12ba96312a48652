#pragma once

#include "Platform/KernelProcessInfo.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace voltari {

// Raises the soft limit on open descriptors to the hard limit (the kernel's nr_open default
// when the hard limit is unlimited). Returns the soft limit in force afterwards.
std::uint64_t raiseOpenFileLimit();

// The kernel's process information read from a /proc tree. A process is the user's when
// the user owns its /proc/PID directory (its effective user, dumpable or not).
//
// Hot path, one refresh: one directory walk of the root, then for every listed process one
// pread each of `stat` and `io`, and of `schedstat` when the process may have run, through
// descriptors kept open from refresh to refresh. A kept descriptor stays bound to the
// process instance it was opened for: once that process is reaped its reads fail with
// ESRCH, even when the pid has been reused. Measured on a 15-CPU VM with 2,000 idle
// processes (µs per process): pread of stat 5.6, io 3.0, schedstat 1.7, status 11.7;
// open/read/close of stat 10.5, of schedstat 8.1; fstatat of /proc/PID 1.8; the directory
// walk 0.5. Each kept descriptor also pins one 4 KB seq_file buffer in the kernel
// (kmalloc-cg-4k, charged to our memory cgroup): about 12 KB per tracked process.
//
// Not thread-safe; the refresh runs on one thread.
class ProcKernelProcessInfo final : public KernelProcessInfo {
public:
    // Power of one CPU kept busy by a process, watts: the default "cpu-consumption"
    // coefficient of powertop's model (1.56 W per CPU-second per second; fenrus75/powertop
    // src/main.cpp, applied in src/process/powerconsumer.cpp). Unprivileged users get no
    // per-process energy counter on Linux (RAPL's energy_uj is root-only), so energy is CPU
    // time times this figure. It was fitted on Intel laptops of about 2010; it ignores the
    // clock frequency, turbo, SMT and the package's idle states, and CPU time itself comes
    // in 10 ms ticks. The rules' calibration scales the estimates toward the measured power.
    static constexpr double kWattsPerBusyCPU = 1.56;

    // Raises the descriptor limit (raiseOpenFileLimit) and keeps up to three quarters of it
    // for the per-process descriptors; beyond that, and whenever the process runs out of
    // descriptors, files are opened, read and closed on each call instead.
    explicit ProcKernelProcessInfo(std::filesystem::path procRoot = "/proc");
    ~ProcKernelProcessInfo() override;
    ProcKernelProcessInfo(const ProcKernelProcessInfo&) = delete;
    ProcKernelProcessInfo& operator=(const ProcKernelProcessInfo&) = delete;

    std::uint32_t userID() override;
    // The size query walks the root and keeps the list; the fill call that follows for the
    // same uid copies that list instead of walking again. A fill call without a size query
    // before it walks afresh.
    int listUserPIDs(std::uint32_t uid, std::int32_t* buffer, int bufferSizeBytes) override;
    int resourceUsage(std::int32_t pid, KernelResourceUsage& usage) override;
    int bsdInfo(std::int32_t pid, KernelProcessBSDInfo& info) override;
    int path(std::int32_t pid, char* buffer, std::uint32_t bufferSize) override;
    int name(std::int32_t pid, char* buffer, std::uint32_t bufferSize) override;

    // For benchmarks and tests: system calls made so far, descriptors held open now, and
    // processes tracked since the last listing.
    std::uint64_t systemCallCount() const { return m_systemCalls; }
    std::size_t keptDescriptorCount() const { return m_keptDescriptors; }
    std::size_t trackedProcessCount() const { return m_entries.size(); }
    // Heap bytes the adapter holds, not counting the kernel's side of the descriptors.
    std::size_t heapBytes() const;

private:
    // One tracked process: 56 bytes, plus the kernel's side of its descriptors.
    struct Entry {
        std::int32_t pid = 0;
        int statFd = -1;
        int ioFd = -1;
        int schedFd = -1;
        std::uint64_t startTime = 0;
        std::uint64_t runCount = 0;           // last read from schedstat
        std::uint64_t ticksAtRunCount = 0;    // CPU ticks when it was read
        std::uint64_t ioCallsAtRunCount = 0;  // syscr + syscw when it was read
        bool hasStartTime = false;
        bool hasRunCount = false;
        bool ioUnreadable = false;     // disk bytes reported as 0 for this instance
        bool schedUnreadable = false;  // wakeups reported as 0 for this instance
        bool recheckOwner = false;
    };
    struct StatFields;

    bool scan(std::uint32_t uid);
    bool ownedBy(std::int32_t pid, std::uint32_t uid);
    Entry* findEntry(std::int32_t pid);
    int readUsage(Entry& entry, KernelResourceUsage& usage, bool keep);
    long readFile(int& fd, std::int32_t pid, const char* leaf, char* buffer, std::size_t size, bool keep);
    int openRelative(const char* relativePath);
    bool releaseOneKeptDescriptor();
    void closeDescriptor(int& fd);
    void closeEntry(Entry& entry);

    std::filesystem::path m_procRoot;
    int m_rootFd = -1;
    std::uint64_t m_nanojoulesPerTick = 0;
    std::size_t m_keptDescriptorLimit = 0;
    std::size_t m_keptDescriptors = 0;
    std::uint64_t m_systemCalls = 0;
    std::uint64_t m_scanCount = 0;

    // Tracked processes of m_entriesUid, ascending by pid: the listing and its descriptors.
    std::vector<Entry> m_entries;
    std::vector<Entry> m_spareEntries;
    // Other users' pids in the last walk, ascending.
    std::vector<std::int32_t> m_otherPIDs;
    std::vector<std::int32_t> m_spareOtherPIDs;
    std::vector<std::int32_t> m_listedPIDs;
    std::unique_ptr<char[]> m_directoryBuffer;
    std::size_t m_cursor = 0;
    std::uint32_t m_entriesUid = 0;
    bool m_haveEntriesUid = false;
    bool m_snapshotPending = false;
};

} // namespace voltari
