#pragma once

#include "platform/ProcessRunner.h"
#include "platform/ToolTable.h"

#include <QString>

namespace platform {

// The one way a root shell text runs on this platform: sudo reads the password from standard
// input ("-S") and prints no prompt text ("-p ''"), so the output holds only what the command
// and sudo's own complaints printed; the shell of the tool table runs the text ("-c"). The
// password travels on standard input and nowhere else; output and errors are captured
// together for the log of the last privileged command.
ProcessRequest privilegedShellRequest(const ToolTable& tools, const QString& password, const QString& shellText);

} // namespace platform
