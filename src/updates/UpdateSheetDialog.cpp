/*
 * Builds all parts of the sheet once, then redraws them from a view model whenever the updater's
 * status or the language changes. Clicks go through perform() to the updater, and its signals lead
 * back to refresh() or close the sheet, so the widgets hold no state of their own about the
 * update. The updater's isShowingUpdateSheet flag is the authority on closing: buttons lower it,
 * and the sheet reacts. The model also supplies the release and page address that perform() acts
 * on, so it must match what is drawn.
 */
#include "updates/UpdateSheetDialog.h"

#include "core/settings/AppSettings.h"
#include "platform/UpdateHost.h"
#include "ui/Spinner.h"
#include "updates/SheetSymbols.h"
#include "updates/SheetWidgets.h"
#include "updates/UpdateService.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace sheetWidgets;

namespace {

// Also the basis for the width at which the notes are measured in refresh().
constexpr int kSheetWidth = 460;
// Limits the text area alone; the box's padding of 10 above and below comes on top, giving 150 at
// most.
constexpr int kNotesMaxHeight = 130;

// Draws at twice the asked size for sharp edges: 44 becomes an 88 by 88 pixel image that is still
// laid out as 44 by 44.
QPixmap applicationIcon(qreal size)
{
    const qreal ratio = 2.0;
    const int side = static_cast<int>(size * ratio);
    const QPixmap source = QApplication::windowIcon().pixmap(QSize(side, side));
    // Without a window icon there is nothing to scale, so a drawn symbol takes its place.
    if (source.isNull())
        return sheetSymbol(QStringLiteral("app.icon"), size, Qt::white, ratio);
    // The window icon's largest picture can be smaller than asked for; it is drawn to fill
    // the whole place, not left in its corner.
    QPixmap rounded(side, side);
    // A new pixmap has undefined content; the corners outside the clip would otherwise show it.
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    // The painter works in raw pixels here, so the radius is scaled as well: 10 becomes 20.
    clip.addRoundedRect(QRectF(rounded.rect()), 10 * ratio, 10 * ratio);
    painter.setClipPath(clip);
    painter.drawPixmap(rounded.rect(), source);
    painter.end();
    // Set only after painting. Set earlier, it would make the painter scale its coordinates, and
    // the pixel-sized rectangle would reach beyond the image.
    rounded.setDevicePixelRatio(ratio);
    return rounded;
}

// Returns the row's widget and hands out its layout through the last argument, which must not be
// null. The parent owns the widget and the widget owns the layout.
QWidget* row(QWidget* parent, int spacing, int verticalMargin, QHBoxLayout** layout)
{
    auto* widget = new QWidget(parent);
    auto* box = new QHBoxLayout(widget);
    box->setContentsMargins(0, verticalMargin, 0, verticalMargin);
    box->setSpacing(spacing);
    *layout = box;
    return widget;
}

// The notes' rounded backdrop: the primary colour at 4 %.
class NotesBox final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Taken from the palette at each paint, so the tint follows a change of colour scheme.
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.04);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

} // namespace

// Keeps references to the updater and the settings, so both must outlive the dialog. Every widget
// has to exist before the closing refresh(), which writes to them without null checks.
UpdateSheetDialog::UpdateSheetDialog(UpdateService& updater, AppSettings& settings, QWidget* parent)
    : QDialog(parent)
    , m_updater(updater)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("updateSheet"));
    // Window modality needs a parent to block; without one the sheet stays an ordinary dialog.
    if (parent)
        setWindowModality(Qt::WindowModal);
    setFixedWidth(kSheetWidth);

    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(22, 22, 22, 22);
    frame->setSpacing(18);

    // Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* icon = new QLabel(this);
    icon->setPixmap(applicationIcon(44));
    icon->setFixedSize(44, 44);
    header->addWidget(icon);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = plainLabel(this, 16.5, 700);
    m_versionLine = plainLabel(this, 11.5, 400, true);
    m_versionLine->setFont(sheetFont(this, 11.5, 400, true));
    titles->addWidget(m_title);
    titles->addWidget(m_versionLine);
    header->addLayout(titles);
    header->addStretch(1);
    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setIcon(QIcon(sheetSymbol(QStringLiteral("xmark.circle.fill"), 19, secondaryColor(this))));
    m_closeButton->setIconSize(QSize(19, 19));
    styleButton(m_closeButton, ButtonStyle::plain);
    // Goes through perform() like the footer buttons, so the updater's flag is lowered rather than
    // the window just hidden.
    connect(m_closeButton, &QPushButton::clicked, this, [this] { perform(UpdateSheetViewModel::Action::close); });
    header->addWidget(m_closeButton);
    frame->addLayout(header);
    frame->addWidget(divider(this));

    // Content parts.
    QHBoxLayout* box = nullptr;
    // Each call to row() points box at a new layout, so a row must be filled before the next one
    // is made.
    m_checking = row(this, 12, 16, &box);
    box->addWidget(new Spinner(16, m_checking));
    m_checkingText = plainLabel(m_checking, 13, 400, true);
    box->addWidget(m_checkingText, 1);

    m_upToDate = row(this, 12, 12, &box);
    box->addWidget(symbolLabel(m_upToDate, QStringLiteral("checkmark.circle.fill"), 24, QColor(0x34, 0xc7, 0x59)));
    auto* upToDateTexts = new QVBoxLayout;
    upToDateTexts->setSpacing(3);
    m_upToDateHeading = plainLabel(m_upToDate, 14, 700);
    m_upToDateDetail = plainLabel(m_upToDate, 12, 400, true, true);
    upToDateTexts->addWidget(m_upToDateHeading);
    upToDateTexts->addWidget(m_upToDateDetail);
    box->addLayout(upToDateTexts, 1);

    m_available = new QWidget(this);
    auto* availableColumn = new QVBoxLayout(m_available);
    availableColumn->setContentsMargins(0, 0, 0, 0);
    availableColumn->setSpacing(10);
    auto* headingRow = new QHBoxLayout;
    headingRow->setSpacing(8);
    headingRow->addWidget(symbolLabel(m_available, QStringLiteral("arrow.down.circle.fill"), 18, palette().color(QPalette::Highlight)));
    m_availableHeading = plainLabel(m_available, 14.5, 700, false, true);
    headingRow->addWidget(m_availableHeading, 1);
    availableColumn->addLayout(headingRow);
    m_notesBox = new NotesBox(m_available);
    auto* notesPadding = new QVBoxLayout(m_notesBox);
    notesPadding->setContentsMargins(10, 10, 10, 10);
    m_notesScroll = new QScrollArea(m_notesBox);
    m_notesScroll->setFrameShape(QFrame::NoFrame);
    // The label takes the width of the viewport, so long notes wrap and only vertical scrolling is
    // needed.
    m_notesScroll->setWidgetResizable(true);
    m_notesScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area, its viewport and the label must all stay unpainted, or they would cover the
    // tint that NotesBox draws behind them.
    m_notesScroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_notesScroll->viewport()->setAutoFillBackground(false);
    m_notes = plainLabel(m_notesScroll, 12, 400, true, true);
    m_notes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_notes->setAutoFillBackground(false);
    m_notesScroll->setWidget(m_notes);
    notesPadding->addWidget(m_notesScroll);
    availableColumn->addWidget(m_notesBox);

    m_downloading = new QWidget(this);
    auto* downloadColumn = new QVBoxLayout(m_downloading);
    downloadColumn->setContentsMargins(0, 12, 0, 12);
    downloadColumn->setSpacing(10);
    auto* downloadRow = new QHBoxLayout;
    m_downloadingText = plainLabel(m_downloading, 13, 600);
    m_percentage = plainLabel(m_downloading, 12, 600, true);
    m_percentage->setFont(sheetFont(this, 12, 600, true));
    downloadRow->addWidget(m_downloadingText);
    downloadRow->addStretch(1);
    downloadRow->addWidget(m_percentage);
    downloadColumn->addLayout(downloadRow);
    m_progressBar = new QProgressBar(m_downloading);
    // A thousand steps let the bar move in tenths of a percent.
    m_progressBar->setRange(0, 1000);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedHeight(6);
    downloadColumn->addWidget(m_progressBar);

    m_installing = row(this, 12, 14, &box);
    box->addWidget(new Spinner(16, m_installing));
    m_installingText = plainLabel(m_installing, 13, 500, false, true);
    box->addWidget(m_installingText, 1);

    m_error = row(this, 10, 10, &box);
    box->addWidget(symbolLabel(m_error, QStringLiteral("exclamationmark.triangle.fill"), 20, QColor(0xff, 0x95, 0x00)));
    m_errorText = plainLabel(m_error, 12.5, 400, false, true);
    m_errorText->setObjectName(QStringLiteral("errorText"));
    box->addWidget(m_errorText, 1);

    // All six parts share one place in the column: a hidden widget takes up no room in the layout,
    // so the visible one sits directly between the dividers.
    for (QWidget* part : {m_checking, m_upToDate, m_available, m_downloading, m_installing, m_error})
        frame->addWidget(part);
    frame->addWidget(divider(this));
    // Left empty here; rebuildFooter() fills it during the first refresh().
    m_footer = new QHBoxLayout;
    frame->addLayout(m_footer);

    connect(&m_updater, &UpdateService::statusChanged, this, &UpdateSheetDialog::refresh);
    connect(&m_settings, &AppSettings::languageChanged, this, &UpdateSheetDialog::refresh);
    // The signal also comes when the flag is raised or set again to the same value, hence both
    // tests. A sheet that is not on screen is left alone.
    connect(&m_updater, &UpdateService::isShowingUpdateSheetChanged, this, [this] {
        if (!m_updater.isShowingUpdateSheet() && isVisible())
            accept();
    });
    refresh();
}

void UpdateSheetDialog::refresh()
{
    // Made afresh from the current state each time, so calling refresh() more often than needed
    // does no harm.
    m_model = UpdateSheetViewModel::make(m_updater.status(), m_updater.currentVersion(), m_settings.language());
    setWindowTitle(m_model.title);
    m_title->setText(m_model.title);
    m_versionLine->setText(m_model.versionLine);
    m_closeButton->setVisible(m_model.showsCloseButton);

    using Content = UpdateSheetViewModel::Content;
    m_checking->setVisible(m_model.content == Content::checking);
    m_upToDate->setVisible(m_model.content == Content::upToDate);
    m_available->setVisible(m_model.content == Content::available);
    m_downloading->setVisible(m_model.content == Content::downloading);
    m_installing->setVisible(m_model.content == Content::installing);
    m_error->setVisible(m_model.content == Content::error);
    // Only the part on show gets new texts. Hidden parts may hold old ones, which are replaced
    // before they appear again because their case runs then.
    switch (m_model.content) {
    case Content::checking: m_checkingText->setText(m_model.headline); break;
    case Content::upToDate:
        m_upToDateHeading->setText(m_model.headline);
        m_upToDateDetail->setText(m_model.detail);
        break;
    case Content::available:
        m_availableHeading->setText(m_model.headline);
        m_notes->setText(m_model.releaseNotes);
        // An empty box would still show its padding and tint, so it is hidden when there are no
        // notes.
        m_notesBox->setVisible(!m_model.releaseNotes.isEmpty());
        if (!m_model.releaseNotes.isEmpty()) {
            // The box grows with the notes up to its limit, then they scroll inside it.
            const int textWidth = kSheetWidth - 2 * 22 - 2 * 10;
            // The width left for text is 460 - 44 - 20 = 396. Notes 90 high get an area of 90
            // without a scroll bar; notes 200 high get 130 with one. The margins and padding set
            // in the constructor are repeated in this sum and must be changed together with it.
            const int full = m_notes->heightForWidth(textWidth);
            const bool scrolls = full > kNotesMaxHeight;
            m_notesScroll->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
            m_notesScroll->setFixedHeight(std::min(full, kNotesMaxHeight));
        }
        break;
    case Content::downloading:
        m_downloadingText->setText(m_model.headline);
        m_percentage->setText(m_model.percentage);
        // A progress of 0.5 becomes 500, and fractions of a step are cut off. The bar ignores
        // values outside 0 to 1000.
        m_progressBar->setValue(static_cast<int>(m_model.progress * 1000));
        break;
    case Content::installing: m_installingText->setText(m_model.headline); break;
    case Content::error: m_errorText->setText(m_model.headline); break;
    }
    // During a download refresh() runs at each status change. Keeping the buttons while they are
    // the same avoids replacing one that the user is just pressing or has focused.
    if (m_model.pageButton != m_drawnPageButton || m_model.buttons != m_drawnButtons)
        rebuildFooter();
    // Comes last because the height depends on which part is visible, on its texts and on the
    // footer.
    fitHeight();
}

void UpdateSheetDialog::rebuildFooter()
{
    // takeAt() hands over the layout item but not its widget, so both are deleted. The stretch has
    // no widget, and deleting null does nothing.
    while (QLayoutItem* item = m_footer->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The old pointers now refer to deleted buttons and must not reach footerButtons().
    m_footerButtons.clear();
    // Adds to the layout and to the list together, so footerButtons() runs from left to right with
    // the page button, if there is one, first.
    const auto addButton = [this](const UpdateSheetViewModel::Button& button, ButtonStyle style, qreal points, int weight) {
        auto* push = new QPushButton(button.title, this);
        styleButton(push, style, points, weight);
        if (button.action == UpdateSheetViewModel::Action::install) {
            push->setIcon(QIcon(sheetSymbol(QStringLiteral("arrow.triangle.2.circlepath"), 14, Qt::white)));
            push->setIconSize(QSize(14, 14));
        }
        // Copied because button refers into the model, which the next refresh() replaces while the
        // connection lives on.
        const auto action = button.action;
        connect(push, &QPushButton::clicked, this, [this, action] { perform(action); });
        m_footer->addWidget(push);
        m_footerButtons.append(push);
    };
    if (m_model.pageButton)
        addButton(*m_model.pageButton, ButtonStyle::plain, 12, 400);
    // Keeps the page button at the left and pushes the others to the right, also when there is no
    // page button.
    m_footer->addStretch(1);
    for (const auto& button : m_model.buttons) {
        const bool install = button.action == UpdateSheetViewModel::Action::install;
        addButton(button, button.isProminent ? ButtonStyle::prominent : ButtonStyle::bordered, install ? 12.5 : 13,
                  install ? 700 : 400);
    }
    // Records what is drawn for the comparison in refresh(); without it the footer would be
    // rebuilt every time.
    m_drawnPageButton = m_model.pageButton;
    m_drawnButtons = m_model.buttons;
}

QList<QPushButton*> UpdateSheetDialog::footerButtons() const
{
    return m_footerButtons;
}

// Turns a button's action into a call on the updater or the desktop. It changes no widget itself;
// the updater's signals do that.
void UpdateSheetDialog::perform(UpdateSheetViewModel::Action action)
{
    using Action = UpdateSheetViewModel::Action;
    switch (action) {
    case Action::close:
    case Action::later:
    case Action::done:
        // The dialog closes through the slot on isShowingUpdateSheetChanged, so it is not closed
        // here as well.
        m_updater.setIsShowingUpdateSheet(false);
        break;
    case Action::openReleasePage:
        if (m_model.pageURL)
            platform::UpdateHost::shared()->openUrl(*m_model.pageURL);
        break;
    case Action::install:
        // The release is passed by value, so the running download keeps its own copy when a status
        // change replaces the model. Without a release the click does nothing.
        if (m_model.release)
            m_updater.downloadAndInstall(*m_model.release);
        break;
    case Action::retry:
        // Counts as the user's request, so a failure or an up-to-date result is shown in the
        // sheet. The returned task is not awaited; the result arrives through statusChanged.
        m_updater.checkForUpdates(true);
        break;
    }
}

void UpdateSheetDialog::fitHeight()
{
    fitSheetHeight(this, kSheetWidth);
}

// The constructor's fit ran before the sheet was on screen, so the height is fitted again once it
// is shown.
void UpdateSheetDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    fitHeight();
}

void UpdateSheetDialog::keyPressEvent(QKeyEvent* event)
{
    // The sheet has neither a default nor a cancel key.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepted here so that QDialog does not reject the dialog on Escape or press a button on
        // Enter, and so that the key does not travel on to the parent.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void UpdateSheetDialog::closeEvent(QCloseEvent* event)
{
    // An attempt to close the window is refused during an installation as long as the flag is up.
    // Once the updater has lowered the flag, the close goes through even then.
    if (m_updater.status().kind() == UpdateStatus::Kind::installing && m_updater.isShowingUpdateSheet()) {
        event->ignore();
        return;
    }
    // Keeps the flag in step when the window is closed by other means than the buttons; otherwise
    // the updater would still report the sheet as showing.
    if (m_updater.isShowingUpdateSheet())
        m_updater.setIsShowingUpdateSheet(false);
    QDialog::closeEvent(event);
}
