/*
 * Simulates bursts of particles: Play fills the list from a seeded generator, Update moves the
 * particles and drops the expired ones. Each path that may fill or empty the list ends in Counted,
 * which keeps the count shared by all bursts right.
 */
#include "platform/particles.h"

#include <algorithm>
#include <cmath>

namespace platform {

float ParticleBurst::Random01() {
    // xorshift: deterministic per burst, so screenshots of a burst are repeatable.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The low 24 bits fit a float exactly, so the result stays below 1.
    return (state_ & 0xffffff) / static_cast<float>(0x1000000);
}

void ParticleBurst::Play() {
    // A zero state would stay zero through every shift and xor, hence the 1.
    state_ = seed ? seed : 1;
    particles_.clear();
    for (int i = 0; i < count; ++i) {
        float angle = Random01() * 6.2831853f;
        float speed = speedMin + (speedMax - speedMin) * Random01();
        Particle p;
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        p.size = sizeMin + (sizeMax - sizeMin) * Random01();
        p.lifetime = lifetime * (0.6f + 0.4f * Random01());
        // The remainder keeps the index in range should the float product round up to the size.
        p.color = colors.empty() ? Color{} : colors[static_cast<size_t>(Random01() * colors.size()) % colors.size()];
        particles_.push_back(p);
    }
    Counted();
}

ParticleBurst::~ParticleBurst() {
    particles_.clear();
    Counted();
}

void ParticleBurst::Counted() {
    bool playing = !particles_.empty();
    // Only a change between empty and not empty counts, so replaying a live burst does not count
    // it twice.
    if (playing == counted_) return;
    counted_ = playing;
    playing_ += playing ? 1 : -1;
}

void ParticleBurst::Stop() {
    particles_.clear();
    Counted();
}

void ParticleBurst::Update(float dt) {
    if (particles_.empty()) return;
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity.y += gravity * dt;
        // Keeps a fifth of the speed per second whatever the frame rate: two steps of 0.5 s
        // multiply by about 0.447 each, together 0.2.
        p.velocity = p.velocity * std::pow(0.2f, dt); // air drag
        p.position += p.velocity * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
    Counted();
}

} // namespace platform
