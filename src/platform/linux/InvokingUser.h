#pragma once

#include <QString>

namespace platform {

// The person a process acts for. Under sudo that is the user who called sudo (SUDO_USER,
// accepted only when it names a known account); otherwise the process's real user.
struct InvokingUser {
    QString name;   // the account name, or the uid in decimal when it has no account entry
    unsigned uid = 0;
    unsigned gid = 0;
};

InvokingUser invokingUser();

// The process has root's rights (its effective user is root).
bool runsAsRoot();

// Where that user's volumes are mounted: /media/<name>.
QString volumesFolderFor(const InvokingUser& user);

} // namespace platform
