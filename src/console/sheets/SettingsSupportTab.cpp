/*
 * Builds the Support tab's widget tree once in the constructor, with no wording in it, and fills
 * it from a SupportTabViewModel on each render(). The constructor lays out an action card above an
 * engine status card and keeps pointers to the widgets that change. render() writes into those
 * same widgets, so it can run repeatedly without rebuilding the layout. Button clicks leave as
 * this widget's own signals, and the owner decides what they do.
 */
#include "console/sheets/SettingsSupportTab.h"

#include "console/sheets/SheetParts.h"
#include "console/sheets/SheetText.h"
#include "ui/SymbolView.h"
#include "ui/TintedButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const SheetCard::Look kCard{.radius = 12, .fill = UiTint::primary, .fillOpacity = 0.04, .border = UiTint::primary,
                            .borderOpacity = 0.06, .borderWidth = 1};
const ButtonLook kSmallBordered{.style = ButtonLook::Style::bordered, .fontSize = 11.5, .insetH = 8, .insetV = 2};

// The layout is installed on the card itself, so the card owns it; both cards share these margins
// and this row spacing.
QVBoxLayout* cardColumn(SheetCard* card)
{
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);
    return column;
}

} // namespace

SettingsSupportTab::SettingsSupportTab(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* actions = new SheetCard(kCard, this);
    auto* actionRows = cardColumn(actions);
    // The update row is a widget rather than a bare layout so that one setVisible() call in
    // render() hides its texts and button together. The report row below needs no such wrapper
    // because it is never hidden.
    m_updatesRow = new QWidget(actions);
    auto* updates = new QHBoxLayout(m_updatesRow);
    updates->setContentsMargins(0, 0, 0, 0);
    updates->setSpacing(10);
    auto* updateTexts = new QVBoxLayout;
    updateTexts->setSpacing(2);
    m_updatesTitle = SheetText::label({.size = 13, .weight = QFont::Medium}, m_updatesRow);
    m_updatesSubtitle = SheetText::label({.size = 11, .tint = UiTint::secondary, .wrap = true}, m_updatesRow);
    updateTexts->addWidget(m_updatesTitle);
    updateTexts->addWidget(m_updatesSubtitle);
    // The stretch of 1 gives the texts all spare width, which pushes the button to the right edge.
    updates->addLayout(updateTexts, 1);
    m_checkNow = new TintedButton(m_updatesRow);
    updates->addWidget(m_checkNow, 0, Qt::AlignVCenter);
    actionRows->addWidget(m_updatesRow);
    m_updatesDivider = new SheetDivider(actions);
    actionRows->addWidget(m_updatesDivider);
    auto* report = new QHBoxLayout;
    report->setSpacing(10);
    m_reportTitle = SheetText::label({.size = 13, .weight = QFont::Medium}, actions);
    report->addWidget(m_reportTitle, 1);
    m_report = new TintedButton(actions);
    report->addWidget(m_report, 0, Qt::AlignVCenter);
    actionRows->addLayout(report);
    column->addWidget(actions);

    auto* engine = new QVBoxLayout;
    engine->setSpacing(6);
    m_engineTitle = SheetText::label({.size = 11.5, .weight = QFont::DemiBold, .tint = UiTint::secondary}, this);
    m_engineTitle->setContentsMargins(4, 0, 0, 0);
    engine->addWidget(m_engineTitle);
    auto* engineCard = new SheetCard(kCard, this);
    auto* engineRows = cardColumn(engineCard);
    // Three fixed rows, one for each engine row that SupportTabViewModel::make() appends, with a
    // divider before the second and third. The three lists grow in step, so index i in each of
    // them addresses the same row.
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            engineRows->addWidget(new SheetDivider(engineCard));
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* symbol = new SymbolView(engineCard);
        auto* title = SheetText::label({.size = 12, .weight = QFont::Medium, .wrap = true}, engineCard);
        auto* detail = SheetText::label(
            {.size = 11, .tint = UiTint::secondary, .wrap = true, .design = UiStyle::Design::monospaced}, engineCard);
        detail->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(symbol, 0, Qt::AlignVCenter);
        // Title and detail share the width left beside the symbol 3 to 2, so a long detail wraps
        // in its own column.
        row->addWidget(title, 3);
        row->addWidget(detail, 2);
        engineRows->addLayout(row);
        m_symbols.append(symbol);
        m_titles.append(title);
        m_details.append(detail);
    }
    engine->addWidget(engineCard);
    column->addLayout(engine);

    connect(m_checkNow, &QAbstractButton::clicked, this, &SettingsSupportTab::checkForUpdatesRequested);
    connect(m_report, &QAbstractButton::clicked, this, &SettingsSupportTab::reportIssueRequested);
}

void SettingsSupportTab::render(const SupportTabViewModel& vm)
{
    m_updatesRow->setVisible(vm.showsUpdatesRow);
    // The divider follows the row; left visible alone it would draw a line above the first
    // remaining entry.
    m_updatesDivider->setVisible(vm.showsUpdatesRow);
    SheetText::setText(m_updatesTitle, vm.updatesTitle);
    SheetText::setText(m_updatesSubtitle, vm.updatesSubtitle);
    m_checkNow->setContent(vm.checkNowText, {}, kSmallBordered);
    m_checkNow->setAccessibleDescription(vm.updatesSubtitle);
    SheetText::setText(m_reportTitle, vm.reportTitle);
    m_report->setContent(vm.reportText, {}, kSmallBordered);
    m_report->setAccessibleDescription(vm.reportTitle);
    SheetText::setText(m_engineTitle, vm.engineSectionTitle);
    // The shorter list sets the bound: surplus model rows are not shown, and with only two model
    // rows the third widget row would keep its previous content.
    for (int i = 0; i < m_symbols.size() && i < vm.engineRows.size(); ++i) {
        const EngineStatusRow& row = vm.engineRows[i];
        m_symbols[i]->setLook({.name = row.symbol, .tint = row.tint, .symbolSize = 12, .frame = 14});
        SheetText::setText(m_titles[i], row.title);
        SheetText::setText(m_details[i], row.detail);
        // Set on every render, because a row that was an error last time must return from red to
        // the secondary colour.
        SheetText::setTint(m_details[i], row.isError ? UiTint::red : UiTint::secondary);
    }
}
