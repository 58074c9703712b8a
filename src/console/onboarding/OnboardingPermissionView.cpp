/*
 * Lays out the permission page once and then refills it whenever the language or the permission
 * status changes. The constructor creates the widgets mostly without text, and render puts in the
 * texts, looks and visibility from a view model made afresh from the settings and the permission
 * service. Button clicks only call those two objects, and the page follows when their change
 * signals arrive. Showing the page asks for the permission status again and starts polling while
 * it is still missing.
 */
#include "console/onboarding/OnboardingPermissionView.h"

#include "console/onboarding/AppIconDragCard.h"
#include "console/sheets/SheetParts.h"
#include "console/sheets/SheetText.h"
#include "core/settings/AppSettings.h"
#include "services/permission/PermissionService.h"
#include "ui/Spinner.h"
#include "ui/SymbolView.h"
#include "ui/TintedButton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QWidget* headerIcon(QWidget* parent)
{
    const QIcon icon = QApplication::windowIcon();
    // With no window icon set, a drive symbol with the same frame of 44 keeps the header's
    // proportions.
    if (icon.isNull())
        return new SymbolView({.name = QStringLiteral("externaldrive.fill"), .tint = UiTint::blue, .symbolSize = 28,
                               .frame = 44, .backdropRadius = 10, .backdropOpacity = 0.12, .backdropTint = UiTint::blue},
                              parent);
    auto* label = new QLabel(parent);
    label->setPixmap(icon.pixmap(44, 44));
    label->setFixedSize(44, 44);
    return label;
}

// The footer's faint band.
class FooterBand final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Painted by hand with the primary colour at 3 % opacity; the palette is read at each paint,
    // so the band follows a change of colours on the next repaint.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), UiStyle::primaryAt(0.03, palette()));
    }
};

} // namespace

// Both references are kept for the life of the view and used by its click handlers, render and
// showEvent, so the service and the settings must outlive it.
OnboardingPermissionView::OnboardingPermissionView(PermissionService& permissions, AppSettings& settings,
                                                   QWidget* parent)
    : QWidget(parent), m_permissions(permissions), m_settings(settings)
{
    setObjectName(QStringLiteral("onboardingPage"));
    setMinimumSize(780, 500);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    // Header.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(28, 28, 28, 28);
    auto* group = new QHBoxLayout;
    group->setSpacing(12);
    group->addWidget(headerIcon(this), 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    m_title = SheetText::label({.size = 19, .weight = QFont::Bold, .wrap = true}, this);
    m_subtitle = SheetText::label({.size = 12.5, .tint = UiTint::secondary, .wrap = true}, this);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    group->addLayout(titles, 1);
    // The title group takes the spare width, which pushes the language button to the right edge.
    header->addLayout(group, 1);
    header->addSpacing(16);
    m_pill = new TintedButton(this);
    header->addWidget(m_pill, 0, Qt::AlignTop);
    page->addLayout(header);
    page->addWidget(new SheetDivider(this));

    // Body: the drag column and the steps.
    auto* body = new QHBoxLayout;
    body->setContentsMargins(28, 28, 28, 28);
    body->setSpacing(26);
    auto* dragColumnWidget = new QWidget(this);
    // The steps get what this fixed column leaves: at the minimum page width of 780, 780 - 2 * 28
    // margins - 240 - 26 spacing = 458.
    dragColumnWidget->setFixedWidth(240);
    auto* dragColumn = new QVBoxLayout(dragColumnWidget);
    dragColumn->setContentsMargins(0, 0, 0, 0);
    dragColumn->setSpacing(14);
    m_dragTitle = SheetText::label({.size = 12.5, .weight = QFont::Bold, .wrap = true}, dragColumnWidget);
    m_dragTitle->setAlignment(Qt::AlignHCenter);
    m_dragCard = new AppIconDragCard(dragColumnWidget);
    // Read once, here: render refreshes the card's texts but not the URL it hands out.
    m_dragCard->setApplicationURL(m_permissions.applicationBundleURL());
    m_dragHint = SheetText::label({.size = 11, .tint = UiTint::secondary, .wrap = true}, dragColumnWidget);
    m_dragHint->setAlignment(Qt::AlignHCenter);
    dragColumn->addWidget(m_dragTitle);
    dragColumn->addWidget(m_dragCard);
    dragColumn->addWidget(m_dragHint);
    body->addWidget(dragColumnWidget, 0, Qt::AlignVCenter);

    auto* steps = new QVBoxLayout;
    steps->setSpacing(18);
    // Each pass appends to all three lists, so index i means the same row in each of them; render
    // relies on this. A fourth step in the view model would not be shown unless this count grows
    // too.
    for (int i = 0; i < 3; ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        auto* icon = new SymbolView(this);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = SheetText::label({.size = 13.5, .weight = QFont::Bold, .wrap = true}, this);
        auto* description = SheetText::label({.size = 12, .tint = UiTint::secondary, .wrap = true}, this);
        texts->addWidget(title);
        texts->addWidget(description);
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addLayout(texts, 1);
        steps->addLayout(row);
        m_stepIcons.append(icon);
        m_stepTitles.append(title);
        m_stepDescriptions.append(description);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 6, 0, 0);
    buttons->setSpacing(12);
    m_open = new TintedButton(this);
    m_reveal = new TintedButton(this);
    buttons->addWidget(m_open);
    buttons->addWidget(m_reveal);
    buttons->addStretch(1);
    steps->addLayout(buttons);
    body->addLayout(steps, 1);
    page->addLayout(body);
    // Spare height collects here, which keeps the divider and the footer at the bottom of a tall
    // window.
    page->addStretch(1);
    page->addWidget(new SheetDivider(this));

    // Footer.
    m_footer = new FooterBand(this);
    auto* footer = new QHBoxLayout(m_footer);
    footer->setContentsMargins(28, 14, 28, 14);
    footer->setSpacing(12);
    // The spinner and the check mark share the place left of the status text: render shows exactly
    // one of them, and a hidden widget takes no room in the layout.
    m_spinner = new Spinner(14, m_footer);
    m_grantedIcon = new SymbolView({.name = QStringLiteral("checkmark.circle.fill"), .tint = UiTint::green, .symbolSize = 15},
                                   m_footer);
    m_status = SheetText::label({.size = 12.5, .weight = QFont::Medium, .tint = UiTint::secondary, .wrap = true}, m_footer);
    m_checkAgain = new TintedButton(m_footer);
    footer->addWidget(m_spinner);
    footer->addWidget(m_grantedIcon);
    footer->addWidget(m_status, 1);
    footer->addWidget(m_checkAgain);
    page->addWidget(m_footer);

    // None of these handlers redraws the page. A click on the language button, for example,
    // changes the settings, and the new texts come through languageChanged below.
    connect(m_pill, &QAbstractButton::clicked, this, [this] { m_settings.toggleLanguage(); });
    connect(m_open, &QAbstractButton::clicked, this, [this] { m_permissions.openFullDiskAccessSettings(); });
    connect(m_reveal, &QAbstractButton::clicked, this, [this] { m_permissions.revealAppInFinder(); });
    connect(m_checkAgain, &QAbstractButton::clicked, this, [this] { m_permissions.refreshFullDiskAccessStatus(); });
    // With this view as the receiver, Qt drops both connections when the view is destroyed, so a
    // late signal cannot reach a dead page.
    connect(&m_settings, &AppSettings::languageChanged, this, &OnboardingPermissionView::render);
    connect(&m_permissions, &PermissionService::hasFullDiskAccessChanged, this, &OnboardingPermissionView::render);
    // The signals report only later changes, so the first texts have to be filled in here. It must
    // stay after the widgets are created, because render uses their pointers without checking
    // them.
    render();
}

OnboardingViewModel OnboardingPermissionView::viewModel() const
{
    // Made from the current values on each call and not cached, so a caller sees the same state
    // that render would draw now.
    return OnboardingViewModel::make(m_settings.language(), m_permissions.hasFullDiskAccess());
}

void OnboardingPermissionView::showEvent(QShowEvent* event)
{
    // Show events also come when a minimized window is restored, so the steps below can run more
    // than once for one view and must bear repeating.
    QWidget::showEvent(event);
    // A fresh answer as the page appears; only while it is still no does the service keep
    // asking (and it starts no second loop while one runs).
    m_permissions.refreshFullDiskAccessStatus();
    if (!m_permissions.hasFullDiskAccess())
        m_permissions.startPolling();
}

void OnboardingPermissionView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), UiStyle::windowBackground(palette()));
}

// Sets every part that depends on language or permission, whichever of the two changed, so it can
// be called at any time after construction. A property set for one state must also be set for the
// other, since the widgets are reused.
void OnboardingPermissionView::render()
{
    const OnboardingViewModel vm = viewModel();
    SheetText::setText(m_title, vm.title);
    SheetText::setText(m_subtitle, vm.subtitle);
    m_pill->setContent(vm.languagePill, QStringLiteral("globe"),
                       {.style = ButtonLook::Style::bordered, .tint = UiTint::primary, .fontSize = 11.5,
                        .weight = QFont::Bold, .insetH = 10, .insetV = 5});
    // The button shows the pill text, while screen readers get a separate name, with the visible
    // text as the description.
    m_pill->setAccessibleName(vm.languagePillAccessibleName);
    m_pill->setAccessibleDescription(vm.languagePill);
    SheetText::setText(m_dragTitle, vm.dragCardTitle);
    m_dragCard->setCaption(vm.dragCardCaption);
    m_dragCard->setToolTip(vm.dragCardHint);
    m_dragCard->setAccessibleName(vm.dragCardTitle);
    m_dragCard->setAccessibleDescription(vm.dragCardHint);
    SheetText::setText(m_dragHint, vm.dragCardHint);
    // Bounded by both lists: with two steps in the view model, the third row would keep its
    // earlier content instead of being read past the end.
    for (int i = 0; i < m_stepIcons.size() && i < vm.steps.size(); ++i) {
        const OnboardingStep& step = vm.steps[i];
        // The step's tint colours both the symbol and, at 12 % opacity, the square behind it.
        m_stepIcons[i]->setLook({.name = step.symbol, .tint = step.tint, .symbolSize = 15, .frame = 32,
                                 .backdropRadius = 8, .backdropOpacity = 0.12, .backdropTint = step.tint});
        SheetText::setText(m_stepTitles[i], step.title);
        SheetText::setText(m_stepDescriptions[i], step.description);
    }
    m_open->setContent(vm.openSettingsText, QStringLiteral("lock.open.display"),
                       {.style = ButtonLook::Style::prominent, .tint = UiTint::blue, .fontSize = 13,
                        .weight = QFont::DemiBold, .insetH = 10, .insetV = 6, .large = true});
    m_reveal->setContent(vm.revealText, {},
                         {.style = ButtonLook::Style::bordered, .fontSize = 12, .weight = QFont::Medium, .large = true});
    m_spinner->setVisible(!vm.isGranted);
    m_grantedIcon->setVisible(vm.isGranted);
    SheetText::setText(m_status, vm.statusText);
    // The size repeats the 12.5 given at construction, because setFont replaces the whole font and
    // only the weight is meant to differ: demi-bold once granted, medium while waiting.
    m_status->setFont(UiStyle::font(12.5, vm.isGranted ? QFont::DemiBold : QFont::Medium));
    SheetText::setTint(m_status, vm.isGranted ? UiTint::green : UiTint::secondary);
    m_checkAgain->setContent(vm.checkAgainText, {},
                             {.style = ButtonLook::Style::bordered, .fontSize = 11.5, .insetH = 8, .insetV = 2});
}
