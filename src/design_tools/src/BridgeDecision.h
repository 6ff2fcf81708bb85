// The process-wide state of a bridge that exists only in design mode and
// only when its library loads: decided at the first call, kept until
// released.
#pragma once

#include <orvex/popcap/DesignMode.h>

namespace orvex::brisvale::detail {

template <class Bridge>
class BridgeDecision {
public:
    static BridgeDecision& current() {
        static BridgeDecision decision;
        return decision;
    }
    Bridge* instance() {
        if (decided_) return bridge_;
        decided_ = true;
        if (!popcap::debug_design_mode()) return nullptr;
        auto* made = new Bridge();
        if (made->load())
            bridge_ = made;
        else
            delete made;
        return bridge_;
    }
    // Deletes the bridge; the next call decides again.
    void release() {
        delete bridge_;
        bridge_ = nullptr;
        decided_ = false;
    }

private:
    bool decided_ = false;
    Bridge* bridge_ = nullptr;
};

} // namespace orvex::brisvale::detail
