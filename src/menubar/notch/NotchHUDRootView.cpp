/*
 * Keeps one card in step with the controller: a content or language change runs a full rebuild, a
 * presentation change just fades what is already there. A rebuild turns the content into a card
 * model, centres the card, renders its shadow when the view is translucent, and emits
 * cardShapeChanged so that the owner can fit its window to the new outline. The card is a child
 * widget while this view paints the shadow, so m_cardOpacity is the one value that keeps both
 * fading together.
 */
#include "menubar/notch/NotchHUDRootView.h"

#include "core/settings/AppSettings.h"
#include "menubar/notch/NotchCardWidget.h"
#include "menubar/notch/NotchHUDController.h"
#include "menubar/notch/NotchHUDViewModel.h"
#include "menubar/notch/NotchShadow.h"
#include "menubar/notch/NotchStyle.h"
#include "platform/PanelSurface.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVariantAnimation>

namespace {

constexpr double shadowRadius = 18;
constexpr double shadowOffsetY = 10;
constexpr double shadowOpacity = 0.22;

} // namespace

NotchHUDRootView::NotchHUDRootView(NotchHUDController& controller, AppSettings& settings,
                                   std::function<void(const HUDAction&)> onAction, bool translucent, QWidget* parent)
    : QWidget(parent)
    , m_controller(&controller)
    , m_onAction(std::move(onAction))
    , m_translucent(translucent)
    , m_card(new NotchCardWidget(translucent, this))
    , m_opacity(new QGraphicsOpacityEffect(this))
    , m_fade(new QVariantAnimation(this))
{
    m_card->hide();
    m_opacity->setOpacity(0);
    m_card->setGraphicsEffect(m_opacity);

    // The controller may be destroyed before this view; the guarded pointer is then null and card
    // events are dropped.
    connect(m_card, &NotchCardWidget::hoverChanged, this, [this](bool hovering) {
        if (m_controller)
            m_controller->setHovering(hovering);
    });
    connect(m_card, &NotchCardWidget::closeRequested, this, [this] {
        if (m_controller)
            m_controller->dismiss();
    });
    connect(m_fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setCardOpacity(value.toDouble()); });

    connect(&controller, &NotchHUDController::contentChanged, this, &NotchHUDRootView::rebuild);
    connect(&controller, &NotchHUDController::isPresentedChanged, this, &NotchHUDRootView::presentationChanged);
    followSettings(settings);
    // The signals report later changes, so content and presentation that already exist are taken
    // over by hand, without a fade.
    rebuild();
    setCardOpacity(controller.isPresented() ? 1 : 0);
}

void NotchHUDRootView::followSettings(AppSettings& settings)
{
    // Every rebuild with content comes through here; without this return each would add another
    // connection, and one language change would rebuild several times.
    if (m_settings == &settings)
        return;
    if (m_settings)
        disconnect(m_settings, nullptr, this, nullptr);
    m_settings = &settings;
    connect(&settings, &AppSettings::languageChanged, this, &NotchHUDRootView::rebuild);
}

void NotchHUDRootView::rebuild()
{
    if (!m_controller || !m_controller->content()) {
        m_card->hide();
        m_shadow = {};
        Q_EMIT cardShapeChanged();
        update();
        return;
    }
    // Room for a display notch, asked of the screen each time the card is built.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const std::optional<double> inset =
        screen ? std::optional<double>(platform::PanelSurface::shared()->topSafeAreaInset(screen)) : std::nullopt;

    // Must come before the model is built, which reads the language from m_settings.
    followSettings(AppSettings::shared());
    m_card->setModel(notchCardModel(*m_controller->content(), m_settings->language()), notchTopPadding(inset),
                     m_onAction);
    // Centred with the width the card has after setModel: 300 wide in a 420 wide view gives x =
    // 60.
    m_card->move((width() - m_card->width()) / 2, 0);
    m_card->show();
    if (m_translucent) {
        QPainterPath shape = NotchStyle::cardShape(QRectF(QPointF(0, 0), QSizeF(m_card->size())));
        m_shadow = NotchShadow::render(shape, shadowRadius, devicePixelRatioF(), &m_shadowMargin);
    }
    Q_EMIT cardShapeChanged();
    update();
}

QPainterPath NotchHUDRootView::cardShape() const
{
    // isVisibleTo ignores whether the window itself is shown, so the outline can be had while the
    // panel is still hidden.
    if (!m_card->isVisibleTo(this))
        return {};
    return NotchStyle::cardShape(QRectF(m_card->geometry()));
}

void NotchHUDRootView::presentationChanged()
{
    const bool presented = m_controller && m_controller->isPresented();
    m_fade->stop();
    // Starting from the current opacity lets a fade reversed halfway, say at 0.4, continue without
    // a jump.
    m_fade->setStartValue(m_cardOpacity);
    m_fade->setEndValue(presented ? 1.0 : 0.0);
    if (presented) {
        m_fade->setDuration(220);
        m_fade->setEasingCurve(QEasingCurve::OutCubic);
    } else {
        // A well-damped spring: it settles without overshooting.
        m_fade->setDuration(280);
        m_fade->setEasingCurve(QEasingCurve::OutQuad);
    }
    m_fade->start();
}

void NotchHUDRootView::finishFade()
{
    if (m_fade->state() == QAbstractAnimation::Running) {
        m_fade->stop();
        // Stopping leaves the opacity wherever the fade was, so the end value is set here.
        setCardOpacity(m_fade->endValue().toDouble());
    }
}

void NotchHUDRootView::setCardOpacity(double opacity)
{
    m_cardOpacity = opacity;
    m_opacity->setOpacity(opacity);
    // Fully shown, the card is drawn directly rather than through the effect's buffer.
    m_opacity->setEnabled(opacity < 1.0);
    update();
}

void NotchHUDRootView::paintEvent(QPaintEvent*)
{
    if (!m_translucent || m_shadow.isNull() || !m_card->isVisible() || m_cardOpacity <= 0)
        return;
    QPainter painter(this);
    painter.setOpacity(shadowOpacity * m_cardOpacity);
    // With a card at (60, 0) and a margin of 27, the image starts at (33, -17): out by the margin,
    // then down by 10.
    painter.drawImage(QPointF(m_card->x() - m_shadowMargin, m_card->y() - m_shadowMargin + shadowOffsetY), m_shadow);
}

void NotchHUDRootView::resizeEvent(QResizeEvent*)
{
    m_card->move((width() - m_card->width()) / 2, 0);
    Q_EMIT cardShapeChanged();
}
