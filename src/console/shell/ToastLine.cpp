/*
 * Shows a toast model as a painted capsule with a symbol or spinner beside the text. setModel()
 * updates the children, fits the widget to them and tells screen readers; paintEvent() draws
 * shadow, fill and border from the stored model. The parent has to place the widget.
 */
#include "console/shell/ToastLine.h"

#include "ui/ElidedLabel.h"
#include "ui/Spinner.h"
#include "ui/SymbolView.h"
#include "ui/UiStyle.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

ToastLine::ToastLine(QWidget* parent)
    : QWidget(parent)
    , m_symbol(new SymbolView(this))
    , m_spinner(new Spinner(14, this))
    , m_text(new ElidedLabel(this))
{
    m_text->setTextStyle(UiStyle::font(12.5, QFont::DemiBold), UiTint::primary);
    m_spinner->setAccessibleName(QStringLiteral("progress"));
    auto* row = new QHBoxLayout(this);
    // The extra 4 at the sides and bottom is room for the shadow around the capsule.
    row->setContentsMargins(18 + 4, 10, 18 + 4, 10 + 4);
    row->setSpacing(10);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    // Clicks pass through to the console underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void ToastLine::setModel(const ToastModel& model)
{
    // An unchanged model stops here, so a rebuild for another reason does not make screen readers
    // repeat the toast.
    if (model == m_model)
        return;
    m_model = model;
    setVisible(model.isVisible);
    // A hidden toast keeps its old text and symbol until the next visible model.
    if (!model.isVisible)
        return;
    m_symbol->setVisible(!model.showsSpinner);
    m_spinner->setVisible(model.showsSpinner);
    if (!model.showsSpinner)
        m_symbol->setLook({.name = model.symbol, .tint = model.symbolTint, .symbolSize = 15});
    m_text->setTextIfChanged(model.text);
    setAccessibleName(model.text);
    adjustSize();
    update();
    // Screen readers hear the new status line.
    QAccessibleEvent event(m_text, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void ToastLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QRectF capsule = QRectF(rect()).adjusted(4, 1, -4, -5);
    const double radius = capsule.height() / 2;
    // Four growing, ever fainter shapes make a soft shadow: the alphas are 19, 9, 6 and 4 of 255.
    for (int i = 1; i <= 4; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, static_cast<int>(255 * 0.15 / (i * 2))));
        p.drawRoundedRect(capsule.translated(0, 2).adjusted(-i * 0.6, -i * 0.3, i * 0.6, i * 0.8), radius + i, radius + i);
    }
    QPainterPath shape;
    shape.addRoundedRect(capsule, radius, radius);
    p.fillPath(shape, UiStyle::controlBackground(pal));
    p.setPen(QPen(m_model.borderTint == UiTint::primary ? UiStyle::primaryAt(m_model.borderOpacity, pal)
                                                       : UiStyle::color(m_model.borderTint, pal, m_model.borderOpacity),
                  1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}
