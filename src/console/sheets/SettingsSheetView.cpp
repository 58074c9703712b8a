/*
 * Builds the settings sheet once and refreshes it whenever a setting changes. A switch or picker
 * writes straight to the settings object, whose change signal runs render, and render rebuilds the
 * view model and pushes it into the widgets; no control updates the others directly. The settings
 * object also holds whether the sheet is showing, and clearing that flag closes it. Actions that
 * leave for another sheet go through dismissThen, so this one is told to close before they run.
 */
#include "console/sheets/SettingsSheetView.h"

#include "console/sheets/SettingsSupportTab.h"
#include "console/sheets/SettingsSwitchRow.h"
#include "console/sheets/SheetParts.h"
#include "console/sheets/SheetText.h"
#include "console/sheets/SupportServices.h"
#include "monitor/DiskMonitorService.h"
#include "core/settings/AppSettings.h"
#include "core/text/DistributionTrack.h"
#include "services/ntfs/NTFSDriverService.h"
#include "ui/SegmentedPicker.h"
#include "ui/SymbolView.h"
#include "ui/TintedButton.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const SheetCard::Look kCard{.radius = 12, .fill = UiTint::primary, .fillOpacity = 0.04, .border = UiTint::primary,
                            .borderOpacity = 0.06, .borderWidth = 1};

// Returns the card and hands its empty row layout back through rows, so the caller adds content to
// the layout and places the card itself.
SheetCard* card(QWidget* parent, QVBoxLayout** rows)
{
    auto* c = new SheetCard(kCard, parent);
    *rows = new QVBoxLayout(c);
    (*rows)->setContentsMargins(14, 12, 14, 12);
    (*rows)->setSpacing(10);
    return c;
}

// The application's icon, or the drive symbol where the application has none.
QWidget* appIcon(QWidget* parent)
{
    const QIcon icon = QApplication::windowIcon();
    // Both branches give a 26 by 26 widget, so the header keeps its layout with or without an
    // icon.
    if (icon.isNull())
        return new SymbolView({.name = QStringLiteral("externaldrive.fill"), .tint = UiTint::blue, .symbolSize = 18,
                               .frame = 26, .backdropRadius = 6, .backdropOpacity = 0.12, .backdropTint = UiTint::blue},
                              parent);
    auto* label = new QLabel(parent);
    label->setPixmap(icon.pixmap(26, 26));
    label->setFixedSize(26, 26);
    return label;
}

} // namespace

// Widgets come first, then the connections, then render, which uses nearly every widget built
// here. m_env is filled once in the initialiser list and only reused afterwards, so a driver
// change made while the sheet is open appears when a new sheet is built.
SettingsSheetView::SettingsSheetView(AppSettings& settings, DiskMonitorService& monitor, QWidget* parent)
    : SheetDialog(parent),
      m_settings(settings),
      m_monitor(&monitor),
      m_env(NTFSDriverService::shared().inspectEnvironment())
{
    setObjectName(QStringLiteral("settingsSheet"));
    setFixedSize(500, 480);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(appIcon(this));
    m_title = SheetText::label({.size = 17, .weight = QFont::Bold}, this);
    header->addWidget(m_title, 1);
    m_close = new TintedButton(this);
    m_close->setContent({}, QStringLiteral("xmark.circle.fill"),
                        {.style = ButtonLook::Style::borderless, .tint = UiTint::secondary, .insetH = 0, .insetV = 0,
                         .symbolSize = 19});
    header->addWidget(m_close, 0, Qt::AlignVCenter);
    column->addLayout(header);

    m_tabs = new SegmentedPicker(this);
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(m_tabs);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes straight to the controls inside; the area scrolls to the focused one.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The body follows the viewport's width, which lets wrapped texts break to fit. With the
    // horizontal bar off, a wider body would be cut at the edge with no bar to reach the rest.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(m_scroll);
    body->setAutoFillBackground(false);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 2, 0, 0);
    bodyColumn->setSpacing(14);
    m_general = buildGeneral();
    m_automation = buildAutomation();
    m_support = new SettingsSupportTab(body);
    // The two cards were created with the sheet as parent and move into the scrolled body here.
    // All three tabs stay in one column and render shows one of them; a hidden widget takes no
    // room in the layout. The cast gives the braced list a single element type, which the loop
    // needs.
    for (QWidget* tab : {m_general, m_automation, static_cast<QWidget*>(m_support)}) {
        tab->setParent(body);
        bodyColumn->addWidget(tab);
    }
    // Takes up the spare height, so a short tab sits at the top instead of being spread over the
    // area.
    bodyColumn->addStretch(1);
    m_scroll->setWidget(body);
    m_scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    column->addWidget(new SheetDivider(this));
    auto* footer = new QHBoxLayout;
    m_version = SheetText::label(
        {.size = 11.5, .weight = QFont::Medium, .tint = UiTint::secondary, .design = UiStyle::Design::monospaced}, this);
    footer->addWidget(m_version);
    footer->addStretch(1);
    m_done = new TintedButton(this);
    footer->addWidget(m_done);
    column->addLayout(footer);

    connect(m_close, &QAbstractButton::clicked, this, &SheetDialog::reject);
    connect(m_done, &QAbstractButton::clicked, this, &SheetDialog::reject);
    // The click only stores the index. The selectedSettingsTabChanged signal then runs render,
    // which moves the picker and swaps the visible tab.
    connect(m_tabs, &SegmentedPicker::indexRequested, this, [this](int index) { m_settings.setSelectedSettingsTab(index); });
    connect(m_support, &SettingsSupportTab::checkForUpdatesRequested, this,
            [this] { dismissThen([] { SupportServices::current().checkForUpdates(); }); });
    connect(m_support, &SettingsSupportTab::reportIssueRequested, this, [this] {
        // The action runs on a later turn of the event loop, so it holds a QPointer copy: if the
        // monitor has been destroyed by then, the pointer is null and nothing opens.
        dismissThen([monitor = m_monitor] {
            if (monitor)
                SupportServices::current().openFeedbackSheet(*monitor);
        });
    });

    // These nine signals match the nine values that viewModel reads. A setting added there needs
    // its signal here too, or the sheet will show the old value until something else causes a
    // render.
    for (auto signal : {&AppSettings::languageChanged, &AppSettings::selectedSettingsTabChanged,
                        &AppSettings::launchAtLoginChanged, &AppSettings::showInternalDrivesChanged,
                        &AppSettings::notchMountPromptModeChanged, &AppSettings::autoMountNTFSReadWriteChanged,
                        &AppSettings::autoCleanGhostOnEjectChanged, &AppSettings::preventNetworkDSStoresChanged,
                        &AppSettings::sleepGuardEnabledChanged})
        connect(&m_settings, signal, this, &SettingsSheetView::render);
    connect(&m_settings, &AppSettings::isShowingSettingsChanged, this, [this] {
        if (!m_settings.isShowingSettings())
            closeFromModel();
    });
    // render gives the tab picker its items, so it has to run before a segment can be looked up
    // for the focus.
    render();
    // The keyboard starts on the tabs, not on the close button.
    if (QAbstractButton* tab = m_tabs->segment(m_tabs->currentIndex()))
        tab->setFocus();
}

// Lays out the General card without any text; render supplies the labels and the picker items, and
// does so again on each language change.
QWidget* SettingsSheetView::buildGeneral()
{
    QVBoxLayout* rows = nullptr;
    auto* general = card(this, &rows);

    auto* language = new QHBoxLayout;
    m_languageLabel = SheetText::label({.size = 13, .weight = QFont::Medium}, general);
    m_languagePicker = new SegmentedPicker(general);
    m_languagePicker->setFixedWidth(164);
    language->addWidget(m_languageLabel, 1);
    language->addWidget(m_languagePicker);
    rows->addLayout(language);
    rows->addWidget(new SheetDivider(general));

    m_launchRow = new SettingsSwitchRowView(general);
    rows->addWidget(m_launchRow);
    rows->addWidget(new SheetDivider(general));
    m_internalRow = new SettingsSwitchRowView(general);
    rows->addWidget(m_internalRow);
    rows->addWidget(new SheetDivider(general));

    auto* notch = new QHBoxLayout;
    notch->setSpacing(12);
    auto* notchTexts = new QVBoxLayout;
    notchTexts->setSpacing(2);
    m_notchTitle = SheetText::label({.size = 13, .weight = QFont::Medium, .wrap = true}, general);
    m_notchSubtitle = SheetText::label({.size = 11, .tint = UiTint::secondary, .wrap = true}, general);
    notchTexts->addWidget(m_notchTitle);
    notchTexts->addWidget(m_notchSubtitle);
    notch->addLayout(notchTexts, 1);
    m_notchPicker = new QComboBox(general);
    m_notchPicker->setMinimumWidth(175);
    m_notchPicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_notchPicker->setFont(UiStyle::font(12));
    notch->addWidget(m_notchPicker, 0, Qt::AlignVCenter);
    rows->addLayout(notch);

    // render fills the picker in the order of languageOptions, so the index leads back to the
    // value: 0 is Traditional Chinese and 1 is English. An index outside the list, such as -1,
    // changes nothing.
    connect(m_languagePicker, &SegmentedPicker::indexRequested, this, [this](int index) {
        const auto options = viewModel().languageOptions;
        if (index >= 0 && index < options.size())
            m_settings.setLanguage(options[index].value);
    });
    // activated is emitted for a choice by the user and not for setCurrentIndex, so the selection
    // made in render does not write the setting again.
    connect(m_notchPicker, &QComboBox::activated, this, [this](int index) {
        const auto options = viewModel().notchOptions;
        if (index >= 0 && index < options.size())
            m_settings.setNotchMountPromptMode(options[index].value);
    });
    for (auto* row : {m_launchRow, m_internalRow})
        connect(row, &SettingsSwitchRowView::toggleRequested, this, &SettingsSheetView::setSwitch);
    return general;
}

// The number of rows is settled here, from the view model as it stands when the sheet is built;
// render later fills them by position. The constructor may call this early because viewModel needs
// the settings and no widget.
QWidget* SettingsSheetView::buildAutomation()
{
    QVBoxLayout* rows = nullptr;
    auto* automation = card(this, &rows);
    const auto vm = viewModel();
    for (int i = 0; i < vm.automationRows.size(); ++i) {
        // Dividers go between rows and not above the first: four rows get three, two rows get one.
        if (i > 0)
            rows->addWidget(new SheetDivider(automation));
        auto* row = new SettingsSwitchRowView(automation);
        connect(row, &SettingsSwitchRowView::toggleRequested, this, &SettingsSheetView::setSwitch);
        rows->addWidget(row);
        m_automationRows.append(row);
    }
    return automation;
}

// The two General switches come first, then the Automation ones in the order they are shown.
QList<SettingsSwitchRowView*> SettingsSheetView::switchRows() const
{
    return QList<SettingsSwitchRowView*>{m_launchRow, m_internalRow} + m_automationRows;
}

// Reads the settings anew at each call and caches nothing, so a handler that calls it sees the
// current values and not those of the last render.
SettingsSheetViewModel SettingsSheetView::viewModel() const
{
    const SettingsValues values{.language = m_settings.language(),
                                .selectedSettingsTab = m_settings.selectedSettingsTab(),
                                .launchAtLogin = m_settings.launchAtLogin(),
                                .showInternalDrives = m_settings.showInternalDrives(),
                                .notchMountPromptMode = m_settings.notchMountPromptMode(),
                                .autoMountNTFSReadWrite = m_settings.autoMountNTFSReadWrite(),
                                .autoCleanGhostOnEject = m_settings.autoCleanGhostOnEject(),
                                .preventNetworkDSStores = m_settings.preventNetworkDSStores(),
                                .sleepGuardEnabled = m_settings.sleepGuardEnabled()};
    return SettingsSheetViewModel::make(values, supportsPrivilegedDiskOperations,
                                        SupportServices::current().currentVersion());
}

// Language and distribution are read at each call, while the driver environment stays the one
// taken at construction.
SupportTabViewModel SettingsSheetView::supportViewModel() const
{
    return SupportTabViewModel::make(m_settings.language(), SupportServices::current().isSupportedDistribution(), m_env);
}

void SettingsSheetView::userDismissed()
{
    // Clearing the flag is all that is needed: the isShowingSettingsChanged handler set up in the
    // constructor closes the sheet in response.
    m_settings.setIsShowingSettings(false);
}

void SettingsSheetView::dismissThen(std::function<void()> action)
{
    // The settings sheet is told to close first; the next sheet comes on the next turn.
    userDismissed();
    // The flag change may already have closed the sheet through its signal. This covers the case
    // where it is still on screen, for example because the flag was false before and no change was
    // announced.
    if (isVisible())
        closeFromModel();
    // The timer's context is the application and not this sheet, so the action still runs if the
    // sheet is deleted before the next turn.
    QTimer::singleShot(0, qApp, std::move(action));
}

// One slot serves the switches of both cards, and the key picks the setter. It does not redraw
// anything, as the setting's change signal does that. A new SettingsSwitch value needs its own
// case, or its row will do nothing.
void SettingsSheetView::setSwitch(SettingsSwitch key, bool on)
{
    switch (key) {
    case SettingsSwitch::launchAtLogin: m_settings.setLaunchAtLogin(on); break;
    case SettingsSwitch::showInternalDrives: m_settings.setShowInternalDrives(on); break;
    case SettingsSwitch::autoMountNTFSReadWrite: m_settings.setAutoMountNTFSReadWrite(on); break;
    case SettingsSwitch::autoCleanGhostOnEject: m_settings.setAutoCleanGhostOnEject(on); break;
    case SettingsSwitch::preventNetworkDSStores: m_settings.setPreventNetworkDSStores(on); break;
    case SettingsSwitch::sleepGuardEnabled: m_settings.setSleepGuardEnabled(on); break;
    }
}

void SettingsSheetView::render()
{
    const SettingsSheetViewModel vm = viewModel();
    setWindowTitle(vm.title);
    SheetText::setText(m_title, vm.title);
    m_close->setAccessibleName(vm.closeAccessibleName);
    m_tabs->setItems(vm.tabTitles);
    m_tabs->setCurrentIndex(vm.selectedTabIndex);
    // shownTab holds a single value, so exactly one of these three calls shows its tab.
    m_general->setVisible(vm.shownTab == SettingsTab::general);
    m_automation->setVisible(vm.shownTab == SettingsTab::automation);
    m_support->setVisible(vm.shownTab == SettingsTab::support);

    SheetText::setText(m_languageLabel, vm.languageLabel);
    QStringList languages;
    // Stays -1, meaning no selection, if no option matches the current language.
    int languageIndex = -1;
    for (int i = 0; i < vm.languageOptions.size(); ++i) {
        languages.append(vm.languageOptions[i].text);
        if (vm.languageOptions[i].value == vm.language)
            languageIndex = i;
    }
    m_languagePicker->setItems(languages);
    m_languagePicker->setCurrentIndex(languageIndex);
    m_languagePicker->setAccessibleName(vm.languageLabel);
    m_launchRow->render(vm.launchAtLoginRow);
    m_internalRow->render(vm.internalDisksRow);

    SheetText::setText(m_notchTitle, vm.notchTitle);
    SheetText::setText(m_notchSubtitle, vm.notchSubtitle);
    // The box is updated in place. The first pass adds the entries, and later passes only relabel
    // those whose text differs, as after a language change, so the list is not cleared and the
    // selection is not lost in between.
    for (int i = 0; i < vm.notchOptions.size(); ++i) {
        if (i >= m_notchPicker->count())
            m_notchPicker->addItem(vm.notchOptions[i].text);
        else if (m_notchPicker->itemText(i) != vm.notchOptions[i].text)
            m_notchPicker->setItemText(i, vm.notchOptions[i].text);
        if (vm.notchOptions[i].value == vm.notchMode)
            m_notchPicker->setCurrentIndex(i);
    }
    m_notchPicker->setAccessibleName(vm.notchTitle);
    m_notchPicker->setAccessibleDescription(vm.notchSubtitle);

    // Row i shows entry i, so the order must be the same as when buildAutomation ran. The double
    // bound keeps the loop inside both lists should their lengths differ.
    for (int i = 0; i < m_automationRows.size() && i < vm.automationRows.size(); ++i)
        m_automationRows[i]->render(vm.automationRows[i]);

    m_support->render(supportViewModel());

    SheetText::setText(m_version, vm.versionText);
    m_done->setContent(vm.doneText, {}, {.style = ButtonLook::Style::prominent, .tint = UiTint::blue, .insetH = 14});
    // Comes after all the texts are set, since another language can change how the labels wrap and
    // how tall the rows are.
    forgetMeasuredSizes();
}
