#pragma once

#include "platform/FullDiskAccessGate.h"

// Whether this process may open the files the permission guards: the first of them that
// exists and opens answers yes; when some existed but none opened, no; when none exists,
// yes only if the guarded directory lists at least one entry.
bool probeProtectedFiles(const platform::ProtectedFileLocations& locations);
