#pragma once

namespace storage {

// From now on, the application's pause (the window loses the focus or is minimised) writes the
// framework's store and the preferences file, so a program killed while it is away keeps what was played.
void SaveOnApplicationPause();

} // namespace storage
