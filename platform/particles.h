#pragma once

#include "platform/image.h"
#include "platform/math.h"
#include "platform/scene.h"

#include <cstdint>
#include <vector>

namespace platform {

// A simple burst of soft round particles thrown out from the node's pivot, slowing and fading as they
// fall. Play() starts a new burst; the node draws them while any is alive.
class ParticleBurst : public Behaviour {
public:
    struct Particle {
        Vec2 position; // node units
        Vec2 velocity; // node units per second
        float size = 10.0f;
        float age = 0.0f;      // seconds
        float lifetime = 1.0f; // seconds
        Color color;
    };

    int count = 40;
    float lifetime = 0.9f;   // seconds
    float speedMin = 150.0f; // node units per second
    float speedMax = 450.0f;
    float gravity = -600.0f; // node units per second squared
    float sizeMin = 8.0f;
    float sizeMax = 22.0f;
    std::vector<Color> colors{Color::Rgb(0xffd54a), Color::Rgb(0xffffff), Color::Rgb(0xff8a3d)};
    uint32_t seed = 12345;

    ParticleBurst() = default;
    ParticleBurst(const ParticleBurst&) = delete;
    ParticleBurst& operator=(const ParticleBurst&) = delete;
    ~ParticleBurst() override;

    void Play();
    void Stop();
    bool IsPlaying() const { return !particles_.empty(); }
    const std::vector<Particle>& Particles() const { return particles_; }

    void Update(float dt) override;

    // Whether any burst has particles in the air: when none has, a frame need not look for bursts at all.
    static bool AnyPlaying() { return playing_ > 0; }

private:
    float Random01();
    void Counted();
    std::vector<Particle> particles_;
    uint32_t state_ = 0;
    bool counted_ = false; // this burst is among those playing
    static inline int playing_ = 0;
};

} // namespace platform
