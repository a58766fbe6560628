#pragma once

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/world.h"

#include <cstdlib>
#include <cxxabi.h>
#include <string>
#include <typeinfo>

namespace framework {

namespace singleton_messages {
inline constexpr const char* kNullInstance = "[SingletonComponent] Returning null instance for component of type ";
inline constexpr const char* kNullInstanceTail = ".";
inline constexpr const char* kAlreadySet = "[SingletonComponent] Instance already set for type ";
} // namespace singleton_messages

// A behaviour of which one instance is recorded per type. The first one created records itself; a later
// one is refused (logged) and keeps running unrecorded. The record is cleared when that instance goes.
template <typename T> class SingletonComponent : public platform::Behaviour {
public:
    // The recorded instance; when none is recorded, the scene is searched for one. Null (logged) when the
    // scene has none.
    static T* Instance() {
        if (!instance_) {
            for (const auto& root : platform::World::Get().Roots()) {
                T* found = root->template Get<T>();
                if (!found) found = root->template GetInChildren<T>(true);
                if (found) {
                    instance_ = found;
                    break;
                }
            }
        }
        if (!instance_)
            platform::Log::Warning(std::string(singleton_messages::kNullInstance) + TypeName() +
                                   singleton_messages::kNullInstanceTail);
        return static_cast<T*>(instance_);
    }
    static bool Exists() { return instance_ != nullptr; }

    // Records this component when nothing is recorded; false (logged) when another one is.
    bool SetInstance() {
        if (!instance_) {
            instance_ = this;
            return true;
        }
        if (instance_ == this) return true;
        platform::Log::Error(std::string(singleton_messages::kAlreadySet) + TypeName());
        return false;
    }

    static std::string TypeName() {
        int status = 0;
        char* name = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
        std::string text = status == 0 && name ? name : typeid(T).name();
        std::free(name);
        return text;
    }

protected:
    SingletonComponent() = default;
    ~SingletonComponent() override { Forget(); }
    void OnDestroy() override { Forget(); }
    // Subclasses that override Awake call this first (SingletonComponent<T>::Awake()).
    void Awake() override { SetInstance(); }

private:
    // Compared as the base, so the destructor never casts to a T that is already gone.
    void Forget() {
        if (instance_ == this) instance_ = nullptr;
    }
    static inline SingletonComponent* instance_ = nullptr;
};

} // namespace framework
