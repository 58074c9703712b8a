/*
 * Shows a volume's main card: icon, name and badge on top, the storage bar with its summary below,
 * then a row of action buttons. All widgets are made once in the constructor, and setModel()
 * fills, shows or hides them. The action buttons are kept by kind in m_buttons, with the models of
 * those now on offer in m_buttonModels; applyButton() keeps the two in step, and a click looks its
 * model up there. The tools menu is built anew from m_model each time it opens.
 */
#include "console/detail/HeroCardView.h"

#include "ui/DriveIconView.h"
#include "ui/DividerLine.h"
#include "ui/ElidedLabel.h"
#include "ui/Spinner.h"
#include "ui/StatusBadgeView.h"
#include "ui/StorageBarView.h"
#include "ui/SymbolView.h"
#include "ui/SystemSymbol.h"
#include "ui/TintedButton.h"
#include "ui/UiStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

HeroCardView::HeroCardView(QWidget* parent)
    : QWidget(parent)
    , m_icon(new DriveIconView(60, this))
    , m_name(new ElidedLabel(this))
    , m_demo(new QLabel(this))
    , m_subtitle(new ElidedLabel(this))
    , m_badge(new StatusBadgeView(this))
    , m_tools(new TintedButton(this))
    , m_bar(new StorageBarView(0, false, 11, this))
    , m_summary(new ElidedLabel(this))
    , m_speed(new QLabel(this))
    , m_pill(new QWidget(this))
    , m_pillSymbol(new SymbolView(m_pill))
    , m_pillText(new ElidedLabel(m_pill))
    , m_spinner(new Spinner(16, this))
    , m_spinnerAfterMount(new Spinner(16, this))
{
    m_name->setTextStyle(UiStyle::font(22, QFont::Bold, UiStyle::Design::rounded), UiTint::primary);
    m_subtitle->setTextStyle(UiStyle::font(12), UiTint::secondary);
    m_subtitle->setElideMode(Qt::ElideMiddle);
    m_demo->setFont(UiStyle::font(10, QFont::DemiBold));
    m_demo->setContentsMargins(7, 2, 7, 2);
    m_demo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_tools->setLook({.style = ButtonLook::Style::borderless, .tint = UiTint::secondary, .fontSize = 17,
                      .weight = QFont::Medium, .insetH = 2, .insetV = 2, .symbolSize = 20});
    m_tools->setSymbol(QStringLiteral("ellipsis.circle"));
    m_tools->setFixedSize(28, 28);
    connect(m_tools, &QAbstractButton::clicked, this, &HeroCardView::showToolsMenu);
    m_summary->setTextStyle(UiStyle::font(12, QFont::Medium), UiTint::secondary);
    m_speed->setFont(UiStyle::font(11, QFont::DemiBold, UiStyle::Design::rounded));
    m_speed->setContentsMargins(8, 2, 8, 2);
    m_pillText->setTextStyle(UiStyle::font(11, QFont::Medium), UiTint::secondary);
    m_spinner->setAccessibleName(QStringLiteral("busy"));
    m_spinnerAfterMount->setAccessibleName(QStringLiteral("busy"));

    // Top row.
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    // The name has no stretch factor and the stretch comes last in this row, so the demo capsule
    // stays right beside the name and does not drift to the far edge.
    nameRow->addWidget(m_name);
    nameRow->addWidget(m_demo, 0, Qt::AlignVCenter);
    nameRow->addStretch(1);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(6);
    titles->addLayout(nameRow);
    titles->addWidget(m_subtitle);
    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(m_icon, 0, Qt::AlignVCenter);
    top->addLayout(titles, 1);
    top->addWidget(m_badge, 0, Qt::AlignVCenter);
    top->addWidget(m_tools, 0, Qt::AlignVCenter);

    // Storage block.
    auto* pillRow = new QHBoxLayout(m_pill);
    pillRow->setContentsMargins(0, 0, 0, 0);
    pillRow->setSpacing(8);
    pillRow->addWidget(m_pillSymbol);
    pillRow->addWidget(m_pillText);
    // makeButton() gives the button this card as parent; adding it to the pill's layout moves it
    // under m_pill, so hiding the pill hides the button too.
    pillRow->addWidget(makeButton(ConsoleActionKind::cleanGhostFiles));
    auto* summaryRow = new QHBoxLayout;
    summaryRow->addWidget(m_summary, 1);
    summaryRow->addWidget(m_speed);
    summaryRow->addWidget(m_pill);
    auto* storage = new QVBoxLayout;
    storage->setSpacing(8);
    storage->addWidget(m_bar);
    storage->addLayout(summaryRow);

    QFrame* divider = dividerLine(Qt::Horizontal, 50, this);

    // Action row: one fixed order; the model decides what shows.
    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    actions->addWidget(makeButton(ConsoleActionKind::mount));
    // Two spinners stand at fixed places, one after the mount button and one before eject, because
    // showing one of them is simpler than moving a widget between positions. Hidden widgets take
    // no room in the row.
    actions->addWidget(m_spinnerAfterMount);
    actions->addWidget(makeButton(ConsoleActionKind::openInFinder));
    actions->addWidget(makeButton(ConsoleActionKind::enableReadWrite));
    actions->addStretch(1);
    actions->addWidget(m_spinner);
    actions->addSpacing(0);
    actions->addWidget(makeButton(ConsoleActionKind::eject));

    auto* card = new QVBoxLayout(this);
    card->setContentsMargins(20, 20, 20, 20);
    card->setSpacing(18);
    card->addLayout(top);
    card->addLayout(storage);
    card->addWidget(divider);
    card->addLayout(actions);
}

// Call it once per kind: a second button of the same kind would take over the entry in m_buttons,
// and applyButton() would no longer reach the first. The button starts hidden until a model offers
// it.
TintedButton* HeroCardView::makeButton(ConsoleActionKind kind)
{
    auto* button = new TintedButton(this);
    m_buttons.insert(kind, button);
    button->hide();
    connect(button, &QAbstractButton::clicked, this, [this, kind] {
        const auto it = m_buttonModels.constFind(kind);
        if (it != m_buttonModels.constEnd() && it->isEnabled)
            Q_EMIT actionRequested(kind, it->cleanGhostFirst);
    });
    return button;
}

// A null model withdraws the button and forgets its entry, so a click finds nothing to send. The
// kind must have come through makeButton(), as the looked-up pointer is used unchecked. The model
// is copied, so the caller's pointer need only last for this call.
void HeroCardView::applyButton(ConsoleActionKind kind, const DetailButtonModel* model)
{
    TintedButton* button = m_buttons.value(kind);
    if (!model) {
        m_buttonModels.remove(kind);
        button->hide();
        return;
    }
    m_buttonModels.insert(kind, *model);
    button->setContent(model->text, model->symbol, model->look);
    button->setEnabled(model->isEnabled);
    button->show();
}

void HeroCardView::setModel(const HeroCardModel& model)
{
    // An equal model is skipped to spare the work below. The name test lets the first model
    // through even if it equals the default-constructed m_model, since the label is still empty
    // then.
    if (model == m_model && !m_name->text().isEmpty())
        return;
    m_model = model;
    m_icon->setModel(model.icon);
    m_name->setTextIfChanged(model.name);
    // Styled when first shown: a style sheet set up front would be the page's only one, and a
    // widget's first style sheet is a cost of the window's first picture.
    if (model.demoCapsule && m_demo->styleSheet().isEmpty())
        m_demo->setStyleSheet(QStringLiteral("QLabel { border-radius: 8px; background: rgba(128,128,128,40); }"));
    m_demo->setVisible(model.demoCapsule.has_value());
    m_demo->setText(model.demoCapsule.value_or(QString()));
    m_subtitle->setTextIfChanged(model.subtitle);
    m_badge->setModel(model.badge);
    m_tools->setVisible(model.showsToolsMenu);
    m_tools->setToolTip(model.toolsTooltip);
    m_tools->setAccessibleName(model.toolsTooltip);
    m_bar->setModel(model.storageBar);
    m_summary->setTextIfChanged(model.storageSummary);
    m_speed->setVisible(model.speedSummary.has_value());
    if (model.speedSummary) {
        m_speed->setText(*model.speedSummary);
        // The style sheet needs plain numbers, so the tint is resolved against the palette here.
        // The text gets the full blue, the capsule behind it the same blue at alpha 26 of 255,
        // about 10 %.
        const QColor blue = UiStyle::color(UiTint::blue, palette());
        m_speed->setStyleSheet(QStringLiteral("QLabel { color: %1; border-radius: 9px; background: rgba(%2,%3,%4,26); }")
                                   .arg(blue.name())
                                   .arg(blue.red())
                                   .arg(blue.green())
                                   .arg(blue.blue()));
    }
    m_pill->setVisible(model.ghostPill.has_value());
    if (model.ghostPill) {
        m_pill->setToolTip(model.ghostPill->tooltip);
        m_pillSymbol->setLook({.name = model.ghostPill->symbol, .tint = model.ghostPill->symbolTint, .symbolSize = 11});
        m_pillText->setTextIfChanged(model.ghostPill->text);
        // The pill can show without its button: an empty cleanNow becomes a null pointer, which
        // hides it.
        applyButton(ConsoleActionKind::cleanGhostFiles, model.ghostPill->cleanNow ? &*model.ghostPill->cleanNow : nullptr);
    } else {
        applyButton(ConsoleActionKind::cleanGhostFiles, nullptr);
    }

    // Searches the leading list, then the trailing one; the first match wins. The result points
    // into the model passed in, which is enough because applyButton() copies it.
    const auto find = [&](ConsoleActionKind kind) -> const DetailButtonModel* {
        for (const auto& list : {&model.actions.leading, &model.actions.trailing})
            for (const DetailButtonModel& b : *list)
                if (b.action == kind)
                    return &b;
        return nullptr;
    };
    // Kinds missing from the model are applied too, as null, or buttons of the former model would
    // stay. With only mount offered, mount shows and the other three hide. The order here does not
    // affect the layout.
    for (ConsoleActionKind kind : {ConsoleActionKind::mount, ConsoleActionKind::openInFinder, ConsoleActionKind::enableReadWrite,
                                  ConsoleActionKind::eject})
        applyButton(kind, find(kind));
    // At most one spinner shows: spinnerAfterLeading picks the place, and without showsSpinner
    // both are hidden.
    m_spinnerAfterMount->setVisible(model.actions.showsSpinner && model.actions.spinnerAfterLeading);
    m_spinner->setVisible(model.actions.showsSpinner && !model.actions.spinnerAfterLeading);
}

void HeroCardView::showToolsMenu()
{
    QMenu menu(this);
    for (const ToolsMenuItemModel& item : m_model.toolsItems) {
        if (item.dividerBefore)
            menu.addSeparator();
        QAction* action = menu.addAction(QIcon(SystemSymbol::pixmap(item.symbol, 16,
                                                                    UiStyle::color(item.isDestructive ? UiTint::red : UiTint::primary, palette()),
                                                                    devicePixelRatioF())),
                                         item.text);
        // Copied because item refers into m_model, which setModel() may replace while the menu is
        // open and events are still handled.
        const ConsoleActionKind kind = item.action;
        connect(action, &QAction::triggered, this, [this, kind] { Q_EMIT actionRequested(kind, false); });
    }
    // Opens at the button's lower left corner and returns once the menu has closed, so the menu
    // can live on the stack.
    menu.exec(m_tools->mapToGlobal(QPoint(0, m_tools->height())));
}
