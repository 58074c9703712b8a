/*
 * Registers the program to start at login by writing a small desktop entry into the user's
 * autostart folder, and unregisters it by deleting that file. The file's existence is the whole
 * state: isRegistered looks for it but reads nothing inside, so an entry written for another
 * executable path counts as well. The factory at the end pairs the default location with the path
 * of the running executable.
 */
#include "platform/linux/XdgAutostartLoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace platform {

namespace {

// Desktop-entry Exec quoting: the path goes in double quotes with the reserved
// characters escaped, and a literal percent sign doubled so it is no field code.
QString quotedExec(const QString& path)
{
    QString escaped;
    for (QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    // Doubled after the loop, which leaves percent signs alone: /opt/a$b/5% comes out as
    // "/opt/a\$b/5%%", quotes included.
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(QString desktopFilePath, QString executablePath)
    : m_desktopFilePath(std::move(desktopFilePath))
    , m_executablePath(std::move(executablePath))
{
}

QString XdgAutostartLoginItem::defaultDesktopFilePath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is treated like an unset one, so the entry never depends on the
    // working directory.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/autostart/brindleaf.desktop");
}

bool XdgAutostartLoginItem::setRegistered(bool registered)
{
    // Removing an entry that does not exist counts as success, so this can be repeated.
    if (!registered)
        return !QFileInfo::exists(m_desktopFilePath) || QFile::remove(m_desktopFilePath);

    if (!QDir().mkpath(QFileInfo(m_desktopFilePath).absolutePath()))
        return false;
    QSaveFile file(m_desktopFilePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Brindleaf\n"
                                         "Exec=%1\n"
                                         "Icon=drive-removable-media\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(quotedExec(m_executablePath));
    // The result needs no check here: QSaveFile remembers a failed write, and commit then returns
    // false and leaves an earlier entry as it was.
    file.write(entry.toUtf8());
    return file.commit();
}

bool XdgAutostartLoginItem::isRegistered() const
{
    return QFileInfo::exists(m_desktopFilePath);
}

template <>
std::shared_ptr<LoginItem> makeSystemImplementation<LoginItem>()
{
    return std::make_shared<XdgAutostartLoginItem>(XdgAutostartLoginItem::defaultDesktopFilePath(),
                                                   QCoreApplication::applicationFilePath());
}

} // namespace platform
