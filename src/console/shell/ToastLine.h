#pragma once

#include "console/model/ShellModel.h"

#include <QWidget>

class ElidedLabel;
class Spinner;
class SymbolView;

// The one-line status toast floating over the bottom of the console: a capsule with the
// kind's icon (or a spinner) and the text. Hidden while there is no toast.
class ToastLine final : public QWidget {
    Q_OBJECT
public:
    explicit ToastLine(QWidget* parent = nullptr);
    void setModel(const ToastModel& model);
    const ToastModel& model() const { return m_model; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ToastModel m_model;
    SymbolView* m_symbol;
    Spinner* m_spinner;
    ElidedLabel* m_text;
};
