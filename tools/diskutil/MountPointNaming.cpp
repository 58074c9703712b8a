/*
 * Makes a usable folder name out of a volume label, then reserves a folder of that name. Creating
 * the folder is left to the claim callback, so the search for a free name does not touch the disk
 * itself.
 */
#include "MountPointNaming.h"

namespace diskutil {

namespace {

// NAME_MAX is 255 bytes; the rest leaves room for a " 99" suffix.
constexpr qsizetype kMaxNameBytes = 240;

QString fitNameLimit(QString name)
{
    // The limit counts UTF-8 bytes while chop removes UTF-16 units, so the size is measured anew
    // each round: 100 characters of three bytes each shrink to 80.
    while (name.toUtf8().size() > kMaxNameBytes) {
        name.chop(1);
        // Never leave half of a surrogate pair behind.
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    return name;
}

} // namespace

QString mountFolderName(const QString& label, const QString& fallback)
{
    QString name;
    name.reserve(label.size());
    for (const QChar c : label)
        name.append(c == QLatin1Char('/') || c.category() == QChar::Other_Control ? QLatin1Char('_') : c);
    name = fitNameLimit(name);
    if (name.trimmed().isEmpty())
        name = fallback;
    // These would name the volumes folder or its parent; they become "_" and "__".
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        name.replace(QLatin1Char('.'), QLatin1Char('_'));
    return name;
}

std::optional<QString> claimMountPoint(const QString& volumesFolder, const QString& name,
                                       const std::function<FolderClaim(const QString& path)>& claim)
{
    const QString base = volumesFolder + QLatin1Char('/') + name;
    // Tries "Photos", then "Photos 1" up to "Photos 999", and gives up after that.
    for (int suffix = 0; suffix < 1000; ++suffix) {
        const QString candidate = suffix == 0 ? base : base + QLatin1Char(' ') + QString::number(suffix);
        switch (claim(candidate)) {
        case FolderClaim::created: return candidate;
        case FolderClaim::exists: continue;
        case FolderClaim::failed: return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace diskutil
