#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace voltari::testing {

// A dbus-daemon of the test's own and, on request, the fake power-profiles-daemon on it
// (tests/Platform/FakePowerProfilesDaemon.cpp; the test target defines its path). A program
// started with DBUS_SYSTEM_BUS_ADDRESS set to address() takes it for the system bus.
class FakePowerProfilesBus {
public:
    FakePowerProfilesBus()
    {
        m_busDaemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                          QStringLiteral("--nopidfile"), QStringLiteral("--print-address")});
        if (m_busDaemon.waitForStarted(5000)) {
            m_address = readLine(m_busDaemon);
        }
    }
    ~FakePowerProfilesBus()
    {
        stop(m_fakeDaemon);
        stop(m_busDaemon);
    }
    FakePowerProfilesBus(const FakePowerProfilesBus&) = delete;
    FakePowerProfilesBus& operator=(const FakePowerProfilesBus&) = delete;

    // Empty when dbus-daemon could not be started.
    const QString& address() const { return m_address; }

    // Starts the fake daemon with these options; true once it owns its names.
    bool startFakeDaemon(QStringList options)
    {
        options.prepend(m_address);
        options.prepend(QStringLiteral("--bus"));
        m_fakeDaemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_fakeDaemon.start(QStringLiteral(VOLTARI_FAKE_POWER_PROFILES_DAEMON), options);
        return m_fakeDaemon.waitForStarted(5000) && readLine(m_fakeDaemon) == QLatin1String("ready");
    }

    void stopFakeDaemon() { stop(m_fakeDaemon); }

    // Waits for the next line the fake daemon prints (such as "set pending") and returns it.
    QString nextFakeDaemonLine() { return readLine(m_fakeDaemon); }

private:
    // One line the child prints on standard output, waiting at most a few seconds per chunk.
    static QString readLine(QProcess& process)
    {
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(5000)) {
                return {};
            }
        }
        return QString::fromUtf8(process.readLine()).trimmed();
    }

    static void stop(QProcess& process)
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000)) {
                process.kill();
                process.waitForFinished(5000);
            }
        }
    }

    QProcess m_busDaemon;
    QProcess m_fakeDaemon;
    QString m_address;
};

} // namespace voltari::testing
