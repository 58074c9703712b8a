/*
 * Shows one volume as a card whose widgets are built once and then refilled. setCard stores the
 * value and hands its parts to the child widgets, adding or removing tiles only when their number
 * changes. Clicks travel the other way: the alert and the tiles keep their own action values, and
 * the card sends the clicked one on through actionRequested without acting on it.
 */
#include "menubar/popup/PopupCardWidget.h"

#include "menubar/popup/PopupAlertButton.h"
#include "menubar/popup/PopupStatusLine.h"
#include "menubar/popup/PopupTileButton.h"
#include "ui/DriveIconView.h"
#include "ui/ElidedLabel.h"
#include "ui/StorageBarView.h"
#include "ui/UiStyle.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

// Used / total at the leading edge; the measured speed, a dot and the free space at the
// trailing edge. Sizes and free space are never cut; a speed without room gives way.
class PopupSizeLine final : public QWidget {
public:
    explicit PopupSizeLine(QWidget* parent)
        : QWidget(parent)
    {
        setFont(UiStyle::font(11.5));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void setTexts(const QString& size, const std::optional<QString>& speed, const QString& remaining)
    {
        if (size == m_size && speed == m_speed && remaining == m_remaining)
            return;
        m_size = size;
        m_speed = speed;
        m_remaining = remaining;
        // A repaint is enough, since the size hint depends on the font and not on the texts.
        update();
    }

    QSize sizeHint() const override
    {
        return {200, static_cast<int>(std::ceil(QFontMetricsF(font()).height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QFontMetricsF metrics(font());
        const QColor secondary = UiStyle::color(UiTint::secondary, palette());
        const double gap = 6;
        p.setPen(secondary);
        const double sizeWidth = metrics.horizontalAdvance(m_size);
        // The spare unit of width keeps rounding from clipping the last glyph.
        p.drawText(QRectF(0, 0, sizeWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, m_size);
        // From here the line is laid out from right to left, with right marking the edge still
        // free: the free space first, then the dot, then the speed.
        double right = width();
        const double remainingWidth = metrics.horizontalAdvance(m_remaining);
        p.drawText(QRectF(right - remainingWidth - 1, 0, remainingWidth + 1, height()), Qt::AlignRight | Qt::AlignVCenter,
                   m_remaining);
        right -= remainingWidth + gap;
        if (!m_speed)
            return;
        const QString dot = QStringLiteral("·");
        const double dotWidth = metrics.horizontalAdvance(dot);
        p.setPen(UiStyle::color(UiTint::secondary, palette(), 0.6));
        p.drawText(QRectF(right - dotWidth, 0, dotWidth, height()), Qt::AlignCenter, dot);
        right -= dotWidth + gap;
        const double room = right - sizeWidth - gap;
        if (room < 12)
            return;
        p.setPen(secondary);
        p.drawText(QRectF(right - room, 0, room, height()), Qt::AlignRight | Qt::AlignVCenter,
                   metrics.elidedText(*m_speed, Qt::ElideRight, room));
    }

private:
    QString m_size;
    std::optional<QString> m_speed;
    QString m_remaining;
};

// The tile row starts without a parent and is taken over by the column layout when it is added
// below. The bar's first values are placeholders until setCard.
PopupCardWidget::PopupCardWidget(QWidget* parent)
    : QWidget(parent)
    , m_icon(new DriveIconView(46, this))
    , m_name(new ElidedLabel(this))
    , m_status(new PopupStatusLine(12, this))
    , m_bar(new StorageBarView(0, false, 7, this))
    , m_sizeLine(new PopupSizeLine(this))
    , m_alert(new PopupAlertButton(this))
    , m_tileRow(new QHBoxLayout)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_name->setTextStyle(UiStyle::font(15, QFont::DemiBold), UiTint::primary);
    auto* nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(4);
    nameColumn->addWidget(m_name);
    nameColumn->addWidget(m_status);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(m_icon, 0, Qt::AlignVCenter);
    top->addLayout(nameColumn, 1);

    auto* capacity = new QVBoxLayout;
    capacity->setSpacing(6);
    capacity->addWidget(m_bar);
    capacity->addWidget(m_sizeLine);

    m_tileRow->setSpacing(8);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    column->addLayout(top);
    column->addLayout(capacity);
    column->addWidget(m_alert);
    column->addLayout(m_tileRow);

    // The action is read at the moment of the click, so the connection made once here stays right
    // when setCard changes the alert.
    connect(m_alert, &QAbstractButton::clicked, this, [this] { Q_EMIT actionRequested(m_alert->alert().action); });
}

void PopupCardWidget::setCard(const popup::Card& card)
{
    // Without the check for tiles, a first card equal to the default-built one would be taken as
    // already shown.
    if (card == m_card && !m_tiles.isEmpty())
        return;
    m_card = card;
    m_icon->setModel(card.icon);
    m_name->setTextIfChanged(card.name);
    m_status->setLine(card.status);
    m_bar->setModel(storageBarModel(card.usedPercentage, card.isDirtyOrLocked));
    m_sizeLine->setTexts(card.sizeText, card.speedText, card.remainingText);
    // The alert widget is hidden rather than destroyed, and the column layout gives its room back
    // while it is hidden.
    m_alert->setVisible(card.alert.has_value());
    if (card.alert)
        m_alert->setAlert(*card.alert);

    // The tiles stay the same widgets while their number does, so focus stays on them.
    while (m_tiles.size() > card.tiles.size())
        delete m_tiles.takeLast();
    // When a volume goes from unmounted to mounted the tiles go from 1 to 2: the first widget is
    // kept and turns from remount to open, and one is added for the eject. Going back deletes the
    // last one, which also takes it out of the layout and ends its connection.
    while (m_tiles.size() < card.tiles.size()) {
        auto* tile = new PopupTileButton(this);
        m_tileRow->addWidget(tile, 1);
        // Captures the widget and not its action, since the same widget shows different tiles over
        // time.
        connect(tile, &QAbstractButton::clicked, this, [this, tile] { Q_EMIT actionRequested(tile->tile().action); });
        m_tiles.append(tile);
    }
    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        m_tiles[i]->setTile(card.tiles[i]);
        // The enabled state belongs to the card and not to the single tile, so it is set on all of
        // them, new ones included.
        m_tiles[i]->setEnabled(card.tilesEnabled);
    }
}

void PopupCardWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    // A faint rounded fill drawn beneath the child widgets; its strength is relative to the
    // palette's primary colour, so it follows the palette.
    p.fillPath(shape, UiStyle::primaryAt(0.04, palette()));
}
