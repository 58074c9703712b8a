#pragma once

#include "menubar/popup/MenuBarPopupViewModel.h"

#include <QWidget>

// A volume's state as the popup words it: a 7 × 7 dot in the mount-state colour and the file
// system with the state badge, on one line (elided when the row is narrow).
class PopupStatusLine final : public QWidget {
    Q_OBJECT
public:
    PopupStatusLine(double fontSize, QWidget* parent = nullptr);

    void setLine(const popup::StatusLine& line);
    const popup::StatusLine& line() const { return m_line; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    popup::StatusLine m_line;
    double m_fontSize;
};
