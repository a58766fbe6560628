#pragma once

#include "platform/ad_network.h"
#include "platform/json.h"

#include <cstdint>
#include <optional>

namespace platform {
class Node;
}

namespace framework {

struct AdvertisementSetup {
    platform::AdNetworkOverrides network; // changes of the network's content defaults for this run
    std::optional<uint64_t> seed;         // makes the network's fill draws reproducible
};

// Readies the ad network stand-in (its defaults from content, then the run's changes), drives it from the
// frame loop, and registers the `ads` script command and the `ads` member of the state line. Once per run.
void SetUpAdvertisement(const AdvertisementSetup& setup);

// Creates the object "Advertisement" holding the mediation manager under a parent (the managers' object);
// the manager adds the adapters the settings list when it starts.
platform::Node& CreateAdvertisement(platform::Node& parent);

// The `ads` member of the state line.
platform::Json AdvertisementState();

} // namespace framework
