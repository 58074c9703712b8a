#pragma once

#include "menubar/popup/MenuBarPopupViewModel.h"

#include <QAbstractButton>

class DriveIconView;
class ElidedLabel;
class PopupStatusLine;
class SymbolView;

// A volume that is not the card: its icon, name, state and free space on one row; the whole
// row is one button that makes this volume the card. Reached by Tab; Space, Enter and Return
// press it; its accessible name carries the name, state and free space.
class PopupCompactRowButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit PopupCompactRowButton(QWidget* parent = nullptr);

    void setRow(const popup::CompactRow& row);
    const popup::CompactRow& row() const { return m_row; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    popup::CompactRow m_row{.action = popup::Quit{}};
    DriveIconView* m_icon;
    ElidedLabel* m_name;
    PopupStatusLine* m_status;
    ElidedLabel* m_remaining;
    SymbolView* m_chevron;
};
