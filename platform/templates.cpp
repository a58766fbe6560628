/*
 * Keeps a process-wide map from name to builder function; registering a name again replaces its
 * builder, and names are listed in sorted order.
 */
#include "platform/templates.h"

#include "platform/log.h"

#include <map>

namespace platform {
namespace {
std::map<std::string, Templates::Builder>& Table() {
    static std::map<std::string, Templates::Builder> table;
    return table;
}
} // namespace

void Templates::Register(const std::string& name, Builder builder) { Table()[name] = std::move(builder); }
bool Templates::Has(const std::string& name) { return Table().count(name) != 0; }

Node* Templates::Instantiate(const std::string& name, Node& parent) {
    auto it = Table().find(name);
    if (it == Table().end()) {
        Log::Error("No template named " + name);
        return nullptr;
    }
    // The node joins the parent before the builder runs, so the builder can already look up the
    // tree from its root.
    Node& root = parent.AddChild(name);
    it->second(root);
    return &root;
}

std::vector<std::string> Templates::Names() {
    std::vector<std::string> names;
    for (const auto& [name, builder] : Table()) names.push_back(name);
    return names;
}

void Templates::Clear() { Table().clear(); }

} // namespace platform
