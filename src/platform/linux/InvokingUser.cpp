/*
 * Asks the account database whom the process acts for: first the name in SUDO_USER when the
 * effective user is root, then the real uid. Both lookups go through findAccount, and a uid
 * without an entry still yields a usable answer made of bare numbers.
 */
#include "platform/linux/InvokingUser.h"

#include <QByteArray>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace platform {

namespace {

bool lookUp(const passwd* entry, InvokingUser* user)
{
    if (!entry || !entry->pw_name || !*entry->pw_name)
        return false;
    *user = {.name = QString::fromUtf8(entry->pw_name), .uid = entry->pw_uid, .gid = entry->pw_gid};
    return true;
}

template <typename Key, typename Lookup>
bool findAccount(Key key, Lookup lookup, InvokingUser* user)
{
    // The call returns 0 with found still null when no account matches, so lookUp tests the
    // pointer too. The strings of entry lie in buffer and must be copied before this returns.
    passwd entry {};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    return lookup(key, &entry, buffer.data(), buffer.size(), &found) == 0 && lookUp(found, user);
}

} // namespace

InvokingUser invokingUser()
{
    InvokingUser user;
    if (geteuid() == 0) {
        const QByteArray sudoUser = qgetenv("SUDO_USER");
        if (!sudoUser.isEmpty() && findAccount(sudoUser.constData(), getpwnam_r, &user))
            return user;
    }
    if (findAccount(getuid(), getpwuid_r, &user))
        return user;
    return {.name = QString::number(getuid()), .uid = getuid(), .gid = getgid()};
}

bool runsAsRoot()
{
    return geteuid() == 0;
}

QString volumesFolderFor(const InvokingUser& user)
{
    return QStringLiteral("/media/") + user.name;
}

} // namespace platform
