#pragma once

namespace app {

// The platform's own test scene "Test": a table, a few cards (one turning), a title and a button that
// changes colour when pressed. Shown by --test-scene, and by the program until the game scene exists.
void RegisterTestScene();

} // namespace app
