/*
 * Paints eight spokes whose opacity fades with distance behind a moving head. The timer moves the
 * head one spoke every 90 ms and asks for a repaint, while painting only reads the current step.
 * Show and hide events start and stop the timer, so its state follows visibility.
 */
#include "ui/Spinner.h"

#include "ui/UiStyle.h"

#include <QPainter>
#include <QtMath>

#include <cmath>

namespace {
constexpr int spokes = 8;
}

Spinner::Spinner(double side, QWidget* parent)
    : QWidget(parent)
    , m_side(side)
{
    const int s = static_cast<int>(std::ceil(side));
    setFixedSize(s, s);
    m_timer.setInterval(90);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % spokes;
        update();
    });
}

QSize Spinner::sizeHint() const
{
    const int s = static_cast<int>(std::ceil(m_side));
    return {s, s};
}

void Spinner::showEvent(QShowEvent* event)
{
    m_timer.start();
    QWidget::showEvent(event);
}

void Spinner::hideEvent(QHideEvent* event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(width() / 2.0, height() / 2.0);
    const double outer = m_side / 2 - 1;
    const double inner = outer * 0.5;
    const QColor base = UiStyle::color(UiTint::secondary, palette());
    for (int i = 0; i < spokes; ++i) {
        // Age is how many steps ago the head was on this spoke; adding `spokes` keeps the
        // remainder from going negative. At m_step 1, spoke 0 has age 1 and keeps 0.9 of the base
        // alpha, while spoke 2 has age 7 and keeps 0.3.
        const int age = (m_step - i + spokes) % spokes;
        QColor colour = base;
        colour.setAlphaF(static_cast<float>(base.alphaF() * (1.0 - age / double(spokes) * 0.8)));
        const double rad = qDegreesToRadians(i * 360.0 / spokes - 90);
        p.setPen(QPen(colour, std::max(1.5, m_side / 9), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(c.x() + inner * std::cos(rad), c.y() + inner * std::sin(rad)),
                   QPointF(c.x() + outer * std::cos(rad), c.y() + outer * std::sin(rad)));
    }
}
