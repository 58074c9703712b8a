#pragma once

#include "ui/UiTint.h"

#include <QAbstractButton>
#include <QWidget>

// Small drawn pieces of the sheets: a card behind grouped content, a hairline divider,
// the round and square choice marks, and a content button (a whole card or row that is
// one button, drawn by its owner's look).

// A rounded rectangle behind its children, filled and stroked inside its edge.
class SheetCard : public QWidget {
    Q_OBJECT
public:
    struct Look {
        double radius = 12;
        UiTint fill = UiTint::primary;
        double fillOpacity = 0.04;
        UiTint border = UiTint::primary;
        double borderOpacity = 0.06;
        double borderWidth = 1;
        bool operator==(const Look&) const = default;
    };
    explicit SheetCard(const Look& look, QWidget* parent = nullptr);
    void setLook(const Look& look);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};

class SheetDivider final : public QWidget {
    Q_OBJECT
public:
    explicit SheetDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The radio mark ("largecircle.fill.circle" / "circle") and the check box mark
// ("checkmark.square.fill" / "square").
class ChoiceMark final : public QWidget {
    Q_OBJECT
public:
    enum class Shape { round, square };
    ChoiceMark(Shape shape, double size, QWidget* parent = nullptr);
    void setState(bool on, UiTint onTint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape m_shape;
    bool m_on = false;
    UiTint m_onTint = UiTint::blue;
};

// A button whose face is a layout of labels and marks: the whole area clicks, Space
// presses it, and its owner paints the card behind it through the look. The model
// decides its checked state; a click only reports.
class ContentButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ContentButton(QWidget* parent = nullptr);
    void setCardLook(const SheetCard::Look& look);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    SheetCard::Look m_look;
};
