#pragma once

#include "ui/DriveWidgetModels.h"

#include <QWidget>

// The used-space bar: as wide as it is laid out, exactly `height` tall (10 unless given;
// the detail page passes 11, the popup 7). Draws its model only.
class StorageBarView final : public QWidget {
    Q_OBJECT
public:
    explicit StorageBarView(QWidget* parent = nullptr);
    StorageBarView(double usedPercentage, bool isDirtyOrLocked, double height = 10, QWidget* parent = nullptr);

    void setModel(const StorageBarModel& model);
    const StorageBarModel& model() const { return m_model; }
    void setBarHeight(double height);
    double barHeight() const { return m_height; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StorageBarModel m_model;
    double m_height = 10;
};
