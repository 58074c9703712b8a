#pragma once

#include "ui/UiTint.h"

#include <QWidget>

// The frame the detail page draws around each card: a rounded rectangle with a fill, an
// inner border and an optional soft shadow. Children go into its layout.
class CardFrame : public QWidget {
    Q_OBJECT
public:
    struct Look {
        double radius = 16;
        bool controlBackground = true; // fill with the control background colour
        UiTint fillTint = UiTint::primary;
        double fillOpacity = 0;        // used when not controlBackground
        UiTint borderTint = UiTint::primary;
        double borderOpacity = 0.07;   // 0: no border
        bool shadow = false;           // black 5 %, radius 8, offset (0, 2)
    };

    explicit CardFrame(const Look& look, QWidget* parent = nullptr);
    void setLook(const Look& look);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};
