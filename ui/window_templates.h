#pragma once

namespace ui {

// Registers the template of every window named in the "WindowsSettings" record (under the record's name for
// it), and the window button template. Windows whose screens are not built yet open as titled panels with
// a "Close" button.
void RegisterWindowTemplates();

namespace window_texts {
inline constexpr const char* kClose = "Close";
inline constexpr const char* kReset = "Reset";
inline constexpr const char* kBack = "Back";
} // namespace window_texts

} // namespace ui
