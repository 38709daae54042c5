// Holding the floating-point traps around library routines that may raise
// overflow or invalid internally (strtod and its kin).  While a TrapsHeld
// lives, no floating-point exception traps; when it ends, every flag raised in
// the meantime is dropped and the environment before it, armed traps
// included, is back.  Nothing is re-raised.
#pragma once

#include <cfenv>

namespace platform {

class TrapsHeld {
public:
    TrapsHeld() noexcept { std::feholdexcept(&saved_); }
    ~TrapsHeld() { std::fesetenv(&saved_); }
    TrapsHeld(const TrapsHeld&) = delete;
    TrapsHeld& operator=(const TrapsHeld&) = delete;

private:
    std::fenv_t saved_{};
};

}  // namespace platform
