#include "app/AppIcon.h"

#include <QFile>

QIcon applicationIcon()
{
#ifdef BRINDLEAF_HAVE_ICON_RESOURCE
    // The pictures are compiled into a static library: name them so the linker keeps them.
    Q_INIT_RESOURCE(brindleaf_icons);
#endif
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString path = QStringLiteral(":/brindleaf/icon-%1.png").arg(size);
        if (QFile::exists(path))
            icon.addFile(path, QSize(size, size));
    }
    return QIcon::fromTheme(QStringLiteral("brindleaf"), icon);
}
