#pragma once

#include "console/model/VolumeDetailModel.h"

#include <QHash>
#include <QWidget>

class CardFrame;
class DriveIconView;
class ElidedLabel;
class QLabel;
class Spinner;
class StatusBadgeView;
class StorageBarView;
class SymbolView;
class TintedButton;

// The hero card of the detail page: icon, name, subtitle, tools menu, status badge, storage
// bar and summary, leftover-file pill and the action row. Every control exists once and is
// shown, hidden and relabelled in place; a click is forwarded with what the model says.
class HeroCardView final : public QWidget {
    Q_OBJECT
public:
    explicit HeroCardView(QWidget* parent = nullptr);

    void setModel(const HeroCardModel& model);
    TintedButton* button(ConsoleActionKind kind) const { return m_buttons.value(kind); }
    TintedButton* toolsButton() const { return m_tools; }
    Spinner* spinner() const { return m_spinner; }

Q_SIGNALS:
    void actionRequested(ConsoleActionKind kind, bool cleanGhostFirst);

private:
    TintedButton* makeButton(ConsoleActionKind kind);
    void applyButton(ConsoleActionKind kind, const DetailButtonModel* model);
    void showToolsMenu();

    HeroCardModel m_model;
    DriveIconView* m_icon;
    ElidedLabel* m_name;
    QLabel* m_demo;
    ElidedLabel* m_subtitle;
    StatusBadgeView* m_badge;
    TintedButton* m_tools;
    StorageBarView* m_bar;
    ElidedLabel* m_summary;
    QLabel* m_speed;
    QWidget* m_pill;
    SymbolView* m_pillSymbol;
    ElidedLabel* m_pillText;
    QHash<ConsoleActionKind, TintedButton*> m_buttons;
    QHash<ConsoleActionKind, DetailButtonModel> m_buttonModels;
    Spinner* m_spinner;
    Spinner* m_spinnerAfterMount;
};
