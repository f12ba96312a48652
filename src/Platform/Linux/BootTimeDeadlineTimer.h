#pragma once

#include "Platform/DeadlineTimer.h"

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace voltari {

// A one-shot timerfd on CLOCK_BOOTTIME, which keeps counting while the machine is
// suspended (Qt's timers use CLOCK_MONOTONIC, which stops). After a suspend longer than
// the delay the deadline has passed at wake-up and the callback runs at once. Driven by the
// owning thread's Qt event loop.
class BootTimeDeadlineTimer final : public QObject, public DeadlineTimer {
    Q_OBJECT
public:
    BootTimeDeadlineTimer();
    ~BootTimeDeadlineTimer() override;

    void start(std::chrono::nanoseconds delay, std::function<void()> expired) override;
    void cancel() override;

private:
    void onReadable();

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_expired;
};

} // namespace voltari
