#pragma once

#include <QLoggingCategory>

// Each step of a check, a download, an install hand-over and an issue report.
Q_DECLARE_LOGGING_CATEGORY(lcUpdates)
