#pragma once

#include "platform/LoginItem.h"

#include <QString>

namespace platform {

// An XDG autostart entry in the user's config folder.
class XdgAutostartLoginItem final : public LoginItem {
public:
    XdgAutostartLoginItem(QString desktopFilePath, QString executablePath);

    bool setRegistered(bool registered) override;
    bool isRegistered() const override;

    static QString defaultDesktopFilePath();

private:
    QString m_desktopFilePath;
    QString m_executablePath;
};

} // namespace platform
