/*
 * Finds the version and build of the running program. If the update host names an application
 * folder, its JSON file is the source, and an unreadable file gives empty entries without falling
 * back; with no folder, the compiled-in version is used if defined.
 */
#include "updates/BundleInfo.h"

#include "platform/UpdateHost.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

std::optional<QString> stringEntry(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

QString bundleInfoPath(const QString& applicationFolder)
{
    return applicationFolder + QStringLiteral("/share/brindleaf/bundle-info.json");
}

BundleInfo BundleInfo::readFromApplicationFolder(const QString& folder)
{
    QFile file(bundleInfoPath(folder));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Input past 64 KiB is cut off; text that does not parse yields an empty object and so no
    // entries.
    const QJsonObject info = QJsonDocument::fromJson(file.read(64 * 1024)).object();
    return {stringEntry(info, "version"), stringEntry(info, "build")};
}

BundleInfo BundleInfo::ofRunningApplication()
{
    const QString folder = platform::UpdateHost::shared()->runningApplicationFolder();
    if (!folder.isEmpty())
        return readFromApplicationFolder(folder);
#ifdef BRINDLEAF_VERSION
    return {QStringLiteral(BRINDLEAF_VERSION), std::nullopt};
#else
    return {};
#endif
}
