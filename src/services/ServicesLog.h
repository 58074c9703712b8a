#pragma once

#include <QLoggingCategory>

// The drive services' log (NTFS engine, disk utility, sleep guard, ...): each step of a
// mount, a repair or a privileged command, and why it failed. Never a password.
Q_DECLARE_LOGGING_CATEGORY(lcServices)
