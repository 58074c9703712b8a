#pragma once

#include "core/text/AppLanguage.h"

#include <QString>

// Byte counts as a file manager shows file sizes: powers of 1000, the unit chosen by
// size, "Zero KB" for nothing, whole kilobytes, one decimal for megabytes and two for
// larger units, trailing zeros dropped.
QString formatFileByteCount(qint64 bytes, AppLanguage language);
