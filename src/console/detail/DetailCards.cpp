/*
 * Builds the banner, automation and specs cards of the detail page on top of CardFrame. Each
 * constructor creates the child widgets and layouts once, and setModel() then pushes texts, looks
 * and visibility into them. The banner and automation cards keep a copy of the last model, which
 * their button handlers consult before emitting actionRequested(). No action is carried out here:
 * the cards send requests and show what the next model says.
 */
#include "console/detail/DetailCards.h"

#include "ui/DividerLine.h"
#include "ui/ElidedLabel.h"
#include "ui/SwitchButton.h"
#include "ui/SymbolView.h"
#include "ui/TintedButton.h"
#include "ui/UiStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Fill and border strength depend on the tint: red gets 0.08 and 0.32, any other tint 0.09 and
// 0.35. The constructor and setModel() both come here, so a banner that changes its tint also
// changes these values.
CardFrame::Look bannerLook(UiTint tint)
{
    return {.radius = 14, .controlBackground = false, .fillTint = tint, .fillOpacity = tint == UiTint::red ? 0.08 : 0.09,
            .borderTint = tint, .borderOpacity = tint == UiTint::red ? 0.32 : 0.35};
}

QFrame* verticalDivider(QWidget* parent)
{
    QFrame* line = dividerLine(Qt::Vertical, 60, parent);
    line->setFixedHeight(26);
    return line;
}

} // namespace

BannerView::BannerView(UiTint tint, QWidget* parent)
    : CardFrame(bannerLook(tint), parent)
    , m_symbol(new SymbolView(this))
    , m_title(new ElidedLabel(this))
    , m_description(new ElidedLabel(this))
    , m_button(new TintedButton(this))
{
    m_title->setTextStyle(UiStyle::font(14, QFont::Bold), UiTint::primary);
    m_title->setMaxLines(0);
    m_description->setTextStyle(UiStyle::font(12), UiTint::secondary);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(m_title);
    texts->addWidget(m_description);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    row->addSpacing(12);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    // Connected once, so the action is read from m_model at click time; capturing it here would
    // freeze the first one. The second argument is false: a banner does not ask for ghost files to
    // be cleaned first.
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        if (m_model.button.isEnabled)
            Q_EMIT actionRequested(m_model.button.action, false);
    });
}

void BannerView::setModel(const BannerModel& model)
{
    m_model = model;
    setLook(bannerLook(model.tint));
    m_symbol->setLook({.name = model.symbol, .tint = model.tint, .symbolSize = 24, .frame = 44,
                       .backdropOpacity = model.tint == UiTint::red ? 0.14 : 0.15, .backdropTint = model.tint});
    m_title->setTextIfChanged(model.title);
    m_description->setTextIfChanged(model.description);
    m_description->setMaxLines(model.descriptionMaxLines);
    m_button->setContent(model.button.text, model.button.symbol, model.button.look);
    m_button->setEnabled(model.button.isEnabled);
}

AutomationCardView::AutomationCardView(QWidget* parent)
    : CardFrame({.radius = 16, .controlBackground = true, .borderOpacity = 0.07}, parent)
    , m_titleSymbol(new SymbolView(this))
    , m_title(new ElidedLabel(this))
    , m_rowSymbol(new SymbolView(this))
    , m_rowTitle(new ElidedLabel(this))
    , m_rowDescription(new ElidedLabel(this))
    , m_button(new TintedButton(this))
    , m_switch(new SwitchButton(this))
{
    m_title->setTextStyle(UiStyle::font(14, QFont::Bold), UiTint::primary);
    m_rowDescription->setMaxLines(0);
    m_rowTitle->setMaxLines(0);
    // Belongs with the toggleRequested handler below: a click is passed on as a request, and
    // setOn() in setModel() shows the outcome.
    m_switch->setFollowsModel(true);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    titleRow->addWidget(m_titleSymbol);
    titleRow->addWidget(m_title, 1);
    auto* texts = new QVBoxLayout;
    texts->addWidget(m_rowTitle);
    texts->addWidget(m_rowDescription);
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(m_rowSymbol, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    row->addSpacing(10);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    auto* card = new QVBoxLayout(this);
    card->setContentsMargins(20, 20, 20, 20);
    card->setSpacing(14);
    card->addLayout(titleRow);
    card->addLayout(row);
    // The optional is tested before it is read, since the model may hold no button. The kind sent
    // is fixed here and not taken from the model.
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        if (m_model.button && m_model.button->isEnabled)
            Q_EMIT actionRequested(ConsoleActionKind::chooseFolder, false);
    });
    // The switch moves only when the monitor publishes the flipped record.
    connect(m_switch, &SwitchButton::toggleRequested, this, [this] { Q_EMIT actionRequested(ConsoleActionKind::toggleSpotlight, false); });
}

void AutomationCardView::setModel(const AutomationCardModel& model)
{
    m_model = model;
    m_titleSymbol->setLook({.name = model.titleSymbol, .tint = UiTint::primary, .symbolSize = 15});
    m_title->setTextIfChanged(model.title);
    // Both branches set the symbol look and both text styles, so a card reused for another kind of
    // volume keeps nothing of the former one. A style set in one branch alone would linger after a
    // switch to the other.
    if (model.isNetworkShare) {
        m_rowSymbol->setLook({.name = model.rowSymbol, .tint = UiTint::blue, .symbolSize = 20, .frame = 36, .backdropRadius = 9,
                              .backdropOpacity = 0.12, .backdropTint = UiTint::blue});
        m_rowTitle->setTextStyle(UiStyle::font(13.5, QFont::Bold), UiTint::primary);
        m_rowDescription->setTextStyle(UiStyle::font(12), UiTint::secondary);
    } else {
        m_rowSymbol->setLook({.name = model.rowSymbol, .tint = UiTint::secondary, .symbolSize = 16, .frame = 32, .backdropRadius = 8,
                              .backdropOpacity = 0.06, .backdropTint = UiTint::primary});
        m_rowTitle->setTextStyle(UiStyle::font(13, QFont::DemiBold), UiTint::primary);
        m_rowDescription->setTextStyle(UiStyle::font(11.5), UiTint::secondary);
    }
    m_rowTitle->setTextIfChanged(model.rowTitle);
    m_rowDescription->setTextIfChanged(model.rowDescription);
    // With no button in the model the widget is hidden but keeps its former text; the content is
    // set only where there is a value to read.
    m_button->setVisible(model.button.has_value());
    if (model.button) {
        m_button->setContent(model.button->text, model.button->symbol, model.button->look);
        m_button->setEnabled(model.button->isEnabled);
    }
    // One optional covers three cases: empty hides the switch, false shows it off, true shows it
    // on. value_or(false) leaves a hidden switch off.
    m_switch->setVisible(model.switchIsOn.has_value());
    m_switch->setOn(model.switchIsOn.value_or(false));
    m_switch->setAccessibleName(model.rowTitle);
}

// m_labels and m_values are filled in step: index i in both is column i, which setModel() relies
// on. A further column needs the loop count and the test for the last column changed together.
SpecsFooterView::SpecsFooterView(QWidget* parent)
    : CardFrame({.radius = 12, .controlBackground = false, .fillTint = UiTint::primary, .fillOpacity = 0.03, .borderOpacity = 0},
                parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 12, 18, 12);
    row->setSpacing(24);
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            row->addWidget(verticalDivider(this));
        auto* item = new QVBoxLayout;
        item->setSpacing(2);
        auto* label = new ElidedLabel(this);
        label->setTextStyle(UiStyle::font(10.5, QFont::Medium), UiTint::secondary);
        auto* value = new ElidedLabel(this);
        value->setTextStyle(UiStyle::font(12, QFont::DemiBold, UiStyle::Design::monospaced), UiTint::primary);
        value->setElideMode(Qt::ElideMiddle);
        value->setTextInteractionFlags(Qt::NoTextInteraction);
        item->addWidget(label);
        item->addWidget(value);
        // Stretch factor 1 hands the spare width to the last column; the first two have 0.
        row->addLayout(item, i == 2 ? 1 : 0);
        m_labels.append(label);
        m_values.append(value);
    }
    row->addStretch(0);
}

void SpecsFooterView::setModel(const QList<SpecItemModel>& items)
{
    // The shorter list sets the count: of five items the first three are shown, and two items
    // leave the third column as it was.
    for (int i = 0; i < std::min<qsizetype>(items.size(), m_labels.size()); ++i) {
        m_labels[i]->setTextIfChanged(items[i].label);
        m_values[i]->setTextIfChanged(items[i].value);
    }
}
