#pragma once

#include "console/model/SidebarModel.h"

#include <QAbstractButton>

class DriveIconView;
class ElidedLabel;

// One volume row of the sidebar: icon with the state dot, name, file system and free space,
// warning badge. A button for the keyboard and screen readers: Tab reaches it, Space and
// Enter select it. Draws its model; a click asks for the selection.
class SidebarRowWidget final : public QAbstractButton {
    Q_OBJECT
public:
    explicit SidebarRowWidget(QWidget* parent = nullptr);

    void setModel(const SidebarRowModel& model);
    const SidebarRowModel& model() const { return m_model; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    SidebarRowModel m_model;
    DriveIconView* m_icon;
    ElidedLabel* m_name;
    ElidedLabel* m_subtitle;
    QWidget* m_dot;
};
