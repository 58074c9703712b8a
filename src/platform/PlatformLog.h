#pragma once

#include <QLoggingCategory>

// The platform layer's log: child processes, mount tables, device events.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
