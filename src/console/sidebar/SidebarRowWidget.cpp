#include "console/sidebar/SidebarRowWidget.h"

#include "ui/DriveIconView.h"
#include "ui/ElidedLabel.h"
#include "ui/SystemSymbol.h"
#include "ui/UiStyle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int iconSide = 30;
constexpr int badgeRoom = 20;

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
} // namespace

SidebarRowWidget::SidebarRowWidget(QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(new DriveIconView(iconSide, this))
    , m_name(new ElidedLabel(this))
    , m_subtitle(new ElidedLabel(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_name->setTextStyle(UiStyle::font(13, QFont::DemiBold), UiTint::primary);
    m_subtitle->setTextStyle(UiStyle::font(10.5, QFont::DemiBold), UiTint::secondary);
    // The labels are part of the row's one accessible name.
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->setContentsMargins(0, 0, 0, 0);
    text->addWidget(m_name);
    text->addWidget(m_subtitle);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 10 + badgeRoom, 4);
    row->setSpacing(10);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addLayout(text, 1);
    m_dot = new StateDot(this);
}

void SidebarRowWidget::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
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
    m_name->setTextIfChanged(model.name);
    m_name->setTint(model.isSelected ? UiTint::white : UiTint::primary);
    m_subtitle->setTextIfChanged(model.fileSystemText + QStringLiteral(" · ") + model.freeText);
    static_cast<StateDot*>(m_dot)->set(model.dotTint, model.isSelected);
    m_subtitle->setTint(model.isSelected ? UiTint::white : UiTint::secondary, model.isSelected ? 0.85 : 1.0);
    setText(model.name);
    setAccessibleName(model.accessibleName);
    setCheckable(true);
    setChecked(model.isSelected);
    update();
}

QSize SidebarRowWidget::sizeHint() const
{
    return {200, iconSide + 8 + 8};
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
    if (m_model.badgeSymbol) {
        const QRectF badge(width() - 10 - badgeRoom + 4, (height() - 12) / 2.0, 12, 12);
        SystemSymbol::paint(p, *m_model.badgeSymbol, badge, UiStyle::color(m_model.badgeTint, pal));
    }
}
