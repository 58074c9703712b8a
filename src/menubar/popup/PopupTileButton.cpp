/*
 * Draws a centred stack of symbol, title and optional caption on a rounded button. setTile stores
 * the tile, updates the accessible texts and shows or hides the spinner child; paintEvent draws
 * the rest by hand. placeSpinner and paintEvent work out the height of the stack with the same
 * formula, so that the spinner stands where the symbol would be, and the two must change together.
 */
#include "menubar/popup/PopupTileButton.h"

#include "ui/Spinner.h"
#include "ui/SystemSymbol.h"
#include "ui/UiStyle.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr double iconArea = 20;
constexpr double symbolSize = 17;
constexpr double spacing = 6;
// Both size hints return this height, and the Fixed vertical policy keeps a layout from stretching
// the tile beyond it.
constexpr double minHeight = 66;
constexpr double titleSize = 11.5;
constexpr double captionSize = 10;
} // namespace

PopupTileButton::PopupTileButton(QWidget* parent)
    : QAbstractButton(parent)
    , m_spinner(new Spinner(14, this))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A child is shown along with its parent unless it was hidden explicitly, and a new tile is
    // not loading.
    m_spinner->hide();
}

void PopupTileButton::setTile(const popup::Tile& tile)
{
    if (tile == m_tile)
        return;
    m_tile = tile;
    setText(tile.title);
    setAccessibleName(tile.title);
    // A tile without a caption clears the description left by the one before.
    setAccessibleDescription(tile.caption.value_or(QString()));
    m_spinner->setVisible(tile.isLoading);
    // A caption that came or went changes the height of the stack and so moves the icon area.
    placeSpinner();
    updateGeometry();
    update();
}

QSize PopupTileButton::sizeHint() const
{
    return {110, static_cast<int>(minHeight)};
}

QSize PopupTileButton::minimumSizeHint() const
{
    return {60, static_cast<int>(minHeight)};
}

void PopupTileButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (isEnabled())
            click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PopupTileButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    placeSpinner();
}

void PopupTileButton::placeSpinner()
{
    const QFontMetricsF title(UiStyle::font(titleSize, QFont::Medium));
    // With a title height of 14 and a caption height of 12 the stack is 20 + 6 + 14 + 6 + 12 = 58,
    // so in a height of 66 it starts at 4. Without the caption it is 40 and starts at 13.
    const double contentHeight = iconArea + spacing + title.height()
        + (m_tile.caption ? spacing + QFontMetricsF(UiStyle::font(captionSize)).height() : 0);
    const double top = (height() - contentHeight) / 2;
    const QSize side = m_spinner->sizeHint();
    m_spinner->setGeometry(QRect(QPoint(static_cast<int>((width() - side.width()) / 2.0),
                                        static_cast<int>(top + (iconArea - side.height()) / 2.0)),
                                 side));
}

void PopupTileButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    // Half a pixel inward puts the 1-pixel border's centre line on pixel centres, so it is drawn
    // sharp and is not cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 10, 10);
    QColor fill = UiStyle::controlBackground(pal);
    if (isDown())
        fill = fill.darker(110);
    p.fillPath(shape, fill);
    p.setPen(QPen(UiStyle::primaryAt(0.08, pal), 1));
    p.drawPath(shape);
    if (hasFocus()) {
        p.setPen(QPen(UiStyle::focusRing(pal), 2));
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 9, 9);
    }

    // Symbol, title and caption share this opacity, so a disabled tile dims its content while the
    // box keeps its look.
    const double fade = isEnabled() ? 1.0 : 0.45;
    const QFont titleFont = UiStyle::font(titleSize, QFont::Medium);
    const QFont captionFont = UiStyle::font(captionSize);
    const QFontMetricsF titleMetrics(titleFont);
    const double contentHeight = iconArea + spacing + titleMetrics.height()
        + (m_tile.caption ? spacing + QFontMetricsF(captionFont).height() : 0);
    double y = (height() - contentHeight) / 2;

    if (!m_tile.isLoading) {
        QColor symbolColour = UiStyle::color(UiTint::primary, pal, fade);
        const QRectF symbolBox((width() - symbolSize) / 2, y + (iconArea - symbolSize) / 2, symbolSize, symbolSize);
        SystemSymbol::paint(p, m_tile.symbol, symbolBox, symbolColour);
    }
    // Advances for a loading tile too, so the title does not move when the spinner takes the
    // symbol's place.
    y += iconArea + spacing;

    // The title may shrink to 85 % of its size before it is elided.
    QFont fitted = titleFont;
    const double room = width() - 12;
    const double natural = titleMetrics.horizontalAdvance(m_tile.title);
    // With a room of 100, a title 110 wide is scaled by about 0.91 and fits; one 200 wide would
    // need 0.5, is held at 0.85, and is elided below.
    if (natural > room)
        fitted = UiStyle::font(titleSize * std::max(0.85, room / natural), QFont::Medium);
    p.setFont(fitted);
    p.setPen(UiStyle::color(UiTint::primary, pal, fade));
    // The box keeps the height of the unshrunk font, so a smaller title stays centred on its line
    // and the caption does not move.
    const QRectF titleBox(6, y, width() - 12, titleMetrics.height());
    p.drawText(titleBox, Qt::AlignHCenter | Qt::AlignVCenter,
               QFontMetricsF(fitted).elidedText(m_tile.title, Qt::ElideRight, titleBox.width()));
    y += titleMetrics.height();

    if (m_tile.caption) {
        y += spacing;
        p.setFont(captionFont);
        p.setPen(UiStyle::color(UiTint::secondary, pal, fade));
        const QRectF captionBox(6, y, width() - 12, QFontMetricsF(captionFont).height());
        p.drawText(captionBox, Qt::AlignHCenter | Qt::AlignVCenter,
                   QFontMetricsF(captionFont).elidedText(*m_tile.caption, Qt::ElideRight, captionBox.width()));
    }
}
