#pragma once

#include "platform/PanelSurface.h"

#include <QList>
#include <QWidget>

namespace platform {

// A desktop with or without a compositor, answering with fixed values and remembering the
// input regions it was given.
class RecordingPanelSurface final : public PanelSurface {
public:
    explicit RecordingPanelSurface(bool translucency = true, double inset = 0)
        : translucent(translucency), topInset(inset)
    {
    }

    Qt::WindowFlags panelWindowFlags() const override
    {
        return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
    }
    bool supportsTranslucency() const override { return translucent; }
    void setInputRegion(QWidget&, const QRegion& region) override { inputRegions.append(region); }
    double topSafeAreaInset(const QScreen*) const override { return topInset; }

    bool translucent;
    double topInset;
    QList<QRegion> inputRegions;
};

} // namespace platform
