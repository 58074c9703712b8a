#pragma once

#include "menubar/notch/HUDAction.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

class AppSettings;
class NotchCardWidget;
class NotchHUDController;
class QGraphicsOpacityEffect;
class QVariantAnimation;

// The content of the notch panel: the controller's current content drawn as one card at the
// top centre of the panel, with its shadow where the desktop blends windows; the rest of the
// panel stays transparent. It keeps no state of its own: it redraws whenever the controller's
// content or the language changes, and its card's opacity follows `isPresented` in the
// controller's timing (a 0.22 s ease-out in, a 0.28 s settle out).
class NotchHUDRootView final : public QWidget {
    Q_OBJECT
public:
    NotchHUDRootView(NotchHUDController& controller, AppSettings& settings,
                     std::function<void(const HUDAction&)> onAction, bool translucent, QWidget* parent = nullptr);

    NotchCardWidget* card() const { return m_card; }
    // The card's outline in this view's coordinates; empty while there is no card.
    QPainterPath cardShape() const;
    double cardOpacity() const { return m_cardOpacity; }
    // Jumps to the end of a running fade (for pictures of the panel).
    void finishFade();

Q_SIGNALS:
    void cardShapeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void followSettings(AppSettings& settings);
    void presentationChanged();
    void setCardOpacity(double opacity);

    QPointer<NotchHUDController> m_controller;
    // The shared settings object it last drew with; followed when tests replace it.
    QPointer<AppSettings> m_settings;
    std::function<void(const HUDAction&)> m_onAction;
    bool m_translucent;
    NotchCardWidget* m_card;
    QGraphicsOpacityEffect* m_opacity;
    QVariantAnimation* m_fade;
    double m_cardOpacity = 0;
    QImage m_shadow;
    int m_shadowMargin = 0;
};
