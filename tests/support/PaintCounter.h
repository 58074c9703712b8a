#pragma once

#include <QWidget>

// A widget that counts the pictures drawn of it.
class PaintCounter final : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};
