/*
 * Builds and repaints one selectable format button. The constructor lays out the widgets once,
 * with sizes set by the kind, and leaves them without content; render then fills them from a
 * FormatChoice and can be called again after each change. The selection is decided outside: the
 * owner passes it in through render, and format() returns what the last render stored.
 */
#include "console/sheets/FormatChoiceButton.h"

#include "console/sheets/SheetText.h"
#include "ui/UiStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The badge sits on a capsule; a style sheet keeps its padding and rounding with the text.
void paintBadge(QLabel* badge, UiTint text, UiTint capsule, double capsuleOpacity)
{
    // The colours are worked out from the current palette and fixed in the style sheet as text, so
    // a palette change shows only after the next call. HexArgb keeps the alpha, without which a
    // faint capsule would turn solid.
    const QPalette& pal = badge->parentWidget()->palette();
    const QColor fg = UiStyle::color(text, pal);
    const QColor bg = UiStyle::color(capsule, pal, capsuleOpacity);
    badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 2px 8px; }")
                             .arg(fg.name(QColor::HexArgb), bg.name(QColor::HexArgb)));
}

} // namespace

FormatChoiceButton::FormatChoiceButton(Kind kind, QWidget* parent) : ContentButton(parent), m_kind(kind)
{
    const bool card = kind == Kind::card;
    auto* row = new QHBoxLayout(this);
    row->setSpacing(card ? 12 : 10);
    if (card)
        row->setContentsMargins(14, 14, 14, 14);
    else
        row->setContentsMargins(12, 8, 12, 8);

    m_mark = new ChoiceMark(ChoiceMark::Shape::round, card ? 18 : 14, this);
    auto* markColumn = new QVBoxLayout;
    // The top margin lowers the mark toward the first line of the title, and the stretch below
    // holds it there when the text wraps.
    markColumn->setContentsMargins(0, card ? 2 : 1, 0, 0);
    markColumn->addWidget(m_mark);
    markColumn->addStretch(1);
    row->addLayout(markColumn);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(card ? 5 : 2);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_title = SheetText::label({.size = card ? 13.5 : 12, .weight = card ? QFont::Bold : QFont::Medium, .wrap = true},
                               this);
    titleRow->addWidget(m_title, 1);
    m_badge = SheetText::label({.size = 10.5,
                                .weight = card ? QFont::DemiBold : QFont::Bold,
                                .tint = UiTint::secondary,
                                .design = card ? UiStyle::Design::rounded : UiStyle::Design::monospaced},
                               this);
    m_badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    titleRow->addWidget(m_badge, 0, Qt::AlignVCenter);
    texts->addLayout(titleRow);
    if (card) {
        m_description = SheetText::label({.size = 12, .tint = UiTint::secondary, .wrap = true}, this);
        texts->addWidget(m_description);
    }
    // Made a child of the button's parent, since disabling a widget in Qt also disables its
    // children.
    m_reason = SheetText::label({.size = 11, .tint = UiTint::secondary, .wrap = true}, parent);
    m_reason->setObjectName(QStringLiteral("formatUnavailableReason"));
    // The left indent lines the reason up with the title: outer margin, mark and spacing, so 14 +
    // 18 + 12 = 44 on a card and 12 + 14 + 10 = 36 on a row. A change to one of those sizes needs
    // the same change here.
    m_reason->setContentsMargins(card ? 44 : 36, 0, 12, 0);
    row->addLayout(texts, 1);
}

void FormatChoiceButton::render(const FormatChoice& choice)
{
    m_format = choice.format;
    const bool card = m_kind == Kind::card;
    const UiTint accent = choice.accent;
    setChecked(choice.isSelected);
    setEnabled(choice.isEnabled);
    m_mark->setState(choice.isSelected, accent);
    SheetText::setText(m_title, choice.title);
    SheetText::setText(m_badge, choice.badge);
    if (m_description)
        SheetText::setText(m_description, choice.description);
    // A hidden label takes no room in the owner's layout, so a format without a reason leaves no
    // gap.
    m_reason->setVisible(!choice.disabledReason.isEmpty());
    SheetText::setText(m_reason, choice.disabledReason);
    SheetText::setTint(m_title, choice.isEnabled ? UiTint::primary : UiTint::secondary);

    if (card) {
        paintBadge(m_badge, choice.isSelected ? accent : UiTint::secondary, choice.isSelected ? accent : UiTint::primary,
                   choice.isSelected ? 0.14 : 0.06);
        setCardLook(choice.isSelected ? SheetCard::Look{.radius = 12, .fill = accent, .fillOpacity = 0.07,
                                                        .border = accent, .borderOpacity = 0.55, .borderWidth = 1.5}
                                      : SheetCard::Look{.radius = 12, .fill = UiTint::primary, .fillOpacity = 0.03,
                                                        .border = UiTint::primary, .borderOpacity = 0.08,
                                                        .borderWidth = 1});
    } else {
        // Opacity 0 leaves the capsule unseen, so a row's badge reads as plain text, selected or
        // not.
        paintBadge(m_badge, UiTint::secondary, UiTint::primary, 0.0);
        setCardLook({.radius = 8, .fill = choice.isSelected ? UiTint::orange : UiTint::primary,
                     .fillOpacity = choice.isSelected ? 0.10 : 0.03, .borderWidth = 0});
    }

    setAccessibleName(choice.title + QStringLiteral(", ") + choice.badge);
    // A disabled button gives its reason in place of the description, so a screen reader user
    // learns why it cannot be chosen.
    setAccessibleDescription(choice.isEnabled ? choice.description : choice.disabledReason);
    setToolTip(choice.isEnabled ? QString() : choice.disabledReason);
}
