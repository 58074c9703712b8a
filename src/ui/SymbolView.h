#pragma once

#include "ui/UiTint.h"

#include <QWidget>

// One symbol in a fixed square, optionally on a rounded or circular backdrop. Not
// interactive; draws what it was given.
class SymbolView final : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QString name;
        UiTint tint = UiTint::secondary;
        double symbolSize = 16;
        double frame = 0;          // side of the square; 0: the symbol size
        double backdropRadius = 0; // 0 with a backdrop opacity: a circle
        double backdropOpacity = 0;
        UiTint backdropTint = UiTint::primary;
        bool operator==(const Look&) const = default;
    };

    explicit SymbolView(QWidget* parent = nullptr);
    SymbolView(const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look);
    const Look& look() const { return m_look; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};
