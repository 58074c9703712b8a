#pragma once

#include "menubar/notch/NotchCardBodies.h"
#include "menubar/notch/NotchHUDViewModel.h"
#include "menubar/notch/NotchPillButton.h"

#include <QPainterPath>
#include <QPointer>
#include <QWidget>

// The card itself: header (application icon, product name, event label, close button), a
// faint divider and the body, on the card's background. It reports the pointer entering and
// leaving it and presses of its close button; its pills send their actions to the sink.
class NotchCardWidget final : public QWidget {
    Q_OBJECT
public:
    NotchCardWidget(bool translucent, QWidget* parent = nullptr);

    // Replaces header and body; the card keeps its width and takes the height they need.
    void setModel(const NotchCardModel& model, double topPadding, const NotchActionSink& sink);
    const std::optional<NotchCardModel>& model() const { return m_model; }
    QPainterPath shape() const;
    NotchCloseButton* closeButton() const { return m_closeButton; }

Q_SIGNALS:
    void hoverChanged(bool hovering);
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QWidget* makeHeader(const NotchCardModel& model, QWidget* parent);

    bool m_translucent;
    std::optional<NotchCardModel> m_model;
    QPointer<QWidget> m_content;
    QPointer<NotchCloseButton> m_closeButton;
};
