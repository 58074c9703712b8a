#pragma once

#include "platform/PasswordPrompt.h"

#include <QMessageBox>

#include <memory>

namespace platform {

// The password alert as a widget: informational style, the message and informative texts,
// the OK button first and Cancel second, and a password field (object name
// "passwordField") under the informative text that has the keyboard focus when shown.
// The buttons are named "okButton" and "cancelButton".
std::unique_ptr<QMessageBox> buildPasswordAlert(const PasswordAlertTexts& texts);

// Runs a built alert modally on the calling (GUI) thread: the typed text when OK was
// pressed, nothing for Cancel, Escape or closing the window.
std::optional<QString> runPasswordAlert(QMessageBox& alert);

} // namespace platform
