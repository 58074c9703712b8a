/*
 * Debug messages stay off by default; info and above are enabled.
 */
#include "menubar/MenubarLog.h"

Q_LOGGING_CATEGORY(lcMenubar, "brindleaf.menubar", QtInfoMsg)
