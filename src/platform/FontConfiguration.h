#pragma once

namespace platform {

// Reads the system's font configuration and font list, the first thing any text needs. It
// may run on any thread before the application object exists, so that reading overlaps the
// application's own start; later calls return at once.
void loadFontConfiguration();

} // namespace platform
