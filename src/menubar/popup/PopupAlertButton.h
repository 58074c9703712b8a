#pragma once

#include "menubar/popup/MenuBarPopupViewModel.h"

#include <QAbstractButton>

// The card's one alert: repair of a volume Windows flagged (orange, with a chevron) or the
// release of the process that holds the volume (red). A tinted line on a faint fill of its
// colour. Reached by Tab; Space, Enter and Return press it.
class PopupAlertButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit PopupAlertButton(QWidget* parent = nullptr);

    void setAlert(const popup::AlertButton& alert);
    const popup::AlertButton& alert() const { return m_alert; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QFont textFont() const;

    popup::AlertButton m_alert{.action = popup::Quit{}};
};
