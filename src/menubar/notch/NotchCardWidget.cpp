/*
 * Builds the card's content from a model and paints the background behind it. setModel drops the
 * old header and body, makes new ones and then fixes the height, so it is the one place where the
 * card changes size. The action sink is only passed on to the body, while the close button and
 * pointer crossings come out as signals. The outline from shape() is also the one that gets
 * filled.
 */
#include "menubar/notch/NotchCardWidget.h"

#include "menubar/notch/NotchGlyphViews.h"
#include "menubar/notch/NotchPillButton.h"
#include "menubar/notch/NotchStyle.h"
#include "menubar/notch/NotchTextLabel.h"

#include <QBoxLayout>
#include <QPainter>

#include <cmath>

NotchCardWidget::NotchCardWidget(bool translucent, QWidget* parent)
    : QWidget(parent)
    , m_translucent(translucent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(16, 12, 16, 14);
    setFixedWidth(NotchStyle::cardWidth);
}

QWidget* NotchCardWidget::makeHeader(const NotchCardModel& model, QWidget* parent)
{
    using NotchStyle::Foreground;
    const QPalette pal;
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new NotchAppIcon(header), 0, Qt::AlignVCenter);
    row->addWidget(new NotchTextLabel(model.productName, NotchStyle::font(11.5, QFont::Bold, true),
                                      NotchStyle::foreground(Foreground::primary, pal), 1, header),
                   0, Qt::AlignVCenter);
    auto* event = new NotchTextLabel(model.eventLine, NotchStyle::font(11, QFont::Medium),
                                     NotchStyle::foreground(Foreground::secondary, pal), 1, header);
    event->setObjectName(QStringLiteral("eventLabel"));
    row->addWidget(event, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // By now the old button may still be waiting for deletion; the pointer already names the new
    // one.
    m_closeButton = new NotchCloseButton(header);
    connect(m_closeButton, &QAbstractButton::clicked, this, &NotchCardWidget::closeRequested);
    row->addWidget(m_closeButton, 0, Qt::AlignVCenter);
    return header;
}

void NotchCardWidget::setModel(const NotchCardModel& model, double topPadding, const NotchActionSink& sink)
{
    m_model = model;
    // The old content may be the sender of the click that led here: let it finish first.
    if (m_content) {
        // deleteLater() acts only once control is back in the event loop. Until then the old
        // content has to be hidden and out of the layout, or it would show through and add to the
        // new height.
        m_content->hide();
        layout()->removeWidget(m_content);
        m_content->deleteLater();
    }

    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(makeHeader(model, content));
    column->addWidget(new NotchDivider(content));
    column->addWidget(makeNotchCardBody(model.body, sink, content));
    m_content = content;

    layout()->setContentsMargins(16, static_cast<int>(std::lround(topPadding)), 16, 14);
    layout()->addWidget(content);
    // A child added to a visible parent starts hidden, and a layout skips hidden widgets. Without
    // this call the height below could be measured without the content.
    content->show();

    QLayout* cardLayout = layout();
    cardLayout->invalidate();
    // Wrapped text gets taller as it gets narrower, so the height is asked for at the card's real
    // width where the layout supports that.
    const int height = cardLayout->hasHeightForWidth() ? cardLayout->totalHeightForWidth(NotchStyle::cardWidth)
                                                       : cardLayout->totalSizeHint().height();
    setFixedHeight(height);
    cardLayout->activate();
    update();
}

QPainterPath NotchCardWidget::shape() const
{
    return NotchStyle::cardShape(QRectF(rect()));
}

void NotchCardWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    painter.fillPath(shape(), NotchStyle::cardFill(pal, m_translucent));
    // The border lies inside the edge.
    painter.setPen(QPen(NotchStyle::primaryAt(0.14, pal), 1));
    painter.setBrush(Qt::NoBrush);
    // A pen 1 wide is centred on its path. Moving the path in by 0.5 keeps the whole line inside
    // the widget instead of cutting off its outer half.
    painter.drawPath(NotchStyle::cardShape(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
}

void NotchCardWidget::enterEvent(QEnterEvent*)
{
    Q_EMIT hoverChanged(true);
}

void NotchCardWidget::leaveEvent(QEvent*)
{
    Q_EMIT hoverChanged(false);
}
