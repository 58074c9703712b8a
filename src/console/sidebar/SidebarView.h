#pragma once

#include "console/model/SidebarModel.h"

#include <QHash>
#include <QWidget>

class ElidedLabel;
class QScrollArea;
class QVBoxLayout;
class SidebarRowWidget;
class TintedButton;

// The sidebar column: the sections of volume rows and the eject-all bar. Draws its model
// in place: rows are kept by volume id, so a rebuild keeps the focused row and its focus.
class SidebarView final : public QWidget {
    Q_OBJECT
public:
    explicit SidebarView(QWidget* parent = nullptr);

    void setModel(const SidebarModel& model);
    const SidebarModel& model() const { return m_model; }

    SidebarRowWidget* row(const QString& volumeID) const { return m_rows.value(volumeID); }
    TintedButton* ejectAllButton() const { return m_ejectAll; }

Q_SIGNALS:
    void selectRequested(const QString& volumeID);
    void ejectAllRequested();

private:
    ElidedLabel* header(int index);
    // Puts the model's widgets in order, building at most what fits in the given height; what
    // is left stands as one blank of its height. Returns whether something was left.
    bool build(int room);

    SidebarModel m_model;
    bool m_restLeft = false;
    QScrollArea* m_scroll;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
    QList<ElidedLabel*> m_headers;
    ElidedLabel* m_placeholder;
    QWidget* m_rest; // stands for the rows not built yet
    QHash<QString, SidebarRowWidget*> m_rows;
    QWidget* m_ejectBar;
    TintedButton* m_ejectAll;
};
