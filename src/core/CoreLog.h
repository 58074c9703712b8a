#pragma once

#include <QLoggingCategory>

// The core layer's log: settings, text and concurrency helpers.
Q_DECLARE_LOGGING_CATEGORY(lcCore)
