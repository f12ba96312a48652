#include "ViewModels/BatteryMonitor.h"

#include "Fakes/ManualDeadlineTimer.h"
#include "Fakes/QtApplication.h"

#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace voltari {
namespace {

using testing::ManualDeadlineTimer;
using namespace std::chrono_literals;

class ScriptedRegistry final : public BatteryRegistry {
public:
    explicit ScriptedRegistry(std::optional<PropertyMap> properties) : m_properties(std::move(properties)) {}
    std::optional<PropertyMap> batteryProperties() override { return m_properties; }
    std::optional<std::string> providingPowerSourceType() override { return std::nullopt; }

private:
    std::optional<PropertyMap> m_properties;
};

class AbsentSMCDriver final : public SMCDriver {
public:
    ServiceHandle serviceMatching(const std::string&) override { return 0; }
    int open(ServiceHandle, ConnectionHandle&) override { return -1; }
    void releaseService(ServiceHandle) override {}
    int callStructMethod(ConnectionHandle, std::uint32_t, const Record&, Record&, std::size_t&) override { return -1; }
    void close(ConnectionHandle) override {}
};

class NoProcesses final : public KernelProcessInfo {
public:
    std::uint32_t userID() override { return 1000; }
    int listUserPIDs(std::uint32_t, std::int32_t*, int) override { return 0; }
    int resourceUsage(std::int32_t, KernelResourceUsage&) override { return -1; }
    int bsdInfo(std::int32_t, KernelProcessBSDInfo&) override { return 0; }
    int path(std::int32_t, char*, std::uint32_t) override { return 0; }
    int name(std::int32_t, char*, std::uint32_t) override { return 0; }
};

class NoApplications final : public ApplicationCatalog {
public:
    std::optional<ApplicationBundle> openBundle(const std::string&) override { return std::nullopt; }
    IconRef fileIcon(const std::string&) override { return nullptr; }
    IconRef runningApplicationIcon(std::int32_t) override { return nullptr; }
    std::optional<DesktopApplication> desktopApplication(std::int32_t, const std::optional<std::string>&) override
    {
        return std::nullopt;
    }
};

class SettableClock final : public WallClock {
public:
    std::chrono::system_clock::time_point now() override { return m_now; }
    void advance(std::chrono::duration<double> seconds)
    {
        m_now += std::chrono::duration_cast<std::chrono::system_clock::duration>(seconds);
    }

private:
    std::chrono::system_clock::time_point m_now{std::chrono::seconds(1'800'000'000)};
};

// A low power mode whose reads are scripted and whose changes can be held open by the test,
// the way an authorization prompt holds them.
class ScriptedLowPowerMode final : public LowPowerModeSystem {
public:
    std::optional<bool> currentValue() override
    {
        ++m_readCount;
        std::lock_guard lock(m_mutex);
        return m_value;
    }

    std::optional<LowPowerModeError> setEnabled(bool enabled) override
    {
        std::unique_lock lock(m_mutex);
        ++m_changeCount;
        m_changeStarted = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
        if (!m_outcome && m_valueFollowsChange) {
            m_value = enabled;
        }
        return m_outcome;
    }

    void setValue(std::optional<bool> value)
    {
        std::lock_guard lock(m_mutex);
        m_value = value;
    }
    void holdChanges() { m_released = false; }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    void waitForChangeStart()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_changeStarted; });
    }
    void setOutcome(std::optional<LowPowerModeError> outcome, bool valueFollowsChange)
    {
        m_outcome = std::move(outcome);
        m_valueFollowsChange = valueFollowsChange;
    }

    std::atomic<int> m_readCount{0};
    std::atomic<int> m_changeCount{0};

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<bool> m_value;
    bool m_released = true;
    bool m_changeStarted = false;
    std::optional<LowPowerModeError> m_outcome;
    bool m_valueFollowsChange = true;
};

struct MonitorHarness {
    explicit MonitorHarness(std::optional<PropertyMap> battery = std::nullopt)
    {
        testing::ensureQtApplication();
        BatteryMonitor::Services services;
        services.batteryReader = std::make_unique<BatteryReader>(std::make_unique<ScriptedRegistry>(std::move(battery)),
                                                                 std::make_unique<AbsentSMCDriver>());
        auto clockOwned = std::make_unique<SettableClock>();
        clock = clockOwned.get();
        services.processEnergyMonitor = std::make_unique<ProcessEnergyMonitor>(
            std::make_unique<NoProcesses>(), std::make_unique<NoApplications>(), std::move(clockOwned));
        auto lowPowerModeOwned = std::make_unique<ScriptedLowPowerMode>();
        lowPowerMode = lowPowerModeOwned.get();
        services.lowPowerModeController = std::make_unique<LowPowerModeController>(std::move(lowPowerModeOwned));
        auto timerOwned = std::make_unique<ManualDeadlineTimer>();
        timer = timerOwned.get();
        services.timer = std::move(timerOwned);
        monitor = std::make_unique<BatteryMonitor>(std::move(services));
    }

    SettableClock* clock = nullptr;
    ScriptedLowPowerMode* lowPowerMode = nullptr;
    ManualDeadlineTimer* timer = nullptr;
    std::unique_ptr<BatteryMonitor> monitor;
};

PropertyMap chargingBattery()
{
    return PropertyMap{{"CurrentCapacity", 57}, {"ExternalConnected", true}, {"IsCharging", true}};
}

TEST(BatteryMonitorLoopTests, RefreshesNowThenTwoSecondsAfterEachRefresh)
{
    MonitorHarness harness;
    BatteryMonitor& monitor = *harness.monitor;

    EXPECT_TRUE(monitor.run());
    EXPECT_TRUE(monitor.isRunning());
    EXPECT_EQ(monitor.refreshCount(), 1);
    ASSERT_TRUE(harness.timer->isPending());
    EXPECT_EQ(harness.timer->pendingDelay(), std::chrono::nanoseconds(2s));

    // A second loop is never started, and nothing is refreshed for it.
    EXPECT_FALSE(monitor.run());
    EXPECT_EQ(monitor.refreshCount(), 1);
    EXPECT_EQ(harness.timer->startCount(), 1);

    // A refresh from the dashboard between two loop refreshes counts too.
    monitor.refreshNow();
    EXPECT_EQ(monitor.refreshCount(), 2);
    harness.timer->fire();
    EXPECT_EQ(monitor.refreshCount(), 3);
    EXPECT_TRUE(harness.timer->isPending());
    harness.timer->fire();
    EXPECT_EQ(monitor.refreshCount(), 4);
}

TEST(BatteryMonitorLoopTests, CancellingDuringTheWaitEndsTheLoopWithoutAnotherRefresh)
{
    MonitorHarness harness;
    BatteryMonitor& monitor = *harness.monitor;
    QSignalSpy finished(&monitor, &BatteryMonitor::runFinished);

    monitor.run();
    harness.timer->fire();
    ASSERT_EQ(monitor.refreshCount(), 2);
    monitor.cancelRun();

    EXPECT_FALSE(monitor.isRunning());
    EXPECT_FALSE(harness.timer->isPending());
    EXPECT_EQ(finished.count(), 1);
    harness.timer->fire();  // a late expiry does nothing
    EXPECT_EQ(monitor.refreshCount(), 2);

    // A later loop starts afresh and the count goes on.
    EXPECT_TRUE(monitor.run());
    EXPECT_EQ(monitor.refreshCount(), 3);
}

TEST(BatteryMonitorLoopTests, CancellingDuringARefreshEndsTheLoopAfterIt)
{
    MonitorHarness harness;
    BatteryMonitor& monitor = *harness.monitor;
    QObject::connect(&monitor, &BatteryMonitor::refreshCountChanged, [&] {
        if (monitor.refreshCount() == 2) {
            monitor.cancelRun();
        }
    });

    monitor.run();
    harness.timer->fire();

    EXPECT_EQ(monitor.refreshCount(), 2);
    EXPECT_FALSE(monitor.isRunning());
    EXPECT_FALSE(harness.timer->isPending());
}

TEST(BatteryMonitorPublicationTests, MissingBatteryIsNeverAnnounced)
{
    MonitorHarness harness(std::nullopt);
    QSignalSpy snapshots(harness.monitor.get(), &BatteryMonitor::snapshotChanged);

    for (int i = 0; i < 3; ++i) {
        harness.monitor->refreshNow();
    }

    EXPECT_EQ(snapshots.count(), 0);
    EXPECT_EQ(harness.monitor->snapshot(), BatterySnapshot::empty());
}

TEST(BatteryMonitorPublicationTests, EveryNewReadingIsAnnounced)
{
    MonitorHarness harness(chargingBattery());
    QSignalSpy snapshots(harness.monitor.get(), &BatteryMonitor::snapshotChanged);

    harness.monitor->refreshNow();
    harness.monitor->refreshNow();

    EXPECT_EQ(snapshots.count(), 2);  // each reading carries its own updatedAt
    EXPECT_EQ(harness.monitor->snapshot().level, 57);
    EXPECT_TRUE(harness.monitor->snapshot().isCharging);
}

TEST(BatteryMonitorPublicationTests, FirstRefreshPublishesAnEmptyRankingAndNoDuration)
{
    MonitorHarness harness;
    QSignalSpy rankings(harness.monitor.get(), &BatteryMonitor::topApplicationsChanged);
    QSignalSpy durations(harness.monitor.get(), &BatteryMonitor::appEnergyWindowDurationChanged);

    harness.monitor->refreshNow();
    EXPECT_EQ(rankings.count(), 1);
    EXPECT_TRUE(harness.monitor->topApplications().empty());
    EXPECT_EQ(harness.monitor->appEnergyWindowDuration(), 0);
    EXPECT_EQ(durations.count(), 0);

    // The ranking has no equality: an equal one is announced again.
    harness.monitor->refreshNow();
    EXPECT_EQ(rankings.count(), 2);
}

TEST(BatteryMonitorLowPowerModeTests, PollsOnTheFirstRefreshAndEveryFifth)
{
    MonitorHarness harness;
    std::vector<std::int64_t> polled;
    int reads = 0;
    for (int refresh = 1; refresh <= 20; ++refresh) {
        harness.monitor->refreshNow();
        if (harness.lowPowerMode->m_readCount != reads) {
            reads = harness.lowPowerMode->m_readCount;
            polled.push_back(harness.monitor->refreshCount());
        }
    }
    EXPECT_EQ(polled, (std::vector<std::int64_t>{1, 5, 10, 15, 20}));
}

TEST(BatteryMonitorLowPowerModeTests, AnUnreadableModeKeepsTheLastValue)
{
    MonitorHarness harness;
    QSignalSpy changes(harness.monitor.get(), &BatteryMonitor::isLowPowerModeEnabledChanged);

    harness.lowPowerMode->setValue(true);
    harness.monitor->refreshNow();  // 1: read
    EXPECT_TRUE(harness.monitor->isLowPowerModeEnabled());

    harness.lowPowerMode->setValue(std::nullopt);
    for (int i = 0; i < 4; ++i) {
        harness.monitor->refreshNow();  // 2..5: the read at 5 fails
    }
    EXPECT_TRUE(harness.monitor->isLowPowerModeEnabled());

    harness.lowPowerMode->setValue(true);
    for (int i = 0; i < 5; ++i) {
        harness.monitor->refreshNow();  // 10: equal value, not announced
    }
    EXPECT_EQ(changes.count(), 1);
}

TEST(BatteryMonitorWindowLabelTests, FloorsTheDurationAndSwitchesAtEighteenSeconds)
{
    struct Case {
        double elapsedSeconds;
        const char* label;
    };
    const Case cases[] = {
        {0, "collected 0 sec / 20 sec"},     {17.9, "collected 17 sec / 20 sec"},
        {18.0, "average over 20 sec"},       {20, "average over 20 sec"},
        {-3, "collected 0 sec / 20 sec"},
    };
    for (const Case& c : cases) {
        MonitorHarness harness;
        harness.monitor->refreshNow();
        harness.clock->advance(std::chrono::duration<double>(c.elapsedSeconds));
        harness.monitor->refreshNow();
        EXPECT_EQ(harness.monitor->appEnergyWindowLabel().toStdString(), c.label) << c.elapsedSeconds;
    }
}

// Waits, running the event loop, until the change in progress has been handed back.
void waitForChangeToFinish(BatteryMonitor& monitor)
{
    QSignalSpy changing(&monitor, &BatteryMonitor::isChangingLowPowerModeChanged);
    if (monitor.isChangingLowPowerMode()) {
        ASSERT_TRUE(changing.wait(5000));
    }
    ASSERT_FALSE(monitor.isChangingLowPowerMode());
}

TEST(BatteryMonitorLowPowerModeTests, AChangeRunsOffTheMainThreadWhileRefreshesGoOn)
{
    MonitorHarness harness;
    BatteryMonitor& monitor = *harness.monitor;
    QThread* mainThread = QThread::currentThread();
    std::atomic<int> offThreadAnnouncements{0};
    const auto watch = [&] {
        if (QThread::currentThread() != mainThread) {
            ++offThreadAnnouncements;
        }
    };
    for (auto signal : {&BatteryMonitor::snapshotChanged, &BatteryMonitor::topApplicationsChanged,
                        &BatteryMonitor::isLowPowerModeEnabledChanged, &BatteryMonitor::isChangingLowPowerModeChanged,
                        &BatteryMonitor::lowPowerModeErrorChanged, &BatteryMonitor::refreshCountChanged}) {
        QObject::connect(&monitor, signal, &monitor, watch, Qt::DirectConnection);
    }

    harness.lowPowerMode->holdChanges();
    monitor.setLowPowerMode(true);
    EXPECT_TRUE(monitor.isChangingLowPowerMode());
    harness.lowPowerMode->waitForChangeStart();

    // A second request while one runs does nothing: no second prompt.
    monitor.setLowPowerMode(false);
    for (int i = 0; i < 5; ++i) {
        monitor.refreshNow();
    }
    EXPECT_EQ(monitor.refreshCount(), 5);
    EXPECT_TRUE(monitor.isChangingLowPowerMode());

    harness.lowPowerMode->release();
    waitForChangeToFinish(monitor);

    EXPECT_EQ(harness.lowPowerMode->m_changeCount, 1);
    EXPECT_TRUE(monitor.isLowPowerModeEnabled());
    EXPECT_FALSE(monitor.lowPowerModeError());
    EXPECT_EQ(offThreadAnnouncements, 0);
}

TEST(BatteryMonitorLowPowerModeTests, OutcomesOfAChange)
{
    struct Case {
        const char* name;
        std::optional<LowPowerModeError> outcome;
        bool valueFollowsChange;     // the mode reads back as requested after success
        std::optional<bool> readBack;  // used when the value does not follow
        bool expectedMode;
        std::optional<std::string> expectedError;
    };
    const Case cases[] = {
        {"cancelled", LowPowerModeError::cancelled(), false, false, false, "Change cancelled"},
        {"launch failed", LowPowerModeError::launchFailed(), false, false, false, "Could not open system confirmation"},
        {"refused with text", LowPowerModeError::commandFailed("Not authorized"), false, false, false, "Not authorized"},
        {"refused silently", LowPowerModeError::commandFailed(""), false, false, false, "Could not change mode"},
        {"success read back", std::nullopt, true, std::nullopt, true, std::nullopt},
        {"success, read-back fails", std::nullopt, false, std::nullopt, true, std::nullopt},
        {"success, read-back disagrees", std::nullopt, false, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        MonitorHarness harness;
        BatteryMonitor& monitor = *harness.monitor;
        harness.lowPowerMode->setOutcome(c.outcome, c.valueFollowsChange);
        harness.lowPowerMode->setValue(c.readBack);

        monitor.setLowPowerMode(true);
        EXPECT_FALSE(monitor.lowPowerModeError()) << c.name;
        waitForChangeToFinish(monitor);

        EXPECT_EQ(monitor.isLowPowerModeEnabled(), c.expectedMode) << c.name;
        const std::optional<std::string> error
            = monitor.lowPowerModeError() ? std::optional(monitor.lowPowerModeError()->toStdString()) : std::nullopt;
        EXPECT_EQ(error, c.expectedError) << c.name;
    }
}

TEST(BatteryMonitorLowPowerModeTests, ANewChangeClearsTheLastError)
{
    MonitorHarness harness;
    BatteryMonitor& monitor = *harness.monitor;
    harness.lowPowerMode->setOutcome(LowPowerModeError::cancelled(), false);
    monitor.setLowPowerMode(true);
    waitForChangeToFinish(monitor);
    ASSERT_TRUE(monitor.lowPowerModeError());

    harness.lowPowerMode->holdChanges();
    harness.lowPowerMode->setOutcome(std::nullopt, true);
    monitor.setLowPowerMode(true);
    EXPECT_FALSE(monitor.lowPowerModeError());
    harness.lowPowerMode->release();
    waitForChangeToFinish(monitor);
}

} // namespace
} // namespace voltari
