#pragma once

#include "ui/ButtonLook.h"

#include <QAbstractButton>
#include <QFont>
#include <QString>

// A push button drawn in one of the platform's looks (ButtonLook), with an optional symbol
// before its text. Reached by Tab; Space, Enter and Return press it; its accessible name is
// its text (symbol-only buttons get one from setAccessibleName).
class TintedButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TintedButton(QWidget* parent = nullptr);

    void setLook(const ButtonLook& look);
    const ButtonLook& look() const { return m_look; }
    void setSymbol(const QString& systemName);
    const QString& symbol() const { return m_symbol; }
    // Sets text, symbol and look in one go; nothing is redrawn when nothing changed.
    void setContent(const QString& text, const QString& symbol, const ButtonLook& look);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont labelFont() const;
    double symbolSide() const;

    ButtonLook m_look;
    QString m_symbol;
    bool m_hovered = false;
};
