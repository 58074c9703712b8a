#include "MountPointNaming.h"

namespace diskutil {

namespace {

// NAME_MAX is 255 bytes; the rest leaves room for a " 99" suffix.
constexpr qsizetype kMaxNameBytes = 240;

QString fitNameLimit(QString name)
{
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
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        name.replace(QLatin1Char('.'), QLatin1Char('_'));
    return name;
}

QString chooseMountPoint(const QString& volumesFolder, const QString& name,
                         const std::function<bool(const QString& path)>& isTaken)
{
    const QString base = volumesFolder + QLatin1Char('/') + name;
    QString candidate = base;
    for (int suffix = 1; isTaken(candidate); ++suffix)
        candidate = base + QLatin1Char(' ') + QString::number(suffix);
    return candidate;
}

} // namespace diskutil
