// The shyup board: item pictures on a game area, each with its own target.
// A dragged item dropped near a free target snaps onto it, near the free
// common target it snaps there (and the meter shows its value), inside the
// box it stays where it was dropped, anywhere else it goes back. A press
// outside the game area asks the host to leave. The board works on the
// host's item records directly.
#pragma once

#include "orvex/brisvale/ShyupMiniGameSceneObject.h"

#include <orvex/popcap/BasicSpot.h>
#include <orvex/popcap/Control.h>
#include <orvex/popcap/TextSpotProp.h>
#include <orvex/popcap_game/Renderables.h>

#include <memory>
#include <string>
#include <vector>

namespace orvex::brisvale {

class DelayLoadSimpleImageRenderable;
class SceneResourcesObject;

class ShyupMiniGameControl : public popcap::Control {
public:
    static constexpr int snap_radius = 30;

    struct ItemData {
        ShyupMiniGameSceneObject::Item* record = nullptr;
        boost::shared_ptr<DelayLoadSimpleImageRenderable> picture;
        std::unique_ptr<popcap::BasicSpot> target_spot = std::make_unique<popcap::BasicSpot>();
        std::shared_ptr<popcap::PropertySpotHolder> target_holder;
        std::unique_ptr<popcap::BasicSpot> item_spot;
        std::shared_ptr<popcap::PropertySpotHolder> item_holder;
    };

    // The game area: draws the meter text, processes nothing.
    class GameControl : public popcap::Control {
    public:
        explicit GameControl(ShyupMiniGameControl* owner);
        ~GameControl() override;

        popcap::EventFilterResult filter_event(const popcap::events::Event& event) override;
        popcap::EventProcessResult process_event(const popcap::events::Event& event) override;
        void on_draw(Sexy::Graphics* g) override;
        // The meter follows the item on the common target; then the pictures.
        void update_area(float seconds);

        popcap_game::RenderLayers& layers() { return layers_; }
        const std::wstring& meter() const;

    private:
        ShyupMiniGameControl* owner_;
        popcap_game::RenderLayers layers_;
        std::shared_ptr<popcap::PropertyControlHolder> holder_;
        std::unique_ptr<popcap::TextSpotProp> meter_text_;
        boost::shared_ptr<DelayLoadSimpleImageRenderable> background_;
        std::shared_ptr<popcap::PopCapPropertyHolder> properties_;
    };

    explicit ShyupMiniGameControl(ShyupMiniGameSceneObject* scene);
    ~ShyupMiniGameControl() override;

    // Builds the pictures from the host's records; from the configuration,
    // positions, sizes, pictures and values are read (and kept bound).
    void load_items(bool from_configuration);
    void update(float seconds);
    bool leave_requested() const { return leave_requested_; }

    popcap::EventFilterResult filter_event(const popcap::events::Event& event) override;
    popcap::EventProcessResult process_event(const popcap::events::Event& event) override;
    void on_draw(Sexy::Graphics* g) override;

    const std::vector<std::shared_ptr<ItemData>>& items() const { return items_; }
    const std::shared_ptr<GameControl>& game() const { return game_; }
    const popcap::BasicSpot& target_spot() const { return target_spot_; }
    const popcap::BasicSpot& box_spot() const { return box_spot_; }
    std::shared_ptr<ItemData> dragged() const { return dragged_.lock(); }
    // The host's node.
    std::string set_name() const;
    std::string manager_id() const;
    boost::weak_ptr<SceneResourcesObject> scene_resources() const;

private:
    void press(math::Point2<int> point);
    void release();
    // The free target nearest in item order from the last whose centre is
    // within the snap radius of the point; null when none.
    ItemData* target_near(math::Point2<int> point) const;
    bool target_free(const ItemData& item) const;
    bool occupied(math::Point2<int> corner) const;

    ShyupMiniGameSceneObject* scene_;
    bool leave_requested_ = false;
    std::vector<std::shared_ptr<ItemData>> items_;
    std::weak_ptr<ItemData> dragged_;
    math::Point2<int> grab_offset_{0, 0};
    math::Point2<int> drag_start_{0, 0};
    popcap::BasicSpot target_spot_;
    std::shared_ptr<popcap::PropertySpotHolder> target_holder_;
    popcap::BasicSpot box_spot_;
    std::shared_ptr<popcap::PropertySpotHolder> box_holder_;
    std::shared_ptr<GameControl> game_;
    popcap_game::RenderLayers layers_;
    std::shared_ptr<popcap::PropertyControlHolder> holder_;
    boost::shared_ptr<DelayLoadSimpleImageRenderable> fader_;
};

} // namespace orvex::brisvale
