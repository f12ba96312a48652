#pragma once

#include <QBasicTimer>
#include <QWidget>

namespace voltari {

// A small indeterminate progress indicator: an arc turning while the widget is shown. Its timer
// runs only while it is visible.
class BusyIndicator : public QWidget {
    Q_OBJECT

public:
    explicit BusyIndicator(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    bool isSpinning() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QBasicTimer m_timer;
    int m_angle = 0;  // degrees
};

} // namespace voltari
