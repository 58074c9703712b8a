/*
 * Only builds the request, running nothing: the shell text stays one argument, and the added
 * newline ends the password line that sudo reads.
 */
#include "platform/PrivilegedShell.h"

namespace platform {

ProcessRequest privilegedShellRequest(const ToolTable& tools, const QString& password, const QString& shellText)
{
    return ProcessRequest{
        .program = tools.sudo,
        .arguments = {QStringLiteral("-S"), QStringLiteral("-p"), QString(), tools.sh, QStringLiteral("-c"), shellText},
        .standardInput = password.toUtf8() + '\n',
        .captureOutput = true,
        .mergeStandardError = true,
    };
}

} // namespace platform
