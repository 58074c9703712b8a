#pragma once

// The style of the monitor's toast line.
enum class ToastKind { success, progress, warning, error };
