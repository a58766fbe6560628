#pragma once

#include "platform/scene.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Templates are functions that build a subtree: the game registers one per name ("HUD", a window, a card)
// and instantiates it under a parent as often as it likes. Each instance is built afresh, so there is no
// shared state between copies.
class Templates {
public:
    using Builder = std::function<void(Node& root)>;

    static void Register(const std::string& name, Builder builder);
    static bool Has(const std::string& name);
    // Builds a new node named like the template under parent (last in draw order) and returns it; null, with
    // the error logged, when no such template exists.
    static Node* Instantiate(const std::string& name, Node& parent);
    static std::vector<std::string> Names();
    static void Clear();
};

} // namespace platform
