#include "console/sidebar/SidebarView.h"

#include "console/sidebar/SidebarRowWidget.h"
#include "ui/DividerLine.h"
#include "ui/FirstPicture.h"
#include "ui/ElidedLabel.h"
#include "ui/TintedButton.h"
#include "ui/UiStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <limits>

SidebarView::SidebarView(QWidget* parent)
    : QWidget(parent)
    , m_scroll(new QScrollArea(this))
    , m_list(new QWidget)
    , m_listLayout(new QVBoxLayout(m_list))
    , m_placeholder(new ElidedLabel(m_list))
    , m_rest(new QWidget(m_list))
    , m_ejectBar(new QWidget(this))
    , m_ejectAll(new TintedButton(m_ejectBar))
{
    m_listLayout->setContentsMargins(6, 8, 6, 8);
    m_listLayout->setSpacing(0);
    m_listLayout->addStretch(1);
    m_placeholder->setTextStyle(UiStyle::font(12), UiTint::secondary);
    m_placeholder->setContentsMargins(12, 6, 12, 6);
    m_placeholder->hide();
    m_rest->hide();
    m_scroll->setWidget(m_list);
    m_scroll->setWidgetResizable(true);
    // Shown once the first rows are in it: rows put into a list on screen are shown one by
    // one, and each showing lays the list out again.
    m_list->hide();
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);

    QFrame* divider = dividerLine(Qt::Horizontal, 60, m_ejectBar);
    auto* barLayout = new QVBoxLayout(m_ejectBar);
    barLayout->setContentsMargins(0, 0, 0, 10);
    barLayout->setSpacing(10);
    barLayout->addWidget(divider);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_ejectAll);
    buttonRow->addStretch(1);
    barLayout->addLayout(buttonRow);
    m_ejectAll->setLook({.style = ButtonLook::Style::borderless, .tint = UiTint::blue, .fontSize = 12, .weight = QFont::DemiBold,
                         .insetH = 4, .insetV = 2});
    connect(m_ejectAll, &QAbstractButton::clicked, this, &SidebarView::ejectAllRequested);
    m_ejectBar->hide();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_scroll, 1);
    column->addWidget(m_ejectBar);
}

ElidedLabel* SidebarView::header(int index)
{
    // Titles are made on demand and kept for reuse. A new one is not in the layout until
    // setModel() inserts it.
    while (m_headers.size() <= index) {
        auto* label = new ElidedLabel(m_list);
        label->setTextStyle(UiStyle::font(11, QFont::DemiBold), UiTint::secondary);
        label->setContentsMargins(12, 10, 12, 4);
        m_headers.append(label);
    }
    return m_headers[index];
}

void SidebarView::setModel(const SidebarModel& model)
{
    if (model == m_model && !m_rows.isEmpty() && !m_restLeft)
        return;
    m_model = model;
    // A list filled for the first time while on screen (the console window's first picture
    // waits for it) builds the rows it shows; those below come once that picture is drawn.
    const bool firstFillOnScreen = m_list->isHidden() && isVisible();
    const bool left = build(firstFillOnScreen ? m_scroll->viewport()->height() : std::numeric_limits<int>::max());
    if (left && !m_restLeft)
        FirstPicture::whenDrawn(this, [this] {
            if (m_restLeft)
                build(std::numeric_limits<int>::max());
        });
    m_restLeft = left;
}

bool SidebarView::build(int room)
{
    const SidebarModel& model = m_model;
    // The wanted order of widgets; existing ones are moved, not rebuilt.
    QList<QWidget*> order;
    QSet<QString> listed;
    int restHeight = 0;
    const auto fits = [&](int height) {
        if (restHeight > 0 || room <= 0) {
            restHeight += height;
            return false;
        }
        room -= height;
        return true;
    };
    for (int s = 0; s < model.sections.size(); ++s) {
        const SidebarSectionModel& section = model.sections[s];
        if (fits(header(0)->sizeHint().height())) {
            ElidedLabel* title = header(s);
            title->setTextIfChanged(section.title);
            order.append(title);
        }
        if (section.placeholder && fits(m_placeholder->sizeHint().height())) {
            m_placeholder->setTextIfChanged(*section.placeholder);
            order.append(m_placeholder);
        }
        for (const SidebarRowModel& rowModel : section.rows) {
            SidebarRowWidget* row = m_rows.value(rowModel.volumeID);
            if (!row && !fits(SidebarRowWidget::rowHeight))
                continue;
            if (!row) {
                row = new SidebarRowWidget(m_list);
                const QString id = rowModel.volumeID;
                connect(row, &QAbstractButton::clicked, this, [this, id] { Q_EMIT selectRequested(id); });
                m_rows.insert(id, row);
            }
            row->setModel(rowModel);
            listed.insert(rowModel.volumeID);
            order.append(row);
        }
    }
    m_rest->setFixedHeight(restHeight);
    if (restHeight > 0)
        order.append(m_rest);
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (!listed.contains(it.key())) {
            it.value()->deleteLater();
            it.value()->hide();
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    for (ElidedLabel* title : std::as_const(m_headers))
        if (!order.contains(title))
            title->hide();
    for (QWidget* other : {static_cast<QWidget*>(m_placeholder), m_rest})
        if (!order.contains(other))
            other->hide();

    // Rows put into a list on screen are shown one by one, and each showing lays the list
    // out: it is laid out once, when all are in.
    const bool onScreen = m_list->isVisible();
    m_listLayout->setEnabled(!onScreen);
    // Re-insert only where the order differs, so unchanged rows keep their place and focus.
    for (int i = 0; i < order.size(); ++i) {
        QWidget* widget = order[i];
        if (m_listLayout->indexOf(widget) != i) {
            m_listLayout->removeWidget(widget);
            m_listLayout->insertWidget(i, widget);
        }
        // Only where it is needed: showing a widget lays it out at once, and a new row of a
        // list not on screen yet shows with the list anyway (with its final width).
        if (widget->isHidden())
            widget->show();
    }
    // Tab walks the rows in the order they are shown.
    QWidget* previous = nullptr;
    for (QWidget* widget : order) {
        if (widget->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            setTabOrder(previous, widget);
        previous = widget;
    }
    if (previous)
        setTabOrder(previous, m_ejectAll);
    if (onScreen) {
        m_listLayout->setEnabled(true);
        m_listLayout->activate();
    }

    m_ejectAll->setContent(model.ejectAllTitle, model.ejectAllSymbol, m_ejectAll->look());
    m_ejectBar->setVisible(model.showsEjectAllBar);
    if (m_list->isHidden())
        m_list->show();
    return restHeight > 0;
}
