#pragma once

#include <QTimer>
#include <QWidget>

// The small indeterminate progress indicator. It turns only while shown, so a hidden
// spinner wakes nothing up.
class Spinner final : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(double side = 16, QWidget* parent = nullptr);

    bool isSpinning() const { return m_timer.isActive(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double m_side;
    int m_step = 0;
    QTimer m_timer;
};
