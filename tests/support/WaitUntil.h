#pragma once

#include <functional>

// Runs the event loop until the condition holds; false when the time is up first.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);
