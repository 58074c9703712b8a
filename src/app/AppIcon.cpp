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
        // Qt's own PNG reader, straight away: left to detect the format, the reader first
        // loads every image-format plug-in installed to ask whether it reads "png".
        reader.setAutoDetectImageFormat(false);
        const QImage picture = reader.read();
        if (!picture.isNull())
            pictures.append(picture);
    }
    return pictures;
}

void loadImageFormatPlugins()
{
    QImageReader reader(QStringLiteral(":/brindleaf/icon-16.png"));
    reader.format();
}

QIcon applicationIcon(const QList<QImage>& pictures)
{
    QIcon icon;
    for (const QImage& picture : pictures)
        icon.addPixmap(QPixmap::fromImage(picture));
    return icon;
}
