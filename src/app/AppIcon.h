#pragma once

#include <QIcon>
#include <QImage>
#include <QList>

// The application's pictures compiled into the program, one per size, the same ones the
// installation puts into the icon theme. Reading them may run on any thread, so it can run
// beside the start.
QList<QImage> applicationIconPictures();

// Loads the installed image-format plug-ins (a few milliseconds), which Qt does the first time
// it is asked to detect a picture's format: the style does so for the console's tool bar.
// Any thread; run beside the start, the tool bar finds them loaded.
void loadImageFormatPlugins();

// The window's icon, for task bars and window switchers, from those pictures (GUI thread).
QIcon applicationIcon(const QList<QImage>& pictures = applicationIconPictures());
