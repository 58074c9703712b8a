/*
 * Draws a row of buttons whose checked state follows m_current alone. A click travels from the
 * segment through the button group to indexRequested, and the owner answers with
 * setCurrentIndex(), which updates the checks. Group ids equal positions in the row, and both the
 * signal and the arrow keys depend on that.
 */
#include "ui/SegmentedPicker.h"

#include "ui/UiStyle.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

class Segment final : public QAbstractButton {
public:
    explicit Segment(QWidget* parent)
        : QAbstractButton(parent)
    {
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(UiStyle::font(12, QFont::Medium));
        return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 24)),
                static_cast<int>(std::ceil(metrics.height() + 8))};
    }

protected:
    void nextCheckState() override {} // the picker's model decides

    void keyPressEvent(QKeyEvent* event) override
    {
        // click() sends Enter down the same path as a mouse click, so it too only asks for the
        // index.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        // Tab enters the picker at its chosen segment; the arrow keys move between segments.
        const bool back = event->key() == Qt::Key_Left || event->key() == Qt::Key_Up;
        const bool forward = event->key() == Qt::Key_Right || event->key() == Qt::Key_Down;
        // Arrows move the focus, not the choice. Left on segment 0 looks up id -1, finds no button
        // and leaves the focus where it is; the key is consumed all the same.
        if ((back || forward) && group()) {
            if (QAbstractButton* next = group()->button(group()->id(this) + (forward ? 1 : -1)))
                next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPalette& pal = palette();
        // The focus pen is 2 wide and reaches 1 beyond the box, so an inset of 1.5 keeps the
        // stroke inside the widget.
        const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        if (isChecked()) {
            p.setPen(QPen(UiStyle::primaryAt(0.12, pal), 1));
            p.setBrush(UiStyle::isDark(pal) ? QColor(0x5A, 0x5A, 0x5E) : QColor(Qt::white));
            p.drawRoundedRect(box, 5, 5);
        }
        if (hasFocus()) {
            p.setPen(QPen(UiStyle::focusRing(pal), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box, 5, 5);
        }
        p.setFont(UiStyle::font(12, isChecked() ? QFont::DemiBold : QFont::Medium));
        p.setPen(UiStyle::color(UiTint::primary, pal));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

SegmentedPicker::SegmentedPicker(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(2);
    // An exclusive group refuses to uncheck its checked button, so setCurrentIndex(-1) could not
    // clear the row. Exclusivity comes from m_current instead.
    m_group.setExclusive(false);
    connect(&m_group, &QButtonGroup::idClicked, this, [this](int id) {
        if (id != m_current)
            Q_EMIT indexRequested(id);
    });
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SegmentedPicker::setItems(const QStringList& items)
{
    if (items == m_items)
        return;
    // With an equal count the buttons are reused, so a change of texts, such as another language,
    // keeps the keyboard focus.
    if (items.size() != m_items.size()) {
        for (QAbstractButton* button : m_group.buttons()) {
            m_group.removeButton(button);
            delete button;
        }
        for (int i = 0; i < items.size(); ++i) {
            auto* segment = new Segment(this);
            m_group.addButton(segment, i);
            m_layout->addWidget(segment);
        }
    }
    m_items = items;
    for (int i = 0; i < items.size(); ++i) {
        QAbstractButton* button = m_group.button(i);
        button->setText(items[i]);
        // The index may be set before the items exist: after setCurrentIndex(1), the second
        // segment is checked as soon as it is created.
        button->setChecked(i == m_current);
        button->updateGeometry();
    }
}

void SegmentedPicker::setCurrentIndex(int index)
{
    // The range is not checked: an index without a segment, such as -1, is stored and leaves every
    // segment unchecked. No signal is sent, so answering indexRequested with this call cannot
    // loop.
    m_current = index;
    for (QAbstractButton* button : m_group.buttons())
        button->setChecked(m_group.id(button) == index);
}

QAbstractButton* SegmentedPicker::segment(int index) const
{
    return m_group.button(index);
}

void SegmentedPicker::paintEvent(QPaintEvent*)
{
    // Only the track behind the segments is painted here; the child buttons draw themselves on top
    // of it.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(UiStyle::primaryAt(UiStyle::isDark(palette()) ? 0.12 : 0.07, palette()));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
}
