#pragma once

#include "menubar/popup/MenuBarPopupViewModel.h"

#include <QWidget>

class ElidedLabel;
class QMenu;
class QToolButton;
class SwitchButton;
class SymbolView;

// The fixed parts of the popup around its list: the header with the gear menu, the empty
// state, the network caption and the sleep-guard row. Each draws its part of the view model
// and is updated in place.

class PopupHeader final : public QWidget {
    Q_OBJECT
public:
    explicit PopupHeader(QWidget* parent = nullptr);
    void setViewModel(const popup::ViewModel& vm);
    QToolButton* gearButton() const { return m_gear; }
    QMenu* gearMenu() const { return m_menu; }

Q_SIGNALS:
    void actionRequested(const popup::Action& action);

private:
    ElidedLabel* m_title;
    QToolButton* m_gear;
    QMenu* m_menu;
};

class PopupEmptyState final : public QWidget {
    Q_OBJECT
public:
    explicit PopupEmptyState(QWidget* parent = nullptr);
    void setEmptyState(const popup::EmptyState& state);

private:
    SymbolView* m_symbol;
    ElidedLabel* m_title;
    ElidedLabel* m_hint;
};

class PopupCaption final : public QWidget {
    Q_OBJECT
public:
    explicit PopupCaption(QWidget* parent = nullptr);
    void setCaption(const popup::Caption& caption);

private:
    SymbolView* m_symbol;
    ElidedLabel* m_text;
};

class PopupSleepGuardRow final : public QWidget {
    Q_OBJECT
public:
    explicit PopupSleepGuardRow(QWidget* parent = nullptr);
    void setRow(const popup::SleepGuardRow& row);
    SwitchButton* switchButton() const { return m_switch; }

Q_SIGNALS:
    void actionRequested(const popup::Action& action);

private:
    popup::SleepGuardRow m_row{.toggle = popup::SetSleepGuard{}};
    SymbolView* m_symbol;
    ElidedLabel* m_label;
    SwitchButton* m_switch;
};
