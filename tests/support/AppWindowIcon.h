#pragma once

#include "app/AppIcon.h"

#include <QApplication>
#include <QIcon>

// The application's own window icon, set as the program sets it at start, for as long as this
// lives: views that draw the icon (the notch panel, the sheets, the popup) are then pictured as
// a person sees them, whatever test ran before in the same process.
class AppWindowIcon {
public:
    AppWindowIcon()
        : m_saved(QApplication::windowIcon())
    {
        QApplication::setWindowIcon(applicationIcon());
    }
    ~AppWindowIcon() { QApplication::setWindowIcon(m_saved); }
    AppWindowIcon(const AppWindowIcon&) = delete;
    AppWindowIcon& operator=(const AppWindowIcon&) = delete;

private:
    QIcon m_saved;
};
