#pragma once
// An object that is "the current one" of its class while it lives: the
// run's code that may use it asks for current() and, without one, goes the
// plain way. Nested ones stand in for the outer one until they end.

namespace staffomat {

template <class T>
class ScopedInstance {
  public:
    ScopedInstance(const ScopedInstance&) = delete;
    ScopedInstance& operator=(const ScopedInstance&) = delete;

    // The innermost living instance, or nullptr.
    static T* current() { return current_; }

  protected:
    ScopedInstance() : previous_(current_) { current_ = static_cast<T*>(this); }
    ~ScopedInstance() { current_ = previous_; }

  private:
    T* previous_;
    static inline T* current_ = nullptr;
};

}  // namespace staffomat
