#pragma once

namespace board {

// The game's script commands; RegisterStageScene registers them.
void RegisterStageScriptCommands();

} // namespace board
