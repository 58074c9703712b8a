/*
 * Defines the core logging category; messages below info are off by default.
 */
#include "core/CoreLog.h"

Q_LOGGING_CATEGORY(lcCore, "brindleaf.core", QtInfoMsg)
