#pragma once

#include "menubar/tray/TrayIconState.h"

#include <QIcon>
#include <QImage>

// The tray icon's pictures. Tray hosts draw on light and dark panels alike and Linux has no
// template images that the host would tint, so each picture carries its own two colours: a
// light drive with a dark outline that reads on either panel, and for the attention and good
// states an orange or green badge with its mark.
namespace TrayIconPainter {

// One picture of side `size` pixels.
QImage image(TrayIconState state, int size);

// Every size a tray host asks for (16 to 64 pixels), ready for QSystemTrayIcon.
QIcon icon(TrayIconState state);

} // namespace TrayIconPainter
