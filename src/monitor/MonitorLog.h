#pragma once

#include <QLoggingCategory>

// The disk monitor's log: each step of an eject, a read/write mount, a repair and the
// stale-mount clean-up, so a failure says where it failed. Never a password.
Q_DECLARE_LOGGING_CATEGORY(lcMonitor)

// The scan's own lines, debug only: every scan writes two.
Q_DECLARE_LOGGING_CATEGORY(lcScan)
