#pragma once

#include <QLoggingCategory>

// The menu-bar layer's log: the notch panel, the tray and the popup.
Q_DECLARE_LOGGING_CATEGORY(lcMenubar)
