#pragma once

namespace platform {

// Connects to the desktop's message buses (the system's, for power and disk events, and the
// session's, for the accessibility bridge and the tray). Each first connection waits for the
// bus daemon's handshake; done on a helper thread right after the application object exists,
// that wait overlaps the rest of the start instead of stalling the window's construction.
// Any thread; blocks until both buses answered or refused.
void connectDesktopBuses();

} // namespace platform
