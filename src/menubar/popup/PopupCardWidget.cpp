#include "menubar/popup/PopupCardWidget.h"

#include "menubar/popup/PopupAlertButton.h"
#include "menubar/popup/PopupStatusLine.h"
#include "menubar/popup/PopupTileButton.h"
#include "ui/DriveIconView.h"
#include "ui/ElidedLabel.h"
#include "ui/StorageBarView.h"
#include "ui/UiStyle.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

PopupCardWidget::PopupCardWidget(QWidget* parent)
    : QWidget(parent)
    , m_icon(new DriveIconView(46, this))
    , m_name(new ElidedLabel(this))
    , m_status(new PopupStatusLine(12, this))
    , m_bar(new StorageBarView(0, false, 7, this))
    , m_size(new ElidedLabel(this))
    , m_speed(new ElidedLabel(this))
    , m_speedDot(new ElidedLabel(this))
    , m_remaining(new ElidedLabel(this))
    , m_alert(new PopupAlertButton(this))
    , m_tileRow(new QHBoxLayout)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_name->setTextStyle(UiStyle::font(15, QFont::DemiBold), UiTint::primary);
    const QFont sizeFont = UiStyle::font(11.5);
    for (ElidedLabel* label : {m_size, m_speed, m_remaining})
        label->setTextStyle(sizeFont, UiTint::secondary);
    m_speedDot->setTextStyle(sizeFont, UiTint::secondary, 0.6);
    m_speedDot->setText(QStringLiteral("·"));
    for (ElidedLabel* label : {m_speed, m_speedDot, m_remaining})
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto* nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(4);
    nameColumn->addWidget(m_name);
    nameColumn->addWidget(m_status);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(m_icon, 0, Qt::AlignVCenter);
    top->addLayout(nameColumn, 1);

    auto* sizeLine = new QHBoxLayout;
    sizeLine->setSpacing(6);
    sizeLine->addWidget(m_size, 1);
    sizeLine->addWidget(m_speed);
    sizeLine->addWidget(m_speedDot);
    sizeLine->addWidget(m_remaining);
    auto* capacity = new QVBoxLayout;
    capacity->setSpacing(6);
    capacity->addWidget(m_bar);
    capacity->addLayout(sizeLine);

    m_tileRow->setSpacing(8);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    column->addLayout(top);
    column->addLayout(capacity);
    column->addWidget(m_alert);
    column->addLayout(m_tileRow);

    connect(m_alert, &QAbstractButton::clicked, this, [this] { Q_EMIT actionRequested(m_alert->alert().action); });
}

void PopupCardWidget::setCard(const popup::Card& card)
{
    if (card == m_card && !m_tiles.isEmpty())
        return;
    m_card = card;
    m_icon->setModel(card.icon);
    m_name->setTextIfChanged(card.name);
    m_status->setLine(card.status);
    m_bar->setModel(storageBarModel(card.usedPercentage, card.isDirtyOrLocked));
    m_size->setTextIfChanged(card.sizeText);
    m_speed->setVisible(card.speedText.has_value());
    m_speedDot->setVisible(card.speedText.has_value());
    m_speed->setTextIfChanged(card.speedText.value_or(QString()));
    m_remaining->setTextIfChanged(card.remainingText);
    m_alert->setVisible(card.alert.has_value());
    if (card.alert)
        m_alert->setAlert(*card.alert);

    // The tiles stay the same widgets while their number does, so focus stays on them.
    while (m_tiles.size() > card.tiles.size())
        delete m_tiles.takeLast();
    while (m_tiles.size() < card.tiles.size()) {
        auto* tile = new PopupTileButton(this);
        m_tileRow->addWidget(tile, 1);
        connect(tile, &QAbstractButton::clicked, this, [this, tile] { Q_EMIT actionRequested(tile->tile().action); });
        m_tiles.append(tile);
    }
    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        m_tiles[i]->setTile(card.tiles[i]);
        m_tiles[i]->setEnabled(card.tilesEnabled);
    }
}

void PopupCardWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(shape, UiStyle::primaryAt(0.04, palette()));
}
