#pragma once

#include <QObject>

#include <functional>

// The moment the program's first window has its first picture on screen. Work the first
// picture does not need (the icon theme's index, the tray icon's handshakes) waits for it, so
// the window appears sooner: a window's first picture is drawn while its first exposure is
// handled, which with a window manager comes some milliseconds after show().
namespace FirstPicture {

// Calls `then` once, in the turn of the event loop after a window of the program is first
// exposed, or after a second at the latest when none is (no window shown, none mapped). Once
// that moment has passed, in the next turn. Nothing is called if `context` is gone by then.
void whenDrawn(QObject* context, std::function<void()> then);

// Back to the state of a program's start: no window drawn yet.
void resetForTesting();

} // namespace FirstPicture
