#include "monitor/MonitorLog.h"

Q_LOGGING_CATEGORY(lcMonitor, "brindleaf.monitor", QtInfoMsg)
