/*
 * Builds the wording that read/write switches, repairs and remounts show, choosing the English or
 * Chinese literal by the language given at construction. Texts that name a volume are filled in
 * after that choice, so both wordings of a text must carry the same placeholder.
 * ReadWriteOperations makes a new object for each text, so a changed language setting shows from
 * the next text on.
 */
#include "monitor/ReadWriteTexts.h"

#include "core/text/Pick.h"

#include "core/text/L10n.h"

QString ReadWriteTexts::permissionRequiredLabel() const
{
    return pick(m_language, u"Permission Required", u"需要系統權限");
}

QString ReadWriteTexts::permissionRequiredSubtitle() const
{
    return pick(m_language, u"Please enable Full Disk Access first", u"請先開啟「完全取用磁碟」權限後再試");
}

QString ReadWriteTexts::switchedToReadOnlyToast(const QString& name) const
{
    // The replacement does not search the text it has just inserted, so a volume that is itself
    // called "{name}" is shown as such.
    return pick(m_language, u"\"{name}\" switched to Read-Only mode", u"已將「{name}」切換為唯讀保護模式")
        .replace(QStringLiteral("{name}"), name);
}

// Markers are filled from the lowest number up: a wording that lost %1 would show the name in
// place of the error.
QString ReadWriteTexts::readOnlySwitchFailedToast(const QString& name, const QString& error) const
{
    // One pass over both values: a name that happens to read "%2" stays as it is.
    return pick(m_language, u"Could not switch \"%1\" to Read-Only mode: %2", u"無法將「%1」切換為唯讀模式：%2").arg(name, error);
}

QString ReadWriteTexts::readWriteEnabledToast(const QString& name) const
{
    return pick(m_language, u"\"{name}\" mounted in full NTFS Read/Write mode", u"「{name}」已啟用完整 NTFS 讀寫模式")
        .replace(QStringLiteral("{name}"), name);
}

QString ReadWriteTexts::readWriteEnabledCardLabel() const
{
    return pick(m_language, u"NTFS Read/Write Enabled", u"已啟用 NTFS 讀寫");
}

QString ReadWriteTexts::activationIncompleteLabel() const
{
    return pick(m_language, u"Activation Incomplete", u"啟用未完成");
}

QString ReadWriteTexts::repairingToast() const
{
    // This wording lives in L10n, so an edit there changes the toast too.
    return L10n{m_language}.repairingVolume();
}

QString ReadWriteTexts::repairedToast(const QString& name) const
{
    return pick(m_language, u"Repaired Windows lock on \"{name}\" & enabled Read/Write", u"已修復「{name}」Windows 鎖定並開啟讀寫")
        .replace(QStringLiteral("{name}"), name);
}

QString ReadWriteTexts::repairedCardLabel() const
{
    return pick(m_language, u"Repaired & Enabled R/W", u"已修復鎖定並啟用讀寫");
}

QString ReadWriteTexts::repairIncompleteLabel() const
{
    return pick(m_language, u"Repair Incomplete", u"修復未完成");
}

QString ReadWriteTexts::remountedToast(const QString& name) const
{
    return pick(m_language, u"Remounted \"{name}\"", u"已重新掛載「{name}」").replace(QStringLiteral("{name}"), name);
}
