#pragma once

#include "console/model/SidebarModel.h"
#include "ui/TextLine.h"

#include <QAbstractButton>

class DriveIconView;

// One volume row of the sidebar: icon with the state dot, name, file system and free space,
// warning badge. A button for the keyboard and screen readers: Tab reaches it, Space and
// Enter select it. Draws its model; a click asks for the selection. The two lines of text
// are drawn by the row itself, not held in labels and layouts: a sidebar of many drives
// builds and lays out one row per drive.
class SidebarRowWidget final : public QAbstractButton {
    Q_OBJECT
public:
    explicit SidebarRowWidget(QWidget* parent = nullptr);

    void setModel(const SidebarRowModel& model);
    const SidebarRowModel& model() const { return m_model; }

    // Every row has this height.
    static constexpr int rowHeight = 46;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    SidebarRowModel m_model;
    // Where the two lines go in a row of the given size.
    struct TextBoxes {
        QRect name;
        QRect subtitle;
    };
    TextBoxes textBoxes(const QSize& size) const;
    void setTextFonts();

    DriveIconView* m_icon;
    QWidget* m_dot;
    MeasuredTextLine m_name;
    MeasuredTextLine m_subtitle;
    int m_minimumWidth = 0;
};
