/*
 * Lays out and paints a row-wide button whose child widgets show a volume's icon, name, status,
 * free space and a chevron. setRow compares the new row with the stored one and hands its parts to
 * the children, while paintEvent draws only the background and the focus ring beneath them. Both
 * size hints take their height from the layout, so the row follows its fonts. Mouse and key
 * presses both end in the button's own click.
 */
#include "menubar/popup/PopupCompactRowButton.h"

#include "menubar/popup/PopupStatusLine.h"
#include "ui/DriveIconView.h"
#include "ui/ElidedLabel.h"
#include "ui/SymbolView.h"
#include "ui/UiStyle.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

PopupCompactRowButton::PopupCompactRowButton(QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(new DriveIconView(26, this))
    , m_name(new ElidedLabel(this))
    , m_status(new PopupStatusLine(10.5, this))
    , m_remaining(new ElidedLabel(this))
    , m_chevron(new SymbolView({.name = QStringLiteral("chevron.down"), .tint = UiTint::secondary, .symbolSize = 9}, this))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_name->setTextStyle(UiStyle::font(12.5, QFont::DemiBold), UiTint::primary);
    m_remaining->setTextStyle(UiStyle::font(10.5), UiTint::secondary);
    // Fixed keeps this text at its hinted width, so in a narrow row the stretching name and status
    // column gives way.
    m_remaining->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addWidget(m_name);
    texts->addWidget(m_status);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(10);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    row->addWidget(m_remaining, 0, Qt::AlignVCenter);
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    // The children only draw: every click lands on the row.
    for (QWidget* child : {static_cast<QWidget*>(m_icon), static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_status),
                           static_cast<QWidget*>(m_remaining), static_cast<QWidget*>(m_chevron)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PopupCompactRowButton::setRow(const popup::CompactRow& row)
{
    // An equal row changes nothing, so repeated rebuilds leave the children alone.
    if (row == m_row)
        return;
    m_row = row;
    m_icon->setModel(row.icon);
    m_name->setTextIfChanged(row.name);
    m_status->setLine(row.status);
    m_remaining->setTextIfChanged(row.remainingText);
    // paintEvent does not draw this text; the visible name is the one in m_name.
    setText(row.name);
    setAccessibleName(row.accessibleName);
}

QSize PopupCompactRowButton::sizeHint() const
{
    return {316, layout()->sizeHint().height()};
}

QSize PopupCompactRowButton::minimumSizeHint() const
{
    return {120, layout()->minimumSize().height()};
}

void PopupCompactRowButton::keyPressEvent(QKeyEvent* event)
{
    // The base class need not press on Return or Enter, so both are turned into a click here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PopupCompactRowButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(shape, UiStyle::primaryAt(isDown() || underMouse() ? 0.07 : 0.03, palette()));
    if (hasFocus()) {
        p.setPen(QPen(UiStyle::focusRing(palette()), 2));
        // A 2-pixel pen is centred on its path, so insetting by 1 keeps the whole ring inside the
        // widget; radius 9 follows the fill's 10 at that inset.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 9, 9);
    }
}
