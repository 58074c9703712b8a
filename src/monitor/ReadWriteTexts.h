#pragma once

#include "core/text/AppLanguage.h"

#include <QString>

// Every text the read/write mounting operations show, in the two languages of the
// application. {name} is the volume's name, {error} the driver's description of a failure.
class ReadWriteTexts {
public:
    explicit ReadWriteTexts(AppLanguage language) : m_language(language) {}

    QString permissionRequiredLabel() const;
    QString permissionRequiredSubtitle() const;
    QString switchedToReadOnlyToast(const QString& name) const;
    QString readOnlySwitchFailedToast(const QString& name, const QString& error) const;
    QString readWriteEnabledToast(const QString& name) const;
    QString readWriteEnabledCardLabel() const;
    QString activationIncompleteLabel() const;
    QString repairingToast() const;
    QString repairedToast(const QString& name) const;
    QString repairedCardLabel() const;
    QString repairIncompleteLabel() const;
    QString remountedToast(const QString& name) const;

private:
    AppLanguage m_language;
};
