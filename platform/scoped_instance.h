#pragma once

namespace platform {

// Points a class-wide view (a static `instance` pointer) at one object for as long as that object lives:
// set when the object is made, cleared when it goes. Declare it as a member of the object, initialised
// with the view and `this`:
//
//     platform::ScopedInstance<StageManager> instanceView_{instance, this};
//
// A newer object of the same class takes the view over; the older one's end then leaves it alone, so the
// view never points at an object that is gone. This is the one place such a view is written.
template <typename T> class ScopedInstance {
public:
    ScopedInstance(T*& view, T* object) : view_(view), object_(object) { view_ = object_; }
    ~ScopedInstance() {
        if (view_ == object_) view_ = nullptr;
    }
    ScopedInstance(const ScopedInstance&) = delete;
    ScopedInstance& operator=(const ScopedInstance&) = delete;

    // True while the view points at this object.
    bool Holds() const { return view_ == object_; }
    // Clears the view early, when the object is being destroyed but not yet freed (a component's OnDestroy),
    // so nothing reaches it through the view in between. Leaves a view another object has taken alone.
    void Release() {
        if (view_ == object_) view_ = nullptr;
    }

private:
    T*& view_;
    T* object_;
};

} // namespace platform
