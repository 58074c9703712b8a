#pragma once

#include <QIcon>
#include <QImage>
#include <QList>

// The application's pictures compiled into the program, one per size, the same ones the
// installation puts into the icon theme. Reading them may run on any thread (it asks every
// image plug-in for its formats first, a few milliseconds), so it can run beside the start.
QList<QImage> applicationIconPictures();

// The window's icon, for task bars and window switchers, from those pictures (GUI thread).
QIcon applicationIcon(const QList<QImage>& pictures = applicationIconPictures());
