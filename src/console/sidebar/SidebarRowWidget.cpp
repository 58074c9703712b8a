#include "console/sidebar/SidebarRowWidget.h"

#include "ui/DriveIconView.h"
#include "ui/SystemSymbol.h"
#include "ui/UiStyle.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr int iconSide = 30;
static_assert(SidebarRowWidget::rowHeight == iconSide + 8 + 8, "the icon with its room above and below");
constexpr int badgeRoom = 20;
// The row's insets, and the room between the icon and the text and between the two lines.
constexpr int insetLeft = 10;
constexpr int insetRight = 10 + badgeRoom;
constexpr int insetTop = 4;
constexpr int iconSpacing = 10;
constexpr int lineSpacing = 2;

// The mount-state dot over the icon's bottom-right corner, ringed in white on a selected row
// and in the window colour otherwise. A child of its own so it stays above the icon.
class StateDot final : public QWidget {
public:
    explicit StateDot(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(10, 10);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void set(UiTint tint, bool selected)
    {
        m_tint = tint;
        m_selected = selected;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_selected ? QColor(Qt::white) : UiStyle::windowBackground(palette()));
        p.drawEllipse(QRectF(0, 0, 10, 10).adjusted(0.25, 0.25, -0.25, -0.25));
        p.setBrush(UiStyle::color(m_tint, palette()));
        p.drawEllipse(QRectF(1.5, 1.5, 7, 7));
    }

private:
    UiTint m_tint = UiTint::gray;
    bool m_selected = false;
};
// The width of an ellipsis in a font. Every row has the same two fonts, and measuring shapes
// the text, so the answer is kept for the last fonts asked.
double ellipsisWidth(const QFont& font)
{
    struct Known {
        QFont font;
        double width = 0;
    };
    static QList<Known> known; // GUI thread only
    for (const Known& k : known)
        if (k.font == font)
            return k.width;
    if (known.size() >= 4)
        known.removeFirst();
    known.append({font, QFontMetricsF(font).horizontalAdvance(QStringLiteral("…"))});
    return known.last().width;
}

} // namespace

SidebarRowWidget::SidebarRowWidget(QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(new DriveIconView(iconSide, this))
    , m_dot(new StateDot(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextFonts();
}

void SidebarRowWidget::setTextFonts()
{
    // As a child widget given the font would have it: what the font leaves open comes from
    // the row's own.
    m_name.set(m_name.text(), UiStyle::font(13, QFont::DemiBold).resolve(font()));
    m_subtitle.set(m_subtitle.text(), UiStyle::font(10.5, QFont::DemiBold).resolve(font()));
    // Room for the icon and a few characters of each line before its ellipsis. Asked of the
    // fonts, not the texts: a row's texts are measured only when it is first drawn, and rows
    // scrolled out of sight are laid out but never drawn.
    const double ellipsis = std::max(ellipsisWidth(m_name.font()), ellipsisWidth(m_subtitle.font()));
    m_minimumWidth = insetLeft + iconSide + iconSpacing + static_cast<int>(std::ceil(ellipsis * 3)) + insetRight;
}

void SidebarRowWidget::changeEvent(QEvent* event)
{
    // The lines' fonts are resolved against the row's own.
    if (event->type() == QEvent::FontChange) {
        setTextFonts();
        update();
    }
    QAbstractButton::changeEvent(event);
}

bool SidebarRowWidget::event(QEvent* event)
{
    // A screen of another resolution gives the same fonts other sizes.
    if (event->type() == QEvent::ScreenChangeInternal) {
        setTextFonts();
        update();
    }
    return QAbstractButton::event(event);
}

SidebarRowWidget::TextBoxes SidebarRowWidget::textBoxes(const QSize& size) const
{
    // The two lines stand in the middle of the row: a third of any spare height above them,
    // a third between them, the rest below, as a box layout of the two places them.
    const int left = insetLeft + iconSide + iconSpacing;
    const int width = std::max(0, size.width() - left - insetRight);
    const int nameHeight = m_name.height();
    const int subtitleHeight = m_subtitle.height();
    const int spare = std::max(0, size.height() - 2 * insetTop - nameHeight - lineSpacing - subtitleHeight);
    const int nameTop = insetTop + spare / 3;
    const int subtitleTop = nameTop + nameHeight + lineSpacing + spare / 3;
    return {QRect(left, nameTop, width, nameHeight), QRect(left, subtitleTop, width, subtitleHeight)};
}

void SidebarRowWidget::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    m_icon->move(insetLeft, (height() - iconSide) / 2);
    // 8-point dot with its ring, at the icon's bottom-right corner, 2 right and 2 down.
    const QRect icon = m_icon->geometry();
    m_dot->move(icon.right() + 1 + 2 - 9, icon.bottom() + 1 + 2 - 9);
    m_dot->raise();
}

void SidebarRowWidget::setModel(const SidebarRowModel& model)
{
    if (model == m_model)
        return;
    m_model = model;
    m_icon->setModel(model.icon);
    m_name.set(model.name, m_name.font());
    m_subtitle.set(model.fileSystemText + QStringLiteral(" · ") + model.freeText, m_subtitle.font());
    static_cast<StateDot*>(m_dot)->set(model.dotTint, model.isSelected);
    setAccessibleName(model.accessibleName);
    setCheckable(true);
    setChecked(model.isSelected);
    update();
}

QSize SidebarRowWidget::sizeHint() const
{
    return {200, rowHeight};
}

QSize SidebarRowWidget::minimumSizeHint() const
{
    return {m_minimumWidth, sizeHint().height()};
}

void SidebarRowWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void SidebarRowWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QRectF box = QRectF(rect()).adjusted(4, 1, -4, -1);
    if (m_model.isSelected) {
        p.setPen(Qt::NoPen);
        p.setBrush(UiStyle::color(UiTint::blue, pal));
        p.drawRoundedRect(box, 6, 6);
    }
    if (hasFocus()) {
        p.setPen(QPen(m_model.isSelected ? QColor(Qt::white) : UiStyle::focusRing(pal), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 5, 5);
    }
    const TextBoxes boxes = textBoxes(size());
    m_name.paint(p, boxes.name, UiStyle::color(m_model.isSelected ? UiTint::white : UiTint::primary, pal));
    m_subtitle.paint(p, boxes.subtitle,
                     m_model.isSelected ? UiStyle::color(UiTint::white, pal, 0.85) : UiStyle::color(UiTint::secondary, pal));
    if (m_model.badgeSymbol) {
        const QRectF badge(width() - 10 - badgeRoom + 4, (height() - 12) / 2.0, 12, 12);
        SystemSymbol::paint(p, *m_model.badgeSymbol, badge, UiStyle::color(m_model.badgeTint, pal));
    }
}
