#include "services/diskutility/NTFSFormatCommand.h"

#include "core/shell/ShellQuote.h"

QString ntfsFormatCommand(const QString& diskutilPath, const QString& mkntfsPath, const QString& name,
                          const QString& device)
{
    const auto q = [](const QString& value) { return shellQuoteSingleLine(value); };
    // mkntfs refuses a device that is still mounted, so a failed unmount stops the chain
    // there instead of letting it write under a live file system.
    return q(diskutilPath) + QStringLiteral(" unmount force ") + q(device) + QStringLiteral(" >/dev/null 2>&1 || true ; ")
           + q(mkntfsPath) + QStringLiteral(" -f -L ") + q(name) + QLatin1Char(' ') + q(device) + QStringLiteral(" && echo ")
           + q(kNTFSFormatDoneLine) + QStringLiteral(" && ") + q(diskutilPath) + QStringLiteral(" mount ") + q(device);
}

QString ntfsFormatLabel(const QString& name)
{
    QString label = name;
    label.remove(QChar(u'\0'));
    label.replace(QLatin1Char('\r'), QLatin1Char(' '));
    label.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return label;
}
