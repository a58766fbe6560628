#pragma once

namespace ui {

// Registers the templates of the menu, settings, picker, help and centre windows, the state members
// "settings" (the stored "Setting" record of the current settings) and "switches" (the knobs of the open
// settings window), and the script commands `launches N`, `wheel STEPS [X Y]` and `drag X1 Y1 X2 Y2`.
void RegisterSettingsWindows();

} // namespace ui
