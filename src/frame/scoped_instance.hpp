#pragma once
// An object that is "the current one" of its class while it lives: the
// run's code that may use it asks for current() and, without one, goes the
// plain way. Nested ones stand in for the outer one until they end.
//
// Every read-once memory of a run is such an object. In the reference mode
// current() gives nullptr whatever lives, which turns all of them off, those
// there are and those yet to come, in this one place: their callers then go
// the plain way and read the database.

#include "frame/reference_mode.hpp"

namespace staffomat {

template <class T>
class ScopedInstance {
  public:
    ScopedInstance(const ScopedInstance&) = delete;
    ScopedInstance& operator=(const ScopedInstance&) = delete;

    // The innermost living instance, or nullptr (always in the reference mode).
    static T* current() { return reference_mode() ? nullptr : current_; }

  protected:
    ScopedInstance() : previous_(current_) { current_ = static_cast<T*>(this); }
    ~ScopedInstance() { current_ = previous_; }

  private:
    T* previous_;
    static inline T* current_ = nullptr;
};

}  // namespace staffomat
