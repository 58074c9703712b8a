#pragma once

#include "core/text/AppLanguage.h"
#include "platform/BiometricAuthenticator.h"
#include "platform/PasswordPrompt.h"

// The administrator password alert; its informative text depends on whether a
// fingerprint could release the saved password next time.
platform::PasswordAlertTexts adminPasswordAlertTexts(AppLanguage language, bool canEvaluateBiometrics);

// What the fingerprint request tells the user.
platform::BiometricPromptTexts adminTouchIDPromptTexts(AppLanguage language);
