#pragma once

#include "console/model/ShellModel.h"

#include <QWidget>

class ElidedLabel;
class QLabel;

// The detail column's placeholder while the monitor lists no volume: the application icon,
// "Brindleaf", "No External Drives Detected" and the hint.
class EmptyStateView final : public QWidget {
    Q_OBJECT
public:
    explicit EmptyStateView(QWidget* parent = nullptr);
    void setModel(const EmptyStateModel& model);

private:
    QLabel* m_icon;
    ElidedLabel* m_title;
    ElidedLabel* m_subtitle;
    ElidedLabel* m_hint;
};
