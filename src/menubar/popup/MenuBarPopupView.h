#pragma once

#include "menubar/popup/MenuBarPopupViewModel.h"

#include <QHash>
#include <QWidget>

class PopupEmptyState;
class PopupHeader;
class PopupSleepGuardRow;
class QScrollArea;
class QVBoxLayout;

// The menu-bar popup: a frameless window 340 wide with the header, the volume list (or the
// empty state), a separator and the sleep-guard switch. It grows with its rows up to the
// height it is allowed (the free screen height) and scrolls past that. Draws its view model,
// keeping each row's widget while the row stays, and hands every click on as an action.
// Escape closes it.
class MenuBarPopupView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 340;

    explicit MenuBarPopupView(QWidget* parent = nullptr);

    void setViewModel(const popup::ViewModel& vm);
    const popup::ViewModel& viewModel() const { return m_vm; }

    // The height the whole popup wants for its current content.
    int contentHeight() const;
    // Fits the window to its content, never taller than `maxHeight`.
    void fitHeight(int maxHeight);

    PopupHeader* header() const { return m_header; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QWidget* listItemWidget(const QString& key) const { return m_items.value(key); }
    PopupSleepGuardRow* sleepGuardRow() const { return m_sleepRow; }

Q_SIGNALS:
    void actionRequested(const popup::Action& action);
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* itemWidget(const popup::ListItem& item);

    popup::ViewModel m_vm;
    PopupHeader* m_header;
    QScrollArea* m_scroll;
    QWidget* m_body;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
    PopupEmptyState* m_empty;
    PopupSleepGuardRow* m_sleepRow;
    QHash<QString, QWidget*> m_items;
};
