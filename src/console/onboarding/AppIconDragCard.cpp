/*
 * Draws a dashed card with the application's icon and a caption, and starts a drag from it. A left
 * press records where it began, and a move far enough from that point starts the drag with the URL
 * last given to setApplicationURL. The icon and the caption let mouse events through, so that the
 * card itself receives the press and the moves.
 */
#include "console/onboarding/AppIconDragCard.h"

#include "console/sheets/SheetText.h"
#include "ui/SymbolView.h"
#include "ui/UiStyle.h"

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

QWidget* bigIcon(QWidget* parent)
{
    const QIcon icon = QApplication::windowIcon();
    // Without a window icon a drive symbol with the same frame of 76 takes its place, so the
    // card's layout stays the same.
    if (icon.isNull())
        return new SymbolView({.name = QStringLiteral("externaldrive.fill"), .tint = UiTint::blue, .symbolSize = 48,
                               .frame = 76, .backdropRadius = 16, .backdropOpacity = 0.14, .backdropTint = UiTint::blue},
                              parent);
    auto* label = new QLabel(parent);
    label->setPixmap(icon.pixmap(76, 76));
    label->setFixedSize(76, 76);
    return label;
}

} // namespace

AppIconDragCard::AppIconDragCard(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::OpenHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(10);
    QWidget* icon = bigIcon(this);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    m_caption = SheetText::label(
        {.size = 12, .weight = QFont::DemiBold, .tint = UiTint::secondary, .design = UiStyle::Design::monospaced}, this);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_caption);
}

void AppIconDragCard::setCaption(const QString& caption)
{
    SheetText::setText(m_caption, caption);
}

QMimeData* AppIconDragCard::makeDragData(const QUrl& url)
{
    // The caller owns the result; in a drag, setMimeData hands it over to the QDrag.
    auto* data = new QMimeData;
    data->setUrls({url});
    return data;
}

void AppIconDragCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    // The inset is half the 1.5 pen width, so the outline's outer edge meets the widget's edge
    // instead of being cut off.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.setBrush(UiStyle::controlBackground(pal));
    QPen dashes(UiStyle::color(UiTint::blue, pal, 0.45), 1.5, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt measures dashes in pen widths: 6 / 1.5 = 4 widths draws a dash 6 long, and 4 / 1.5 leaves
    // a gap of 4.
    dashes.setDashPattern({6 / 1.5, 4 / 1.5});
    dashes.setMiterLimit(10);
    p.setPen(dashes);
    p.drawRoundedRect(box, 16, 16);
}

void AppIconDragCard::mousePressEvent(QMouseEvent* event)
{
    // A press of another button clears the flag, so a drag starts only from a left press.
    m_pressed = event->button() == Qt::LeftButton;
    m_pressAt = event->position().toPoint();
}

void AppIconDragCard::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed || (event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before exec, which returns only when the drag ends, so one press starts at most one
    // drag.
    m_pressed = false;
    // A fresh item for every drag.
    auto* drag = new QDrag(this);
    drag->setMimeData(makeDragData(m_url));
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        drag->setPixmap(icon.pixmap(64, 64));
    drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
}
