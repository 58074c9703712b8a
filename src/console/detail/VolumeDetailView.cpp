/*
 * Stacks the cards of one volume in a scrolling page and joins their click signals into one. The
 * page is built once; setModel then hands each card its part of the model and remembers the
 * volume. When a card reports a kind and a flag, forward adds that volume and emits the complete
 * action.
 */
#include "console/detail/VolumeDetailView.h"

#include "console/detail/CardFrame.h"
#include "console/detail/DetailCards.h"
#include "console/detail/HeroCardView.h"

#include <QFrame>
#include <QVBoxLayout>

VolumeDetailView::VolumeDetailView(QWidget* parent)
    : QScrollArea(parent)
{
    // Given to the scroll area while still empty: it shows the page it is given, and a page
    // with its cards would be laid out then, at a guessed size, and again when the window
    // shows. The cards show with the page.
    auto* page = new QWidget;
    setWidget(page);
    // Lets the page follow the width of the viewport, which it must do because the horizontal
    // scroll bar is switched off below.
    setWidgetResizable(true);
    m_heroFrame = new CardFrame({.radius = 16, .controlBackground = true, .borderOpacity = 0.07, .shadow = true}, page);
    m_hero = new HeroCardView(m_heroFrame);
    auto* heroLayout = new QVBoxLayout(m_heroFrame);
    heroLayout->setContentsMargins(0, 0, 0, 3);
    heroLayout->addWidget(m_hero);
    m_dirty = new BannerView(UiTint::orange, page);
    m_blocker = new BannerView(UiTint::red, page);
    m_automation = new AutomationCardView(page);
    m_specs = new SpecsFooterView(page);

    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(18);
    // The list order is the order down the page. A hidden card takes no room in the layout, so the
    // ones below move up.
    for (QWidget* card : std::initializer_list<QWidget*>{m_heroFrame, m_dirty, m_blocker, m_automation, m_specs})
        stack->addWidget(card);
    stack->addStretch(1);

    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);

    connect(m_hero, &HeroCardView::actionRequested, this, &VolumeDetailView::forward);
    connect(m_dirty, &BannerView::actionRequested, this, &VolumeDetailView::forward);
    connect(m_blocker, &BannerView::actionRequested, this, &VolumeDetailView::forward);
    connect(m_automation, &AutomationCardView::actionRequested, this, &VolumeDetailView::forward);
}

void VolumeDetailView::setModel(const VolumeDetailModel& model, const DiskVolume& volume)
{
    m_volume = volume;
    m_model = model;
    m_hero->setModel(model.hero);
    // An empty optional hides the card and skips its setModel; the card keeps its last content,
    // unseen, until a later model fills it again.
    m_dirty->setVisible(model.dirtyBanner.has_value());
    if (model.dirtyBanner)
        m_dirty->setModel(*model.dirtyBanner);
    m_blocker->setVisible(model.blockerBanner.has_value());
    if (model.blockerBanner)
        m_blocker->setModel(*model.blockerBanner);
    m_automation->setVisible(model.automation.has_value());
    if (model.automation)
        m_automation->setModel(*model.automation);
    m_specs->setModel(model.specs);
}

void VolumeDetailView::forward(ConsoleActionKind kind, bool cleanGhostFirst)
{
    // There is no volume before the first setModel, so a click that early is dropped.
    if (m_volume)
        Q_EMIT actionRequested({.kind = kind, .volume = m_volume, .cleanGhostFirst = cleanGhostFirst});
}
