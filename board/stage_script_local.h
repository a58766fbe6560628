#pragma once

#include "platform/json.h"

#include <functional>

namespace board {

// The game's script commands; RegisterStageScene registers them.
void RegisterStageScriptCommands();
// Members merged into the state line after the board's own (empty function: none).
void SetStateExtension(std::function<platform::Json()> extra);

} // namespace board
