/*
 * Declares a fixed-size widget whose timer and step counter drive its painting.
 */
#pragma once

#include <QTimer>
#include <QWidget>

// A small indeterminate spinner; it turns only while visible.
class SheetSpinner final : public QWidget {
public:
    explicit SheetSpinner(int diameter, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_diameter;
    // Runs from 0 to 7 and keeps its value while hidden, so the turn resumes where it stopped.
    int m_step = 0;
    QTimer m_timer;
};
