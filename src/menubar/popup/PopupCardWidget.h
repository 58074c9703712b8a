#pragma once

#include "menubar/popup/MenuBarPopupViewModel.h"

#include <QList>
#include <QWidget>

class DriveIconView;
class ElidedLabel;
class PopupAlertButton;
class PopupSizeLine;
class PopupStatusLine;
class PopupTileButton;
class QHBoxLayout;
class StorageBarView;

// The expanded volume of the popup: icon, name and state; the capacity bar with used, total,
// measured speed and free space; the alert; the action tiles. Updated in place.
class PopupCardWidget final : public QWidget {
    Q_OBJECT
public:
    explicit PopupCardWidget(QWidget* parent = nullptr);

    void setCard(const popup::Card& card);
    const popup::Card& card() const { return m_card; }

    PopupAlertButton* alertButton() const { return m_alert; }
    const QList<PopupTileButton*>& tiles() const { return m_tiles; }

Q_SIGNALS:
    void actionRequested(const popup::Action& action);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    popup::Card m_card;
    DriveIconView* m_icon;
    ElidedLabel* m_name;
    PopupStatusLine* m_status;
    StorageBarView* m_bar;
    PopupSizeLine* m_sizeLine;
    PopupAlertButton* m_alert;
    QHBoxLayout* m_tileRow;
    QList<PopupTileButton*> m_tiles;
};
