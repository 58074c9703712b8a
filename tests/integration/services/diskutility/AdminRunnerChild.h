#pragma once

// The integration test of the administrator runner starts its own test program again as an
// unprivileged user; these variables tell that copy to play the application instead of
// running tests. The password it is to "type" arrives on standard input, never here.
namespace admin_runner_child {

// Set (to anything) in the child: run the commands and exit.
inline constexpr char kModeVariable[] = "BRINDLEAF_ADMIN_RUNNER_CHILD";
// A JSON array of shell commands, each run with runWithAdminPrivileges in turn.
inline constexpr char kCommandsVariable[] = "BRINDLEAF_ADMIN_RUNNER_COMMANDS";
// Where the privileged command log goes.
inline constexpr char kLogVariable[] = "BRINDLEAF_ADMIN_RUNNER_LOG";

// The child prints one line: the marker, then a JSON object
// {"calls": [{"result": bool, "alerts": n, "sudoRuns": n}, ...]}.
inline constexpr char kReportMarker[] = "admin-runner-report: ";

} // namespace admin_runner_child
