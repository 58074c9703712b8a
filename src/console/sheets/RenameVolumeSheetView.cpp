/*
 * Shows the rename sheet and keeps it in step with the monitor, which owns the text being typed.
 * An edit goes to the monitor, its change signal leads back to render, and render rebuilds the
 * view model and refreshes the widgets from it. Save hands the rename to the monitor, and the
 * sheet closes once the monitor has no volume being renamed.
 */
#include "console/sheets/RenameVolumeSheetView.h"

#include "console/sheets/SheetText.h"
#include "monitor/DiskMonitorService.h"
#include "core/settings/AppSettings.h"
#include "ui/SymbolView.h"
#include "ui/TintedButton.h"
#include "ui/UiStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// The volume is copied, so the sheet keeps naming and checking the same drive whatever the monitor
// does later. If no rename is pending, a DiskVolume built from empty braces takes its place.
RenameVolumeSheetView::RenameVolumeSheetView(DiskMonitorService& monitor, AppSettings& settings, QWidget* parent)
    : SheetDialog(parent),
      m_monitor(monitor),
      m_settings(settings),
      m_volume(monitor.renamingVolume().value_or(DiskVolume({})))
{
    setObjectName(QStringLiteral("renameSheet"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(18);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    m_icon = new SymbolView({.name = QStringLiteral("pencil.and.outline"), .tint = UiTint::blue, .symbolSize = 20,
                             .frame = 38, .backdropOpacity = 0.12, .backdropTint = UiTint::blue},
                            this);
    header->addWidget(m_icon);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = SheetText::label({.size = 16, .weight = QFont::Bold}, this);
    m_volumeLine = SheetText::label({.size = 11.5, .tint = UiTint::secondary}, this);
    titles->addWidget(m_title);
    titles->addWidget(m_volumeLine);
    header->addLayout(titles, 1);
    column->addLayout(header);

    auto* fieldColumn = new QVBoxLayout;
    fieldColumn->setSpacing(6);
    m_field = new QLineEdit(this);
    m_field->setFont(UiStyle::font(14));
    m_field->setMinimumHeight(28);
    fieldColumn->addWidget(m_field);
    m_rule = SheetText::label({.size = 11.5, .tint = UiTint::red, .wrap = true}, this);
    m_rule->setObjectName(QStringLiteral("renameRule"));
    fieldColumn->addWidget(m_rule);
    column->addLayout(fieldColumn);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new TintedButton(this);
    m_save = new TintedButton(this);
    buttons->addWidget(m_cancel);
    buttons->addSpacing(8);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    // textEdited fires for the user's edits and not for setText, so render can fill the field
    // without writing back to the monitor.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) { m_monitor.setRenameInputText(text); });
    connect(m_cancel, &QAbstractButton::clicked, this, &SheetDialog::reject);
    connect(m_save, &QAbstractButton::clicked, this, &RenameVolumeSheetView::save);

    connect(&m_monitor, &DiskMonitorService::renameInputTextChanged, this, &RenameVolumeSheetView::render);
    connect(&m_monitor, &DiskMonitorService::isBusyVolumeIDChanged, this, &RenameVolumeSheetView::render);
    connect(&m_settings, &AppSettings::languageChanged, this, &RenameVolumeSheetView::render);
    connect(&m_monitor, &DiskMonitorService::renamingVolumeChanged, this, [this] {
        if (!m_monitor.renamingVolume())
            closeFromModel();
    });
    // The field is empty until render fills it, so this must come before selectAll; the first key
    // typed then replaces the whole name.
    render();
    m_field->setFocus();
    m_field->selectAll();
}

RenameSheetViewModel RenameVolumeSheetView::viewModel() const
{
    // Only work on this sheet's own volume blocks Save; another busy volume does not.
    const bool renaming = m_monitor.isBusyVolumeID() == m_volume.id();
    return RenameSheetViewModel::make(m_volume, m_monitor.renameInputText(), renaming, m_settings.language());
}

QAbstractButton* RenameVolumeSheetView::defaultButton() const
{
    return m_save;
}

void RenameVolumeSheetView::userDismissed()
{
    m_monitor.setRenamingVolume(std::nullopt);
}

void RenameVolumeSheetView::save()
{
    // Read again at the press: a rename that started a moment ago must not start twice.
    if (!viewModel().saveEnabled)
        return;
    m_monitor.confirmRename();
}

void RenameVolumeSheetView::render()
{
    const RenameSheetViewModel vm = viewModel();
    setWindowTitle(vm.title);
    SheetText::setText(m_title, vm.title);
    SheetText::setText(m_volumeLine, vm.volumeLine);
    // setText moves the cursor to the end and clears the undo history. Without this test, typing
    // in the middle of a name would throw the cursor to the end at each key.
    if (m_field->text() != vm.text)
        m_field->setText(vm.text);
    m_field->setPlaceholderText(vm.placeholder);
    m_field->setAccessibleName(vm.placeholder);
    m_field->setAccessibleDescription(vm.ruleMessage.value_or(QString()));
    m_rule->setVisible(vm.ruleMessage.has_value());
    SheetText::setText(m_rule, vm.ruleMessage.value_or(QString()));
    m_cancel->setContent(vm.cancelText, {}, {.style = ButtonLook::Style::bordered, .insetH = 12});
    m_save->setContent(vm.saveText, {}, {.style = ButtonLook::Style::prominent, .tint = UiTint::blue, .insetH = 12});
    m_save->setEnabled(vm.saveEnabled);
    m_icon->setAccessibleName(vm.title);
    // Must stay last: the rule line shown or hidden above changes the height the sheet needs.
    fitHeightToWidth(400);
}
