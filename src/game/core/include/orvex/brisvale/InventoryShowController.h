// Slides the inventory panel into view and back: straight two-point moves
// that start at 500 px/s when showing and from rest when hiding, and speed
// up by 150 px/s every 0.032 s. Holds keep the panel open, timed holds
// release themselves.
#pragma once

#include <m/geometry.h>
#include <orvex/popcap/PositionsPath.h>

#include <cstdint>
#include <list>
#include <memory>

namespace orvex::brisvale {

class InventoryControl;

class InventoryShowController {
public:
    virtual ~InventoryShowController() = default;
    virtual void update(float seconds) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void hold(int count, float seconds) = 0;
    virtual void release() = 0;
    virtual math::Point2<int> shown_position(int count) const = 0;
    virtual int state() const = 0;
    virtual bool is_held() const = 0;
};

class BVInventoryShowController : public InventoryShowController {
public:
    enum State { hidden = 0, showing = 1, shown = 2, hiding = 3 };

    // Starts moving the panel to its hidden place at once.
    explicit BVInventoryShowController(InventoryControl* control);
    ~BVInventoryShowController() override;

    void update(float seconds) override;
    // Reveals min(panel slots, inventory slots) slots, at least one.
    void show() override;
    void hide() override;
    void hold(int count, float seconds) override;
    void release() override;
    math::Point2<int> shown_position(int count) const override;
    int state() const override { return state_; }
    bool is_held() const override { return holds_ != 0; }

    int shown_count() const { return shown_count_; }
    int holds() const { return holds_; }
    const std::list<float>& timers() const { return timers_; }
    bool moving() const { return mover_ != nullptr; }

private:
    void reveal(int count);
    void move_to(math::Point2<int> target, float speed);

    InventoryControl* control_;
    std::list<float> timers_;
    std::int32_t bottom_;
    std::int32_t state_ = hidden;
    std::int32_t holds_ = 0;
    std::int32_t shown_count_ = 0;
    std::unique_ptr<popcap::PositionsPath> path_;
    std::unique_ptr<popcap::PositionsPathWalker> mover_;
};

} // namespace orvex::brisvale
