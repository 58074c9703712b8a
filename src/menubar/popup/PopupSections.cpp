/*
 * Builds four widgets that frame the popup's list. Each constructor creates the children, fonts
 * and layout once; the setters then push new texts, symbols and margins into them. The header and
 * the sleep-guard row also send actionRequested, from a menu entry and from the switch, while the
 * empty state and the caption only display.
 */
#include "menubar/popup/PopupSections.h"

#include "ui/ElidedLabel.h"
#include "ui/SwitchButton.h"
#include "ui/SymbolView.h"
#include "ui/SystemSymbol.h"
#include "ui/UiStyle.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

PopupHeader::PopupHeader(QWidget* parent)
    : QWidget(parent)
    , m_title(new ElidedLabel(this))
    , m_gear(new QToolButton(this))
    , m_menu(new QMenu(this))
{
    auto* icon = new QLabel(this);
    const qreal ratio = devicePixelRatioF();
    // Asking for the picture at the widget's pixel ratio keeps it sharp: at ratio 2 the 20 by 20
    // icon may hold 40 by 40 device pixels.
    QPixmap picture = QApplication::windowIcon().pixmap(QSize(20, 20), ratio);
    icon->setPixmap(picture);
    icon->setFixedSize(20, 20);
    // The icon may offer only a smaller picture than asked for; scaling makes it fill the fixed
    // label.
    icon->setScaledContents(true);

    m_title->setTextStyle(UiStyle::font(14, QFont::Bold, UiStyle::Design::rounded), UiTint::primary);
    m_gear->setAutoRaise(true);
    // A press opens the menu at once, as the button has no action of its own.
    m_gear->setPopupMode(QToolButton::InstantPopup);
    m_gear->setMenu(m_menu);
    // Takes away the style's menu arrow together with its width, so the gear stays centred.
    m_gear->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    m_gear->setIcon(QIcon(SystemSymbol::pixmap(QStringLiteral("gearshape"), 14,
                                               UiStyle::color(UiTint::secondary, palette()), ratio)));
    m_gear->setIconSize(QSize(14, 14));
    // PopupController gives this button the focus when the popup opens; strong focus lets it take
    // focus by click as well as by Tab.
    m_gear->setFocusPolicy(Qt::StrongFocus);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 12);
    row->setSpacing(8);
    row->addWidget(icon);
    row->addWidget(m_title, 1);
    row->addWidget(m_gear);
}

void PopupHeader::setViewModel(const popup::ViewModel& vm)
{
    m_title->setTextIfChanged(vm.title);
    m_gear->setAccessibleName(vm.gearAccessibleName);
    m_gear->setToolTip(vm.gearAccessibleName);
    // The entries are synced into the one menu the gear button already holds, and a chosen entry
    // leaves as this header's signal.
    popup::syncMenu(*m_menu, vm.gearMenu, [this](const popup::Action& action) { Q_EMIT actionRequested(action); });
}

PopupEmptyState::PopupEmptyState(QWidget* parent)
    : QWidget(parent)
    , m_symbol(new SymbolView(this))
    , m_title(new ElidedLabel(this))
    , m_hint(new ElidedLabel(this))
{
    m_title->setTextStyle(UiStyle::font(13, QFont::DemiBold), UiTint::primary);
    m_title->setAlignment(Qt::AlignHCenter);
    m_hint->setTextStyle(UiStyle::font(11.5), UiTint::secondary);
    m_hint->setMaxLines(0);
    m_hint->setAlignment(Qt::AlignHCenter);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 22, 20, 22);
    column->setSpacing(8);
    column->addWidget(m_symbol, 0, Qt::AlignHCenter);
    column->addWidget(m_title);
    column->addWidget(m_hint);
}

void PopupEmptyState::setEmptyState(const popup::EmptyState& state)
{
    m_symbol->setLook({.name = state.symbol, .tint = UiTint::secondary, .symbolSize = 28});
    m_title->setTextIfChanged(state.title);
    m_hint->setTextIfChanged(state.hint);
    // The hint wraps inside the popup's fixed width; its lines must all fit.
    const int room = 340 - 40;
    // The 40 taken off is the column's 20-pixel margin on both sides, which leaves the text 300.
    // The height depends on the wording, so it is measured after the new hint is set.
    m_hint->setMinimumHeight(m_hint->heightForWidth(room));
}

PopupCaption::PopupCaption(QWidget* parent)
    : QWidget(parent)
    , m_symbol(new SymbolView(this))
    , m_text(new ElidedLabel(this))
{
    m_text->setTextStyle(UiStyle::font(11, QFont::DemiBold), UiTint::secondary);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(5);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 1);
}

void PopupCaption::setCaption(const popup::Caption& caption)
{
    m_symbol->setLook({.name = caption.symbol, .tint = UiTint::secondary, .symbolSize = 10.5});
    m_text->setTextIfChanged(caption.text);
    // The top margin comes with each caption, so it is set here and not in the constructor; the
    // cast drops a fraction, so 10.5 would become 10.
    layout()->setContentsMargins(4, static_cast<int>(caption.topMargin), 4, 0);
}

PopupSleepGuardRow::PopupSleepGuardRow(QWidget* parent)
    : QWidget(parent)
    , m_symbol(new SymbolView({.name = QStringLiteral("moon.zzz"), .tint = UiTint::secondary, .symbolSize = 12}, this))
    , m_label(new ElidedLabel(this))
    , m_switch(new SwitchButton(this))
{
    m_label->setTextStyle(UiStyle::font(12), UiTint::primary);
    m_switch->setFollowsModel(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(6);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 1);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    // m_row is read at the time of the press, so the action sent belongs to the last row set.
    // Before the first setRow it is the default from the member's initialiser.
    connect(m_switch, &SwitchButton::toggleRequested, this, [this] { Q_EMIT actionRequested(m_row.toggle); });
}

void PopupSleepGuardRow::setRow(const popup::SleepGuardRow& row)
{
    m_row = row;
    m_symbol->setLook({.name = row.symbol, .tint = UiTint::secondary, .symbolSize = 12});
    m_label->setTextIfChanged(row.label);
    // The label is a separate widget, so a screen reader that lands on the switch needs the same
    // words there.
    m_switch->setAccessibleName(row.label);
    m_switch->setOn(row.isOn);
}
