// The star sky puzzle in a scene: stars from a folder of pictures with their
// places and constellation names, constellations as chains of stars whose
// neighbours the player joins on the board, the opening and closing fades,
// hints on a constellation not yet complete, and the completion actions.
#pragma once

#include "orvex/brisvale/MiniGameSceneHost.h"
#include "orvex/brisvale/StarSkyMiniGameControl.h"
#include "orvex/brisvale/StarSkyModel.h"

#include <orvex/popcap/BasicSpot.h>

#include <memory>
#include <string>
#include <vector>

namespace orvex::popcap {
class PropertySpotHolder;
}

namespace orvex::brisvale {

class AlphaFaderImageRenderable;

class StarSkyMiniGameSceneObject : public BoardSceneObject<StarSkyBoardHost> {
public:
    static constexpr float fade_seconds = 2.0f;
    static constexpr const char* resource_group = "star_sky_mini_game_scene_object";

    using Constellation = StarSkyConstellation;

    struct StarData {
        StarSkyStarPtr star;
        popcap::BasicSpot spot;
        std::shared_ptr<popcap::PropertySpotHolder> holder;
    };

    StarSkyMiniGameSceneObject();
    explicit StarSkyMiniGameSceneObject(std::string name);
    ~StarSkyMiniGameSceneObject() override;

    // u32 version 0, name, the constellations, and one byte: finished or closing.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    void on_update(float seconds) override;
    // Waits for the puzzle's resource group and puts the empty board up.
    void on_game_attached() override;
    void on_game_detached() override;

    // Board queries; indices past the count raise "invalid vector<T> subscript".
    std::size_t star_count() const override { return stars_.size(); }
    StarSkyStarPtr star(std::size_t index) const override;
    const popcap::PopCapPropertyHolder& star_data(std::size_t index) const override;
    std::shared_ptr<popcap::PropertySpotHolder> star_holder(std::size_t index) const;
    StarSkyStarPtr find_star(const std::string& name) const override;
    std::size_t constellation_count() const override { return constellations_.size(); }
    StarSkyConstellationPtr constellation(std::size_t index) const override;
    std::string constellation_properties_name(std::size_t index) const override;
    std::string constellation_path(const std::string& name) const { return constellations_path_ + "/" + name; }
    boost::weak_ptr<SceneResourcesObject> scene_resources() const override;
    popcap_game::FontPtr game_font(const std::string& name) override;

    // Every constellation complete (true for none).
    bool all_complete() const;
    // The custom hint: the board traces a random incomplete constellation; its price, or 0.
    float show_hint(const popcap_game::logic::BaseAction& action);
    // Reads the stars and, unless restored with saved ones, the constellations under the node.
    void load_sky(const std::string& prop);

    bool is_finished() const { return finished_; }
    bool is_restored() const { return restored_; }
    bool setup_pending() const { return setup_pending_; }
    float hint_price() const { return hint_price_; }
    const std::shared_ptr<StarSkyMiniGameControl>& board() const { return board_; }
    const boost::shared_ptr<AlphaFaderImageRenderable>& opening_fader() const { return opening_fader_; }
    const boost::shared_ptr<AlphaFaderImageRenderable>& closing_fader() const { return closing_fader_; }

private:
    void set_up();
    void run_on_complete();

    bool finished_ = false;
    float hint_price_ = 0.0f;
    boost::shared_ptr<AlphaFaderImageRenderable> opening_fader_;
    boost::shared_ptr<AlphaFaderImageRenderable> closing_fader_;
    std::shared_ptr<StarSkyMiniGameControl> board_;
    std::vector<std::shared_ptr<StarData>> stars_;
    std::vector<StarSkyConstellationPtr> constellations_;
    bool restored_ = false;
    std::shared_ptr<popcap::PopCapPropertyHolder> stars_holder_;
    std::string constellations_path_;
    bool setup_pending_ = false;
};

} // namespace orvex::brisvale
