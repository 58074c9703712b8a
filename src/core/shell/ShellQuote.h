#pragma once

#include <QString>

// The one way a value enters a shell text: wrapped in single quotes, each single quote
// written as '\'' so nothing inside can end the quoting.
QString shellQuote(const QString& value);

// For commands that must stay on one line: NULs are dropped and line breaks become blanks
// before quoting.
QString shellQuoteSingleLine(const QString& value);
