/*
 * Shows the popup as a fixed header, a scrolling list of cards, rows and captions, and a sleep
 * guard row at the bottom. setViewModel brings a new state in: it reuses the widgets whose keys
 * are still in the list, deletes the rest, restores the order and rebuilds the Tab chain. Requests
 * from all these parts leave through the one signal actionRequested. fitHeight measures the
 * current contents, so it belongs after setViewModel when the list has changed.
 */
#include "menubar/popup/MenuBarPopupView.h"

#include "menubar/popup/PopupAlertButton.h"
#include "menubar/popup/PopupCardWidget.h"
#include "menubar/popup/PopupCompactRowButton.h"
#include "menubar/popup/PopupSections.h"
#include "menubar/popup/PopupTileButton.h"
#include "ui/SwitchButton.h"
#include "ui/UiStyle.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace {

// Used by the layout and again by contentHeight, so that both agree on the gap.
constexpr int separatorTop = 12;

// A line one pixel high whose colour is read from the palette at each paint, so it follows a theme
// change.
class SeparatorLine final : public QWidget {
public:
    explicit SeparatorLine(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), UiStyle::primaryAt(0.12, palette()));
    }
};

} // namespace

// The list parts take m_body and m_list as parents or owners, so the class has to declare those
// members first: initialisation follows declaration order. m_body starts without a parent and
// passes to the scroll area in setWidget.
MenuBarPopupView::MenuBarPopupView(QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    , m_header(new PopupHeader(this))
    , m_scroll(new QScrollArea(this))
    , m_body(new QWidget)
    , m_list(new QWidget(m_body))
    , m_listLayout(new QVBoxLayout(m_list))
    , m_empty(new PopupEmptyState(m_body))
    , m_sleepRow(new PopupSleepGuardRow(this))
{
    setObjectName(QStringLiteral("brindleaf-popup"));
    setWindowTitle(QStringLiteral("Brindleaf"));
    setAccessibleName(QStringLiteral("Brindleaf"));
    setFixedWidth(width);

    m_listLayout->setContentsMargins(12, 0, 12, 0);
    m_listLayout->setSpacing(8);
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    bodyLayout->addWidget(m_list);
    bodyLayout->addWidget(m_empty);
    // Keeps the list at the top when the scroll area is taller than its contents.
    bodyLayout->addStretch(1);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(m_body);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget, which switches the background fill on; without this the body
    // would cover the background painted by the popup.
    m_body->setAutoFillBackground(false);
    m_scroll->setFocusPolicy(Qt::NoFocus);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    // Only the scroll area stretches, so when height is short the list scrolls while header and
    // sleep row stay in view.
    column->addWidget(m_scroll, 1);
    column->addSpacing(separatorTop);
    column->addWidget(new SeparatorLine(this));
    column->addWidget(m_sleepRow);

    connect(m_header, &PopupHeader::actionRequested, this, &MenuBarPopupView::actionRequested);
    connect(m_sleepRow, &PopupSleepGuardRow::actionRequested, this, &MenuBarPopupView::actionRequested);
}

// Returns the widget for an item, reusing the one stored under its key or creating it. The casts
// rely on a key belonging to one kind of item, since a card's key must not later name a row.
QWidget* MenuBarPopupView::itemWidget(const popup::ListItem& item)
{
    const QString key = popup::listItemKey(item);
    QWidget* widget = m_items.value(key);
    if (const auto* card = std::get_if<popup::Card>(&item)) {
        auto* cardWidget = static_cast<PopupCardWidget*>(widget);
        if (!cardWidget) {
            cardWidget = new PopupCardWidget(m_list);
            // Connected only on creation; doing it again on reuse would send each request twice.
            connect(cardWidget, &PopupCardWidget::actionRequested, this, &MenuBarPopupView::actionRequested);
        }
        cardWidget->setCard(*card);
        widget = cardWidget;
    } else if (const auto* row = std::get_if<popup::CompactRow>(&item)) {
        auto* rowButton = static_cast<PopupCompactRowButton*>(widget);
        if (!rowButton) {
            rowButton = new PopupCompactRowButton(m_list);
            // The row is read at the time of the click, so a reused button sends the action of its
            // latest row.
            connect(rowButton, &QAbstractButton::clicked, this,
                    [this, rowButton] { Q_EMIT actionRequested(rowButton->row().action); });
        }
        rowButton->setRow(*row);
        widget = rowButton;
    } else {
        auto* caption = static_cast<PopupCaption*>(widget);
        if (!caption)
            caption = new PopupCaption(m_list);
        caption->setCaption(std::get<popup::Caption>(item));
        widget = caption;
    }
    m_items.insert(key, widget);
    return widget;
}

void MenuBarPopupView::setViewModel(const popup::ViewModel& vm)
{
    // The check for an empty m_items lets the first call through even when the model equals the
    // default one.
    if (vm == m_vm && !m_items.isEmpty())
        return;
    m_vm = vm;
    m_header->setViewModel(vm);
    m_sleepRow->setRow(vm.sleepGuard);

    QHash<QString, QWidget*> previous = m_items;
    m_items.clear();
    QList<QWidget*> ordered;
    ordered.reserve(vm.list.size());
    for (const popup::ListItem& item : vm.list) {
        const QString key = popup::listItemKey(item);
        // Kept widgets move back into m_items before itemWidget looks there. Whatever remains in
        // previous has no item any more. Keys must differ within a list, as two items with one key
        // would share a widget.
        if (QWidget* kept = previous.take(key))
            m_items.insert(key, kept);
        ordered.append(itemWidget(item));
    }
    // Deleting also takes them out of the layout, so the positions compared below count only the
    // surviving widgets.
    for (QWidget* gone : std::as_const(previous))
        delete gone;
    // Put the kept and new widgets in list order; a widget already in place is not moved.
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        // From A, B, C to C, A, B only C moves: once it is inserted at 0, A and B already stand at
        // 1 and 2. A new widget has index -1 and is always inserted.
        if (m_listLayout->indexOf(ordered[i]) != i) {
            m_listLayout->removeWidget(ordered[i]);
            m_listLayout->insertWidget(static_cast<int>(i), ordered[i]);
        }
        // A child created while its parent is already visible stays hidden until it is shown.
        ordered[i]->show();
    }
    m_list->setVisible(!vm.list.isEmpty());
    m_empty->setVisible(vm.emptyState.has_value());
    if (vm.emptyState)
        m_empty->setEmptyState(*vm.emptyState);

    // Tab follows the order on screen: header, rows and their controls, then the switch.
    QWidget* last = m_header->gearButton();
    for (QWidget* widget : ordered) {
        QList<QWidget*> focusables;
        if (widget->focusPolicy() & Qt::TabFocus)
            focusables.append(widget);
        if (auto* card = qobject_cast<PopupCardWidget*>(widget)) {
            focusables.append(card->alertButton());
            for (QWidget* tile : card->tiles())
                focusables.append(tile);
        }
        for (QWidget* next : focusables) {
            // setTabOrder links just two widgets, so each one is tied to the one before it.
            setTabOrder(last, next);
            last = next;
        }
    }
    setTabOrder(last, m_sleepRow->switchButton());
}

int MenuBarPopupView::contentHeight() const
{
    // Applies pending layout changes first, so the size hints reflect the latest list.
    m_body->layout()->activate();
    int body = 0;
    // isVisibleTo also works while the popup itself is hidden, which allows measuring before it
    // opens.
    if (m_list->isVisibleTo(m_body))
        body += m_list->layout()->sizeHint().height();
    if (m_empty->isVisibleTo(m_body)) {
        body += m_empty->layout()->totalHeightForWidth(width) > 0 ? m_empty->layout()->totalHeightForWidth(width)
                                                                   : m_empty->sizeHint().height();
    }
    return m_header->sizeHint().height() + body + separatorTop + 1 + m_sleepRow->sizeHint().height();
}

void MenuBarPopupView::fitHeight(int maxHeight)
{
    // A content height of 307 stays 307 under a limit of 600, but becomes 250 under a limit of
    // 250, and the list scrolls.
    setFixedHeight(std::max(1, std::min(contentHeight(), maxHeight)));
}

void MenuBarPopupView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), UiStyle::windowBackground(palette()));
    p.setPen(UiStyle::primaryAt(0.18, palette()));
    // A one-pixel outline is drawn one pixel past the rectangle's width and height, so the right
    // and bottom edges are pulled in to stay visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void MenuBarPopupView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Hiding leads to hideEvent, which emits closed; Escape needs no signal of its own.
        hide();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MenuBarPopupView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Sent for every way of hiding, including a click outside, which closes a Qt::Popup window.
    Q_EMIT closed();
}
