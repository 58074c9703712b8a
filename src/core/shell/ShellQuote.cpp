/*
 * Turns text into one single-quoted shell word; the single-line variant cleans its input first and
 * then uses the same quoting.
 */
#include "core/shell/ShellQuote.h"

QString shellQuote(const QString& value)
{
    QString quoted = value;
    // The input it's ends up as 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString shellQuoteSingleLine(const QString& value)
{
    QString line = value;
    line.remove(QChar(0));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return shellQuote(line);
}
