/*
 * Draws a ring of eight fading spokes and advances it by one spoke every 100 ms, a full turn in
 * 800 ms. The timer changes m_step and requests a repaint; the show and hide events start and stop
 * it.
 */
#include "updates/SheetSpinner.h"

#include <QPainter>

namespace {
constexpr int kSpokes = 8;
}

SheetSpinner::SheetSpinner(int diameter, QWidget* parent)
    : QWidget(parent)
    , m_diameter(diameter)
{
    setFixedSize(diameter, diameter);
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        update();
    });
}

void SheetSpinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal r = m_diameter / 2.0;
    p.translate(r, r);
    const QColor base = palette().color(QPalette::WindowText);
    for (int i = 0; i < kSpokes; ++i) {
        QColor c = base;
        // Spoke m_step is the faintest at 0.2 and the one just behind it the strongest: with
        // m_step 3, spoke 2 gives (8+2-3)%8 = 7, so 0.2 + 0.8*7/8 = 0.9.
        c.setAlphaF(0.2 + 0.8 * ((kSpokes + i - m_step) % kSpokes) / kSpokes);
        p.setPen(QPen(c, std::max(1.5, r * 0.22), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -r * 0.45), QPointF(0, -r * 0.9));
        p.rotate(360.0 / kSpokes);
    }
}

void SheetSpinner::showEvent(QShowEvent*)
{
    m_timer.start();
}

void SheetSpinner::hideEvent(QHideEvent*)
{
    m_timer.stop();
}
