/*
 * Runs the erase wizard as a view over the disk monitor's state. A choice or edit goes to the
 * monitor, the monitor's change signal calls render, and render builds a new view model and writes
 * it to the widgets of both steps. The constructor must build both steps before the first render,
 * because render uses their widgets unchecked. Closing takes a similar path: the sheet clears the
 * monitor's volume and closes when the monitor reports that it is gone. The volume's details are a
 * copy taken at opening, while the wizard state is read live.
 */
#include "console/sheets/FormatVolumeWizardView.h"

#include "console/sheets/FormatChoiceButton.h"
#include "console/sheets/SheetParts.h"
#include "console/sheets/SheetText.h"
#include "monitor/DiskMonitorService.h"
#include "core/settings/AppSettings.h"
#include "ui/Spinner.h"
#include "ui/SymbolView.h"
#include "ui/TintedButton.h"
#include "ui/UiStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 540;

// Gathers the wizard's fields into one snapshot for the view model. A new field needs an entry
// here and its change signal in the constructor's list, or the sheet will not follow it.
FormatWizardState stateOf(const DiskMonitorService& m)
{
    return {.step = m.formatWizardStep(),
            .selectedFormat = m.selectedFormatType(),
            .newVolumeName = m.formatNewVolumeName(),
            .showAdvancedOptions = m.showAdvancedFormatOptions(),
            .hasCheckedEraseConfirmation = m.hasCheckedEraseConfirmation(),
            .isFormattingInProgress = m.isFormattingInProgress(),
            .failureMessage = m.formatFailureMessage()};
}

} // namespace

// The volume is copied because the monitor's own value is emptied on closing, and viewModel() can
// still be called then. If no volume is set, an empty DiskVolume stands in and the sheet is still
// built.
FormatVolumeWizardView::FormatVolumeWizardView(DiskMonitorService& monitor, AppSettings& settings, QWidget* parent)
    : SheetDialog(parent),
      m_monitor(monitor),
      m_settings(settings),
      m_volume(monitor.formattingVolume().value_or(DiskVolume({})))
{
    setObjectName(QStringLiteral("formatWizard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(18);

    // Header.
    auto* header = new QHBoxLayout;
    m_title = SheetText::label({.size = 16, .weight = QFont::Bold, .wrap = true}, this);
    header->addWidget(m_title, 1);
    m_close = new TintedButton(this);
    m_close->setContent({}, QStringLiteral("xmark.circle.fill"),
                        {.style = ButtonLook::Style::borderless, .tint = UiTint::secondary, .insetH = 0, .insetV = 0,
                         .symbolSize = 19});
    header->addWidget(m_close, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // Erase warning, on both steps.
    auto* warning = new SheetCard({.radius = 12, .fill = UiTint::red, .fillOpacity = 0.10, .border = UiTint::red,
                                   .borderOpacity = 0.38, .borderWidth = 1},
                                  this);
    auto* warningRow = new QHBoxLayout(warning);
    warningRow->setContentsMargins(14, 14, 14, 14);
    warningRow->setSpacing(12);
    auto* warningIcon = new SymbolView({.name = QStringLiteral("exclamationmark.triangle.fill"), .tint = UiTint::red,
                                        .symbolSize = 22},
                                       warning);
    warningRow->addWidget(warningIcon, 0, Qt::AlignTop);
    auto* warningTexts = new QVBoxLayout;
    warningTexts->setSpacing(4);
    m_warningTitle = SheetText::label({.size = 13.5, .weight = QFont::Bold, .tint = UiTint::red, .wrap = true}, warning);
    m_warningDescription = SheetText::label({.size = 12, .tint = UiTint::primary, .wrap = true}, warning);
    warningTexts->addWidget(m_warningTitle);
    warningTexts->addWidget(m_warningDescription);
    warningRow->addLayout(warningTexts, 1);
    column->addWidget(warning);

    m_step1 = buildStep1();
    m_step2 = buildStep2();
    column->addWidget(m_step1);
    column->addWidget(m_step2);

    // Asks for the monitor's present state at the click instead of relying on the button as last
    // drawn; a running format keeps the sheet open.
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (viewModel().closeEnabled)
            userDismissed();
    });

    // The loop works because these signals share one signature; a signal with other parameters
    // needs its own connect.
    for (auto signal : {&DiskMonitorService::formatWizardStepChanged, &DiskMonitorService::selectedFormatTypeChanged,
                        &DiskMonitorService::formatNewVolumeNameChanged,
                        &DiskMonitorService::showAdvancedFormatOptionsChanged,
                        &DiskMonitorService::hasCheckedEraseConfirmationChanged,
                        &DiskMonitorService::isFormattingInProgressChanged,
                        &DiskMonitorService::formatFailureMessageChanged})
        connect(&m_monitor, signal, this, &FormatVolumeWizardView::render);
    connect(&m_settings, &AppSettings::languageChanged, this, &FormatVolumeWizardView::render);
    // Closes only when the volume is gone. A switch to another volume is left to the sheet chain,
    // which is given the volume's id; this sheet would go on showing its copy.
    connect(&m_monitor, &DiskMonitorService::formattingVolumeChanged, this, [this] {
        if (!m_monitor.formattingVolume())
            closeFromModel();
    });
    // render sets m_shownConfirmation, which the focus choice after it needs: a sheet opened with
    // the monitor already on the confirmation step starts on the acknowledgement, otherwise on the
    // first card. The sheet is not visible yet, so render itself leaves the focus alone.
    render();
    (m_shownConfirmation ? static_cast<QWidget*>(m_ack) : static_cast<QWidget*>(m_cards.first()))->setFocus();
}

QWidget* FormatVolumeWizardView::buildStep1()
{
    auto* step = new QWidget(this);
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    m_question = SheetText::label({.size = 13.5, .weight = QFont::DemiBold, .wrap = true}, step);
    column->addWidget(m_question);
    // Two buttons to match the two cards in the view model, paired by position. Each reason label
    // has to be placed here, right under its button, as the button's own layout does not hold it.
    for (int i = 0; i < 2; ++i) {
        auto* card = new FormatChoiceButton(FormatChoiceButton::Kind::card, step);
        m_cards.append(card);
        column->addWidget(card);
        column->addWidget(card->reasonLabel());
    }

    auto* advanced = new QVBoxLayout;
    advanced->setSpacing(8);
    m_disclosure = new TintedButton(step);
    advanced->addWidget(m_disclosure, 0, Qt::AlignLeft);
    // The rows and their reasons are children of this widget, so hiding it folds the whole section
    // at once.
    m_advanced = new QWidget(step);
    auto* rows = new QVBoxLayout(m_advanced);
    rows->setContentsMargins(0, 4, 0, 0);
    rows->setSpacing(8);
    for (int i = 0; i < 2; ++i) {
        auto* row = new FormatChoiceButton(FormatChoiceButton::Kind::compactRow, m_advanced);
        m_rows.append(row);
        rows->addWidget(row);
        rows->addWidget(row->reasonLabel());
    }
    advanced->addWidget(m_advanced);
    column->addLayout(advanced);
    column->addWidget(new SheetDivider(step));

    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(12);
    m_nameLabel = SheetText::label({.size = 12.5, .weight = QFont::Medium}, step);
    m_name = new QLineEdit(step);
    m_name->setFont(UiStyle::font(13));
    m_name->setMinimumHeight(26);
    m_nameLabel->setBuddy(m_name);
    nameRow->addWidget(m_nameLabel);
    nameRow->addWidget(m_name, 1);
    column->addLayout(nameRow);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    m_cancel = new TintedButton(step);
    m_next = new TintedButton(step);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_next);
    column->addLayout(buttons);

    // The format is read at the click, not captured now: until the first render each button still
    // reports the default exFAT. The marks change in the render that follows the monitor's signal.
    for (FormatChoiceButton* choice : m_cards + m_rows)
        connect(choice, &QAbstractButton::clicked, this,
                [this, choice] { m_monitor.setSelectedFormatType(choice->format()); });
    connect(m_disclosure, &QAbstractButton::clicked, this,
            [this] { m_monitor.setShowAdvancedFormatOptions(!m_monitor.showAdvancedFormatOptions()); });
    // textEdited fires for the user's edits only, so the setText in render does not send the name
    // back to the monitor.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) { m_monitor.setFormatNewVolumeName(text); });
    connect(m_cancel, &QAbstractButton::clicked, this, &SheetDialog::reject);
    connect(m_next, &QAbstractButton::clicked, this, [this] { m_monitor.proceedToFormatStep2(); });
    return step;
}

QWidget* FormatVolumeWizardView::buildStep2()
{
    auto* step = new QWidget(this);
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* summary = new SheetCard({.radius = 12, .fill = UiTint::primary, .fillOpacity = 0.04,
                                   .border = UiTint::primary, .borderOpacity = 0.10, .borderWidth = 1},
                                  step);
    auto* rows = new QVBoxLayout(summary);
    rows->setContentsMargins(16, 16, 16, 16);
    rows->setSpacing(12);
    // Three rows to match the view model's summary, paired by position: target drive, data to
    // destroy, target format. The divider is added for i = 1 and 2 only, so none stands above the
    // first row.
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            rows->addWidget(new SheetDivider(summary));
        auto* row = new QHBoxLayout;
        auto* label = SheetText::label({.size = 12.5, .weight = QFont::Medium, .tint = UiTint::secondary}, summary);
        auto* value = SheetText::label({.size = 13, .weight = QFont::Bold, .wrap = true}, summary);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The label keeps its natural width and the value takes the rest, so a long drive name
        // wraps instead of squeezing the label.
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        row->setSpacing(16);
        row->addWidget(label);
        row->addWidget(value, 1);
        rows->addLayout(row);
        m_summaryLabels.append(label);
        m_summaryValues.append(value);
    }
    column->addWidget(summary);

    m_ack = new ContentButton(step);
    auto* ackRow = new QHBoxLayout(m_ack);
    ackRow->setContentsMargins(12, 12, 12, 12);
    ackRow->setSpacing(10);
    m_ackMark = new ChoiceMark(ChoiceMark::Shape::square, 18, m_ack);
    m_ackText = SheetText::label({.size = 13, .weight = QFont::DemiBold, .wrap = true}, m_ack);
    ackRow->addWidget(m_ackMark, 0, Qt::AlignVCenter);
    ackRow->addWidget(m_ackText, 1);
    column->addWidget(m_ack);

    // A failed erase is told here: the toast line lies behind the sheet.
    m_failure = new SheetCard({.radius = 10, .fill = UiTint::red, .fillOpacity = 0.08, .border = UiTint::red,
                               .borderOpacity = 0.40, .borderWidth = 1},
                              step);
    m_failure->setObjectName(QStringLiteral("formatFailure"));
    auto* failureRow = new QHBoxLayout(m_failure);
    failureRow->setContentsMargins(12, 10, 12, 10);
    failureRow->setSpacing(10);
    failureRow->addWidget(
        new SymbolView({.name = QStringLiteral("xmark.octagon.fill"), .tint = UiTint::red, .symbolSize = 16}, m_failure),
        0, Qt::AlignTop);
    m_failureText = SheetText::label({.size = 12, .weight = QFont::Medium, .tint = UiTint::red, .wrap = true}, m_failure);
    // Lets the user select the message with the mouse and copy it.
    m_failureText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    failureRow->addWidget(m_failureText, 1);
    column->addWidget(m_failure);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    m_back = new TintedButton(step);
    m_spinner = new Spinner(16, step);
    m_final = new TintedButton(step);
    buttons->addWidget(m_back);
    buttons->addStretch(1);
    buttons->addWidget(m_spinner);
    buttons->addSpacing(8);
    buttons->addWidget(m_final);
    column->addLayout(buttons);

    // Flips the monitor's flag; the mark and the card colour follow in render, and the erase
    // button's state with them.
    connect(m_ack, &QAbstractButton::clicked, this,
            [this] { m_monitor.setHasCheckedEraseConfirmation(!m_monitor.hasCheckedEraseConfirmation()); });
    // The state is read again at the click, because going back during a run would hide the
    // spinner, which belongs to this step.
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        if (viewModel().backEnabled)
            m_monitor.backToFormatStep1();
    });
    connect(m_final, &QAbstractButton::clicked, this, &FormatVolumeWizardView::startFormat);
    return step;
}

// Cards first, then advanced rows: exFAT, NTFS, APFS, FAT32 once rendered. The rows are included
// even while their section is folded.
QList<FormatChoiceButton*> FormatVolumeWizardView::choiceButtons() const
{
    return m_cards + m_rows;
}

// Built anew at each call, so guards such as escapeAllowed and startFormat see the monitor as it
// is now, not as last drawn.
FormatWizardViewModel FormatVolumeWizardView::viewModel() const
{
    return FormatWizardViewModel::make(m_volume, stateOf(m_monitor), m_settings.language());
}

// Does not close the sheet itself: when formattingVolumeChanged reports the emptied volume, the
// constructor's handler calls closeFromModel. Clearing the volume from elsewhere closes the sheet
// by the same route.
void FormatVolumeWizardView::userDismissed()
{
    m_monitor.setFormattingVolume(std::nullopt);
}

// finalEnabled needs both the ticked confirmation and no format in progress; a call that fails
// either test returns before the erase.
void FormatVolumeWizardView::startFormat()
{
    // Read again at the press: the flag a first press raised keeps a second one out.
    if (!viewModel().finalEnabled)
        return;
    m_monitor.executeConfirmedFormat();
}

// Writes the full view model to both steps, the hidden one included, so a step is up to date when
// it appears. It runs after each connected signal and must stay free of calls that change the
// monitor, which could start it again.
void FormatVolumeWizardView::render()
{
    const FormatWizardViewModel vm = viewModel();
    setWindowTitle(vm.title);
    SheetText::setText(m_title, vm.title);
    m_close->setEnabled(vm.closeEnabled);
    m_close->setAccessibleName(vm.closeAccessibleName);
    SheetText::setText(m_warningTitle, vm.warningTitle);
    SheetText::setText(m_warningDescription, vm.warningDescription);

    // Compared before m_shownConfirmation is overwritten below; afterwards the change could no
    // longer be seen.
    const bool stepChanged = vm.isConfirmationStep != m_shownConfirmation;
    m_step1->setVisible(!vm.isConfirmationStep);
    m_step2->setVisible(vm.isConfirmationStep);
    m_shownConfirmation = vm.isConfirmationStep;

    // Step 1.
    SheetText::setText(m_question, vm.usageQuestion);
    // Stops at the shorter list, so a mismatch in count leaves buttons unfilled instead of reading
    // past the end.
    for (int i = 0; i < m_cards.size() && i < vm.cards.size(); ++i)
        m_cards[i]->render(vm.cards[i]);
    m_disclosure->setContent(vm.disclosureText, vm.disclosureSymbol,
                             {.style = ButtonLook::Style::borderless, .tint = UiTint::secondary, .fontSize = 11.5,
                              .weight = QFont::Medium, .insetH = 0, .insetV = 2, .symbolSize = 10});
    m_disclosure->setAccessibleDescription(vm.advancedExpanded ? QStringLiteral("expanded") : QStringLiteral("collapsed"));
    m_advanced->setVisible(vm.advancedExpanded);
    for (int i = 0; i < m_rows.size() && i < vm.advancedRows.size(); ++i)
        m_rows[i]->render(vm.advancedRows[i]);
    SheetText::setText(m_nameLabel, vm.nameLabel);
    // setText moves the caret to the end, so it is skipped when the field already holds the text.
    // Typing "x" into the middle of "Data" gives "Daxta"; once the monitor holds that too, render
    // finds both equal and the caret stays after the "x".
    if (m_name->text() != vm.nameText)
        m_name->setText(vm.nameText);
    m_name->setPlaceholderText(vm.namePlaceholder);
    m_name->setAccessibleName(vm.nameLabel);
    m_cancel->setContent(vm.cancelText, {}, {.style = ButtonLook::Style::bordered, .insetH = 12});
    m_next->setContent(vm.nextText, QStringLiteral("arrow.right"),
                       {.style = ButtonLook::Style::prominent, .tint = UiTint::orange, .fontSize = 13,
                        .weight = QFont::DemiBold, .insetH = 8, .insetV = 4});

    // Step 2.
    for (int i = 0; i < m_summaryLabels.size() && i < vm.summary.size(); ++i) {
        SheetText::setText(m_summaryLabels[i], vm.summary[i].label);
        SheetText::setText(m_summaryValues[i], vm.summary[i].value);
        SheetText::setTint(m_summaryValues[i], vm.summary[i].isHighlightRed ? UiTint::red : UiTint::primary);
    }
    m_ack->setChecked(vm.acknowledgementChecked);
    m_ackMark->setState(vm.acknowledgementChecked, UiTint::red);
    SheetText::setText(m_ackText, vm.acknowledgementText);
    m_ack->setAccessibleName(vm.acknowledgementText);
    m_ack->setCardLook(vm.acknowledgementChecked
                           ? SheetCard::Look{.radius = 10, .fill = UiTint::red, .fillOpacity = 0.08,
                                             .border = UiTint::red, .borderOpacity = 0.40, .borderWidth = 1}
                           : SheetCard::Look{.radius = 10, .fill = UiTint::primary, .fillOpacity = 0.03,
                                             .border = UiTint::primary, .borderOpacity = 0.12, .borderWidth = 1});
    // The card shows only when there is a message; otherwise the label is emptied too, so no old
    // error stays in it.
    m_failure->setVisible(vm.failureMessage.has_value());
    SheetText::setText(m_failureText, vm.failureMessage.value_or(QString()));
    m_back->setContent(vm.backText, QStringLiteral("chevron.left"), {.style = ButtonLook::Style::bordered, .insetH = 10});
    m_back->setEnabled(vm.backEnabled);
    m_spinner->setVisible(vm.showsProgress);
    m_spinner->setAccessibleName(vm.finalText);
    m_final->setContent(vm.finalText, QStringLiteral("trash.fill"),
                        {.style = ButtonLook::Style::prominent, .tint = UiTint::red, .fontSize = 13,
                         .weight = QFont::Bold, .insetH = 10, .insetV = 5});
    m_final->setEnabled(vm.finalEnabled);

    // Only a change of step moves the focus. render also runs while the user types a name, and the
    // field would otherwise lose the keyboard at each letter.
    if (stepChanged && isVisible()) {
        // The step that just appeared takes the keyboard, so Tab starts there.
        (vm.isConfirmationStep ? static_cast<QWidget*>(m_ack) : static_cast<QWidget*>(m_cards.first()))->setFocus();
    }
    // Comes last, because wrapped texts, the folded section, the reasons and the failure card all
    // change the height needed at the fixed width.
    fitHeightToWidth(kWidth);
}
