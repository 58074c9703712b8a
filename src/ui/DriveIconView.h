#pragma once

#include "ui/DriveWidgetModels.h"

#include <QWidget>

// A volume's icon in a square of `size`: the desktop's full-colour icon for that kind of
// volume while its mount path exists, otherwise its symbol. The existence check runs off the
// GUI thread (MountPathProbe) each time the volume is set, so a dead mount never freezes the
// window; the symbol shows until the answer arrives (and until the theme may be asked,
// see ThemeIcons).
class DriveIconView final : public QWidget {
    Q_OBJECT
public:
    explicit DriveIconView(double size, QWidget* parent = nullptr);
    DriveIconView(const DiskVolume& volume, double size, QWidget* parent = nullptr);

    void setVolume(const DiskVolume& volume);
    void setModel(const DriveIconModel& model);
    const DriveIconModel& model() const { return m_model; }
    // Whether the full-colour icon is drawn now (the path was found and the theme has one).
    bool showsThemeIcon() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onProbed(const QString& path, bool exists);

    DriveIconModel m_model;
    double m_size;
    bool m_pathExists = false;
};
