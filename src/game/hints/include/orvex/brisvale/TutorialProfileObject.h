// The per-player tutorial: watches the first scenes of a new game and shows
// each tutorial dialog once (the task panel, the inventory, the hint
// battery, a hint on a container with a darkened overlay around it), keeps
// the task panel's reminder balloon, and leaves the profile when done.
#pragma once

#include <orvex/popcap_game/logic/ActionDispatcher.h>
#include <orvex/popcap_game/logic/Users.h>

#include <boost/shared_ptr.hpp>
#include <m/geometry.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Sexy {
class Image;
class MemoryImage;
} // namespace Sexy

namespace orvex::brisvale {

class BrisvaleScene;
class TutorialItemInTaskHint;

class TutorialProfileObject : public popcap_game::logic::BaseProfileObject {
public:
    // The point the container hint's overlay is built around once its
    // dialog is on the screen.
    struct WaitForContainerHintDialog {
        math::Point2<int> point;
    };

    TutorialProfileObject();
    TutorialProfileObject(const TutorialProfileObject& other);
    TutorialProfileObject& operator=(const TutorialProfileObject&) = delete;
    ~TutorialProfileObject() override;

    // u32 version 0; intro seen, task panel, inventory, container hint and
    // battery done as one byte each; reminders left as i32.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    void on_update(float seconds) override;
    void on_attached() override;
    void on_detached() override;

    // "show_dialog" of the scene's dialog with "action_delay" "%0.2f".
    void show_dialog(BrisvaleScene& scene, const std::string& name, float delay);
    bool is_complete() const;

    bool intro_seen() const { return intro_seen_; }
    bool task_panel_done() const { return task_panel_done_; }
    bool inventory_done() const { return inventory_done_; }
    bool container_hint_done() const { return container_hint_done_; }
    bool battery_done() const { return battery_done_; }
    std::int32_t reminders_left() const { return reminders_left_; }
    std::int32_t panel_holds() const { return panel_holds_; }
    const boost::shared_ptr<TutorialItemInTaskHint>& reminder() const { return reminder_; }
    const std::shared_ptr<WaitForContainerHintDialog>& pending_container_hint() const { return pending_; }

private:
    void on_action(const popcap_game::logic::BaseAction& action);
    void update_reminder(BrisvaleScene& scene, unsigned index, float seconds);
    void update_first_scene(BrisvaleScene& scene);
    void show_container_hint_overlay(BrisvaleScene& scene);

    bool intro_seen_ = false;
    bool task_panel_done_ = false;
    // The scene's input was disabled at the camera's take, until the task panel step.
    bool input_held_ = false;
    bool inventory_done_ = true;
    bool container_hint_done_ = false;
    bool battery_done_ = false;
    std::int32_t reminders_left_ = 3;
    std::int32_t panel_holds_ = 0;
    boost::shared_ptr<TutorialItemInTaskHint> reminder_;
    std::shared_ptr<WaitForContainerHintDialog> pending_;
    popcap_game::logic::PacketActionRegistratorPtr registrations_;
};

// The black overlay with a hole: every dodger pixel over the overlay scales
// its alpha by (255 - dodger alpha) / 255, rounded; colours stay.
std::shared_ptr<Sexy::MemoryImage> cut_overlay(Sexy::Image& black, Sexy::Image& dodger, math::Point2<int> centre);

} // namespace orvex::brisvale
