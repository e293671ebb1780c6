#pragma once
// The reference mode: the planner keeps nothing of what it has read while it
// works on a plan group and reads everything afresh, as it did before any
// read-once memory existed. The memories rest on the work mark (no other
// program changes the plan group's data during a run) and on their own
// bookkeeping of the run's writes; with the same data and seed both modes
// write the same rows, and a comparison of the two keeps the memories
// honest. Much slower: for checks, not for production.
//
// STAFFOMAT_REFERENCE_MODE=1 turns it on for a run of the planner.

namespace staffomat {

// Whether the reference mode is on (off unless set).
bool reference_mode();

// Only "1" turns the mode on; any other value, or none, leaves it off.
bool reference_mode_from_text(const char* text);

// Sets the mode from STAFFOMAT_REFERENCE_MODE; the planner calls it once at start.
void reference_mode_from_environment();

// The mode as given while this lives, then as before (tests).
class ScopedReferenceMode {
  public:
    explicit ScopedReferenceMode(bool on);
    ~ScopedReferenceMode();
    ScopedReferenceMode(const ScopedReferenceMode&) = delete;
    ScopedReferenceMode& operator=(const ScopedReferenceMode&) = delete;

  private:
    bool previous_;
};

}  // namespace staffomat
