#include "app/AppIcon.h"

#include <QFile>
#include <QImageReader>
#include <QPixmap>

QList<QImage> applicationIconPictures()
{
#ifdef BRINDLEAF_HAVE_ICON_RESOURCE
    // The pictures are compiled into a static library: name them so the linker keeps them.
    Q_INIT_RESOURCE(brindleaf_icons);
#endif
    QList<QImage> pictures;
    // The larger sizes come from the installed icon theme through the desktop entry; a window
    // icon needs none of them.
    for (int size : {16, 22, 24, 32, 48, 64}) {
        const QString path = QStringLiteral(":/brindleaf/icon-%1.png").arg(size);
        if (!QFile::exists(path))
            continue;
        QImageReader reader(path, "png");
        const QImage picture = reader.read();
        if (!picture.isNull())
            pictures.append(picture);
    }
    return pictures;
}

QIcon applicationIcon(const QList<QImage>& pictures)
{
    QIcon icon;
    for (const QImage& picture : pictures)
        icon.addPixmap(QPixmap::fromImage(picture));
    return icon;
}
