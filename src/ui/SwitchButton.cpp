/*
 * Paints a sliding switch on top of QAbstractButton's click handling. Mouse and key clicks reach
 * nextCheckState, which either flips the state and announces it or, when following a model, only
 * announces it. The owner then answers through setOn, which moves the knob without emitting
 * signals.
 */
#include "ui/SwitchButton.h"

#include "ui/UiStyle.h"

#include <QKeyEvent>
#include <QPainter>

SwitchButton::SwitchButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SwitchButton::setOn(bool on)
{
    if (isChecked() == on)
        return;
    // Blocking keeps setChecked from emitting toggled; putting the previous value back preserves a
    // block that a caller had already set.
    const bool blocked = blockSignals(true);
    setChecked(on);
    blockSignals(blocked);
    update();
}

void SwitchButton::nextCheckState()
{
    if (m_followsModel) {
        Q_EMIT toggleRequested();
        return;
    }
    QAbstractButton::nextCheckState();
    // Emitted after the flip, so a slot sees the new state in isChecked(); in the model-following
    // branch it still sees the old one.
    Q_EMIT toggleRequested();
}

void SwitchButton::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void SwitchButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QRectF track(2, 3, 36, 18);
    const QColor on = UiStyle::color(UiTint::green, pal);
    QColor trackColour = isChecked() ? on : UiStyle::primaryAt(UiStyle::isDark(pal) ? 0.25 : 0.16, pal);
    if (!isEnabled())
        trackColour.setAlphaF(trackColour.alphaF() * 0.5f);
    p.setPen(Qt::NoPen);
    p.setBrush(trackColour);
    p.drawRoundedRect(track, 9, 9);
    const double knob = 14;
    // The knob keeps 2 units from the track's end: x is 22 when on (38 - 14 - 2) and 4 when off.
    const double x = isChecked() ? track.right() - knob - 2 : track.left() + 2;
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(QRectF(x, track.top() + 2.5, knob, knob));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(UiStyle::focusRing(pal), 2));
        p.drawRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), 10.5, 10.5);
    }
}
