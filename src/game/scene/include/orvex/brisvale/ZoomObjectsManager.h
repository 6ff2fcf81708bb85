// Zoomed close-ups: framed windows over the game screen showing a detail of
// the scene, each with a close button and, when asked for, a darkening
// fader behind it. Windows close at the manager's next update.
#pragma once

#include <orvex/popcap/Control.h>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

namespace orvex::popcap {
class ImagePushButton;
class PopCapPropertyHolder;
class Tooltip;
} // namespace orvex::popcap

namespace orvex::brisvale {

class BrisvaleScene;

// The darkening behind a close-up: takes every event nothing above it took,
// and a press calls on_click.
class ZoomFaderControl : public popcap::Control {
public:
    static constexpr int alpha = 150;

    popcap::EventFilterResult filter_event(const popcap::events::Event& event) override;
    popcap::EventProcessResult process_event(const popcap::events::Event& event) override;
    // Black at the alpha over the whole control.
    void on_draw(Sexy::Graphics* g) override;

    std::function<void()> on_click;
};

class ZoomObjectsManager {
public:
    struct ZoomedObject {
        ~ZoomedObject();
        std::shared_ptr<popcap::Tooltip> window;
        bool allow_hint = false;
        std::shared_ptr<popcap::ControlPropertyHolder> rect_holder;
        std::shared_ptr<popcap::ImagePushButton> close_button;
        std::shared_ptr<ZoomFaderControl> fader;
        // Keeps the updater of "allow_hint".
        std::shared_ptr<popcap::PopCapPropertyHolder> holder;
    };

    static constexpr const char* window_node = "root/common/tooltips/zoomable_object";
    static constexpr const char* default_frame_image = "data/gui/tooltips/zoomed_object_frame";

    explicit ZoomObjectsManager(BrisvaleScene* scene) : scene_(scene) {}
    ZoomObjectsManager(const ZoomObjectsManager&) = delete;
    ZoomObjectsManager& operator=(const ZoomObjectsManager&) = delete;
    ~ZoomObjectsManager();

    // Closes the windows asked to close since the last update.
    void update(float seconds);
    // Every open close-up goes at once.
    void clear();
    // Closes every close-up at the next update.
    void hide_all_zoomed();
    void request_close(const std::string& path);
    // Opens the close-up of the object at that level-data path; nothing
    // opens when the game has no content factory or the kind makes nothing.
    void zoom_object(const std::string& path);
    // Whether every open close-up lets hints show.
    bool all_allow_hint() const;
    BrisvaleScene* scene() const { return scene_; }

    const std::map<std::string, std::shared_ptr<ZoomedObject>>& zoomed() const { return zoomed_; }
    const std::list<std::string>& pending_close() const { return pending_close_; }

private:
    BrisvaleScene* scene_;
    std::map<std::string, std::shared_ptr<ZoomedObject>> zoomed_;
    std::list<std::string> pending_close_;
};

} // namespace orvex::brisvale
