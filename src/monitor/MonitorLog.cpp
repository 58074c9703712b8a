/*
 * Defines the monitor's two log categories, both silent for debug messages by default.
 */
#include "monitor/MonitorLog.h"

Q_LOGGING_CATEGORY(lcMonitor, "brindleaf.monitor", QtInfoMsg)
Q_LOGGING_CATEGORY(lcScan, "brindleaf.monitor.scan", QtInfoMsg)
