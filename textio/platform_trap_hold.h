// The exact number conversion's hold of the floating-point traps, through
// the platform: what the reader gives convertNumberText.
#pragma once

#include "platform/system.h"
#include "textio/number_text.h"

namespace textio {

class PlatformTrapHold final : public TrapHold {
public:
    explicit PlatformTrapHold(platform::System& system) : system_(system) {}
    void hold() override { system_.holdFloatingPointTraps(); }
    void release() override { system_.releaseFloatingPointTraps(); }

private:
    platform::System& system_;
};

}  // namespace textio
