/*
 * Builds the issue-report sheet and keeps it in step with FeedbackService. User input goes to the
 * service; its signals, and a change of language, lead to refresh(), which makes a new view model
 * and copies it into the widgets. The form with its footer and the thank-you panel are both built
 * up front, and refresh() shows one or the other. The editor is synchronised by its own pair of
 * connections instead. Buttons and Escape close the sheet through the service, whose lowered
 * isShowingSheet makes the dialog accept.
 */
#include "updates/FeedbackSheetDialog.h"

#include "core/settings/AppSettings.h"
#include "updates/FeedbackService.h"
#include "ui/Spinner.h"
#include "updates/SheetSymbols.h"
#include "updates/SheetWidgets.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace sheetWidgets;

namespace {

constexpr int kSheetWidth = 480;

} // namespace

FeedbackSheetDialog::FeedbackSheetDialog(FeedbackService& feedback, AppSettings& settings, DiskMonitorService& monitor,
                                         QWidget* parent)
    : QDialog(parent)
    , m_feedback(feedback)
    , m_settings(settings)
    , m_monitor(monitor)
{
    setObjectName(QStringLiteral("feedbackSheet"));
    // Window modality blocks the parent's window, so it is set only when there is a parent.
    if (parent)
        setWindowModality(Qt::WindowModal);
    setFixedWidth(kSheetWidth);

    auto* sheet = new QVBoxLayout(this);
    sheet->setContentsMargins(22, 22, 22, 22);
    sheet->setSpacing(16);

    auto* header = new QHBoxLayout;
    m_title = plainLabel(this, 17, 700);
    header->addWidget(m_title);
    header->addStretch(1);
    auto* close = new QPushButton(this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(QIcon(sheetSymbol(QStringLiteral("xmark.circle.fill"), 19, secondaryColor(this))));
    close->setIconSize(QSize(19, 19));
    styleButton(close, ButtonStyle::plain);
    connect(close, &QPushButton::clicked, this, &FeedbackSheetDialog::cancel);
    header->addWidget(close);
    sheet->addLayout(header);
    sheet->addWidget(divider(this));

    // The form.
    m_form = new QWidget(this);
    auto* form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(12);
    auto* categoryRow = new QHBoxLayout;
    m_categoryLabel = plainLabel(m_form, 12.5, 600, true);
    m_category = new QComboBox(m_form);
    m_category->setFixedWidth(220);
    m_category->setFont(sheetFont(this, 12.5));
    categoryRow->addWidget(m_categoryLabel);
    categoryRow->addStretch(1);
    categoryRow->addWidget(m_category);
    form->addLayout(categoryRow);
    // activated fires on a user's choice and not on setCurrentIndex(), so refresh() can select an
    // entry without writing to the service. The index is a position in allFeedbackCategories:
    // entry 1 is ntfsRW.
    connect(m_category, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(allFeedbackCategories.size()))
            m_feedback.setCategory(allFeedbackCategories[static_cast<size_t>(index)]);
    });

    auto* descriptionBlock = new QVBoxLayout;
    descriptionBlock->setSpacing(6);
    m_descriptionLabel = plainLabel(m_form, 12, 600, true);
    descriptionBlock->addWidget(m_descriptionLabel);
    m_editor = new QPlainTextEdit(m_form);
    m_editor->setObjectName(QStringLiteral("descriptionEditor"));
    m_editor->setFont(sheetFont(this, 12.5));
    m_editor->setFixedHeight(110);
    // Tab moves on to the next control instead of entering a tab character.
    m_editor->setTabChangesFocus(true);
    m_editor->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { padding: 6px; border: 1px solid rgba(128,128,128,0.35); border-radius: 8px; background: palette(base); }"));
    // Filled before the connections below exist, so text the service already holds appears without
    // being written back.
    m_editor->setPlainText(m_feedback.descriptionText());
    descriptionBlock->addWidget(m_editor);
    form->addLayout(descriptionBlock);
    // This connection and the next one feed each other. The setter emits even for equal text, so
    // the comparisons end the loop. They also keep setPlainText(), which resets the cursor and the
    // undo history, from running while the user types.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_editor->toPlainText();
        if (text != m_feedback.descriptionText())
            m_feedback.setDescriptionText(text);
    });
    // Takes effect when the service changes the text itself, such as emptying it after an accepted
    // report.
    connect(&m_feedback, &FeedbackService::descriptionTextChanged, this, [this] {
        if (m_editor->toPlainText() != m_feedback.descriptionText())
            m_editor->setPlainText(m_feedback.descriptionText());
    });

    auto* diagnosticsRow = new QHBoxLayout;
    diagnosticsRow->setSpacing(8);
    m_diagnostics = new QCheckBox(m_form);
    m_diagnostics->setObjectName(QStringLiteral("diagnosticsCheckbox"));
    diagnosticsRow->addWidget(m_diagnostics, 0, Qt::AlignTop);
    auto* diagnosticsTexts = new QVBoxLayout;
    diagnosticsTexts->setSpacing(1);
    m_diagnosticsTitle = plainLabel(m_form, 12, 500);
    m_diagnosticsDetail = plainLabel(m_form, 10.5, 400, true, true);
    diagnosticsTexts->addWidget(m_diagnosticsTitle);
    diagnosticsTexts->addWidget(m_diagnosticsDetail);
    diagnosticsRow->addLayout(diagnosticsTexts, 1);
    form->addLayout(diagnosticsRow);
    // toggled also fires when refresh() calls setChecked(). The service holds that value already,
    // and the comparison stops a second round.
    connect(m_diagnostics, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_feedback.includeDiagnostics())
            m_feedback.setIncludeDiagnostics(on);
    });

    m_errorText = plainLabel(m_form, 11.5, 500, false, true);
    m_errorText->setObjectName(QStringLiteral("errorText"));
    // QLabel draws plain text in the WindowText role, so changing that one colour is enough.
    QPalette red = m_errorText->palette();
    red.setColor(QPalette::WindowText, QColor(0xe0, 0x2f, 0x2f));
    m_errorText->setPalette(red);
    form->addWidget(m_errorText);
    sheet->addWidget(m_form);

    // The footer.
    m_footer = new QWidget(this);
    auto* footer = new QHBoxLayout(m_footer);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->addStretch(1);
    m_cancel = new QPushButton(m_footer);
    styleButton(m_cancel, ButtonStyle::bordered);
    connect(m_cancel, &QPushButton::clicked, this, &FeedbackSheetDialog::cancel);
    footer->addWidget(m_cancel);
    m_submit = new QPushButton(m_footer);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    styleButton(m_submit, ButtonStyle::prominent);
    // The button has no text of its own; the spinner and a label lie in a layout on it.
    // QPushButton's size hint ignores such a layout, so refresh() sets the minimum size by hand.
    auto* submitContent = new QHBoxLayout(m_submit);
    submitContent->setContentsMargins(14, 0, 14, 0);
    submitContent->setSpacing(6);
    m_spinner = new Spinner(12, m_submit);
    QPalette white = m_spinner->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    m_spinner->setPalette(white);
    m_submitText = new QLabel(m_submit);
    m_submitText->setTextFormat(Qt::PlainText);
    m_submitText->setFont(sheetFont(this, 13));
    m_submitText->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    // Mouse events over the label and the spinner pass to the button beneath them.
    m_submitText->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    submitContent->addWidget(m_spinner);
    submitContent->addWidget(m_submitText);
    footer->addWidget(m_submit);
    // The returned task is not awaited; the outcome comes back through the service's signals.
    connect(m_submit, &QPushButton::clicked, this, [this] {
        // The service ignores a second send while one is on its way.
        m_feedback.submit(m_monitor);
    });
    sheet->addWidget(m_footer);

    // The thank-you panel.
    m_thankYou = new QWidget(this);
    auto* thanks = new QVBoxLayout(m_thankYou);
    thanks->setContentsMargins(0, 24, 0, 24);
    thanks->setSpacing(12);
    thanks->addWidget(symbolLabel(m_thankYou, QStringLiteral("checkmark.circle.fill"), 36, QColor(0x34, 0xc7, 0x59)), 0,
                      Qt::AlignHCenter);
    m_thankYouTitle = plainLabel(m_thankYou, 15, 700);
    m_thankYouTitle->setAlignment(Qt::AlignHCenter);
    thanks->addWidget(m_thankYouTitle);
    m_thankYouText = plainLabel(m_thankYou, 12.5, 400, true, true);
    m_thankYouText->setObjectName(QStringLiteral("thankYouText"));
    m_thankYouText->setAlignment(Qt::AlignHCenter);
    thanks->addWidget(m_thankYouText);
    thanks->addSpacing(6);
    m_done = new QPushButton(m_thankYou);
    styleButton(m_done, ButtonStyle::prominent);
    // Done shares cancel(), because the reset also clears the report number, which brings the form
    // back for the next opening.
    connect(m_done, &QPushButton::clicked, this, &FeedbackSheetDialog::cancel);
    thanks->addWidget(m_done, 0, Qt::AlignHCenter);
    sheet->addWidget(m_thankYou);

    // These signals share one member-function type, so a single list can hold them.
    // descriptionTextChanged is not among them, as the editor has its own connection.
    for (auto signal : {&FeedbackService::categoryChanged, &FeedbackService::includeDiagnosticsChanged,
                        &FeedbackService::isSubmittingChanged, &FeedbackService::errorMessageChanged,
                        &FeedbackService::submittedReportIDChanged})
        connect(&m_feedback, signal, this, &FeedbackSheetDialog::refresh);
    connect(&m_settings, &AppSettings::languageChanged, this, &FeedbackSheetDialog::refresh);
    connect(&m_feedback, &FeedbackService::isShowingSheetChanged, this, [this] {
        if (!m_feedback.isShowingSheet() && isVisible())
            accept();
    });
    // The signals tell only of later changes, so the first filling is done by hand.
    refresh();
}

// Copies a full snapshot whichever signal called it, so the order in which the service emits its
// changes does not affect the final picture.
void FeedbackSheetDialog::refresh()
{
    FeedbackSheetViewModel::State state{m_feedback.category(), m_feedback.includeDiagnostics(), m_feedback.isSubmitting(),
                                        m_feedback.errorMessage(), m_feedback.submittedReportID()};
    m_model = FeedbackSheetViewModel::make(state, m_settings.language());
    setWindowTitle(m_model.title);
    m_title->setText(m_model.title);

    m_form->setVisible(!m_model.showsThankYou);
    m_footer->setVisible(!m_model.showsThankYou);
    m_thankYou->setVisible(m_model.showsThankYou);

    m_categoryLabel->setText(m_model.categoryLabel);
    // On the first call the box is empty, 0 entries against 4 titles, so they are added. Later
    // calls replace the texts in place, which lets a language change keep the entries.
    if (m_category->count() != m_model.categoryTitles.size()) {
        m_category->clear();
        m_category->addItems(m_model.categoryTitles);
    } else {
        for (int i = 0; i < m_model.categoryTitles.size(); ++i)
            m_category->setItemText(i, m_model.categoryTitles[i]);
    }
    m_category->setCurrentIndex(m_model.selectedCategory);
    m_descriptionLabel->setText(m_model.descriptionLabel);
    m_diagnostics->setChecked(m_model.includeDiagnostics);
    m_diagnosticsTitle->setText(m_model.diagnosticsTitle);
    m_diagnosticsDetail->setText(m_model.diagnosticsDetail);
    m_errorText->setVisible(m_model.errorText.has_value());
    m_errorText->setText(m_model.errorText.value_or(QString()));
    m_cancel->setText(m_model.cancelTitle);
    m_submitText->setText(m_model.submitTitle);
    m_spinner->setVisible(m_model.showsSpinner);
    m_submit->setEnabled(m_model.isSubmitEnabled);
    // The layout's hint grows when the spinner is shown, so the minimum is set again each time.
    // The height is the larger of Cancel's and the content's: 30 and 16 give 30.
    m_submit->setMinimumWidth(m_submit->layout()->sizeHint().width());
    m_submit->setMinimumHeight(std::max(m_cancel->sizeHint().height(), m_submit->layout()->sizeHint().height()));
    m_thankYouTitle->setText(m_model.thankYouTitle);
    m_thankYouText->setText(m_model.thankYouText);
    m_done->setText(m_model.doneTitle);
    // Comes last, because the texts and the visibility set above decide the height needed.
    fitHeight();
}

// resetAndClose() already reaches accept() through the isShowingSheetChanged slot, which hides the
// dialog. The check then keeps accept() from running, and finished() from being emitted, a second
// time.
void FeedbackSheetDialog::cancel()
{
    m_feedback.resetAndClose();
    if (isVisible())
        accept();
}

void FeedbackSheetDialog::fitHeight()
{
    fitSheetHeight(this, kSheetWidth);
}

void FeedbackSheetDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt may apply the final style and fonts only around the first show, so the height found in
    // the constructor is measured again.
    fitHeight();
}

void FeedbackSheetDialog::keyPressEvent(QKeyEvent* event)
{
    // QDialog would answer Escape with reject(), which does not go through resetAndClose() and
    // would leave isShowingSheet raised.
    if (event->key() == Qt::Key_Escape) {
        cancel();
        event->accept();
        return;
    }
    // No button answers Return; in the editor it is a line break.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Passed on, the key would let QDialog click its default button, if it has one.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FeedbackSheetDialog::closeEvent(QCloseEvent* event)
{
    // A close from the window's title bar arrives here without passing cancel(), so the service is
    // reset now. If the flag is already down, there is nothing left to reset.
    if (m_feedback.isShowingSheet())
        m_feedback.resetAndClose();
    QDialog::closeEvent(event);
}
