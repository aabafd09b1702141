#pragma once
// Message boxes of the player: a modal box with one OK button, or the text on
// standard error when there is no display.

namespace os {

enum class EMessageBoxKind { Information, Warning, Error };

void ShowMessageBox(const char* title, const char* text, EMessageBoxKind kind = EMessageBoxKind::Error);

}  // namespace os
