#pragma once

#include "menubar/notch/NotchHUDViewModel.h"

#include <functional>

class QWidget;

using NotchActionSink = std::function<void(const HUDAction&)>;

// The widgets of one card body, laid out as its model says. Every pill sends its action to
// `sink`; nothing else leaves the body.
QWidget* makeNotchCardBody(const NotchCardBody& body, const NotchActionSink& sink, QWidget* parent = nullptr);
