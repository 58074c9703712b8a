#pragma once

#include "ui/DriveWidgetModels.h"

#include <QWidget>

// The capsule that names a volume's file system and mount state. Draws its model only.
class StatusBadgeView final : public QWidget {
    Q_OBJECT
public:
    explicit StatusBadgeView(QWidget* parent = nullptr);
    StatusBadgeView(const DiskVolume& volume, const L10n& l10n, QWidget* parent = nullptr);

    void setModel(const StatusBadgeModel& model);
    const StatusBadgeModel& model() const { return m_model; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StatusBadgeModel m_model;
};
