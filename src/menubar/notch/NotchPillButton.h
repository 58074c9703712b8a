#pragma once

#include "menubar/notch/NotchPillModel.h"

#include <QAbstractButton>

// A pill of the card drawn from its model: with a symbol it is the action pill, without one
// the smaller mini pill. A click emits `clicked`; the owner sends the pill's action on.
class NotchPillButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit NotchPillButton(HUDPill pill, QWidget* parent = nullptr);

    const HUDPill& pill() const { return m_pill; }
    bool isMini() const { return m_pill.systemImage.isEmpty(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double horizontalPadding() const;
    double verticalPadding() const;
    double symbolSize() const;

    HUDPill m_pill;
};

// The header's close button: the "xmark" symbol with room around it, no button chrome.
class NotchCloseButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit NotchCloseButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
