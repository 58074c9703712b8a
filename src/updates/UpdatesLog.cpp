/*
 * Holds the one definition of the category, filterable as brindleaf.updates.
 */
#include "updates/UpdatesLog.h"

Q_LOGGING_CATEGORY(lcUpdates, "brindleaf.updates")
