// The star sky board: the sky, the stars, the lines already drawn, a marker
// on the selected star, a thumbnail and title per constellation and the sky
// titles of finished ones. Clicking a star and then its neighbour in a
// constellation joins them; a finished constellation's lines turn to the
// connected colour and its thumbnail to its complete picture. A timer tells
// the host when the board's animations have ended.
#pragma once

#include "orvex/brisvale/MiniGameBoardHost.h"
#include "orvex/brisvale/StarSkyPictures.h"

#include <orvex/popcap/BasicSpot.h>
#include <orvex/popcap/Control.h>
#include <orvex/popcap_game/Controllers.h>
#include <orvex/popcap_game/ResourcesLoader.h>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvex::popcap {
class PopCapPropertyHolder;
}

namespace orvex::brisvale {

class HintRenderable;

class StarSkyBoardHost : public MiniGameBoardHost {
public:
    virtual std::size_t star_count() const = 0;
    virtual StarSkyStarPtr star(std::size_t index) const = 0;
    // The star's record with "image_id" and "position".
    virtual const popcap::PopCapPropertyHolder& star_data(std::size_t index) const = 0;
    // Null when no star has the name.
    virtual StarSkyStarPtr find_star(const std::string& name) const = 0;
    virtual std::size_t constellation_count() const = 0;
    virtual StarSkyConstellationPtr constellation(std::size_t index) const = 0;
    virtual std::string constellation_properties_name(std::size_t index) const = 0;
    // The scene's resources for the delay-loaded pictures.
    virtual boost::weak_ptr<SceneResourcesObject> scene_resources() const = 0;
    // A font of the game resources, null when missing.
    virtual popcap_game::FontPtr game_font(const std::string& name) = 0;
};

class StarSkyMiniGameControl : public popcap::Control {
public:
    using LinePtr = boost::shared_ptr<StarSkyStarConnectionRenderable>;
    using LineList = std::list<LinePtr>;

    struct ConstellationThumb {
        boost::shared_ptr<DelayLoadSimpleImageRenderable> thumb;
        boost::shared_ptr<popcap_game::ImageRenderable> task_title;
        std::shared_ptr<popcap::BasicSpot> spot;
        std::shared_ptr<popcap::PropertySpotHolder> spot_properties;
    };

    static constexpr float pick_radius = 10.0f;

    explicit StarSkyMiniGameControl(StarSkyBoardHost* scene);
    ~StarSkyMiniGameControl() override;

    // Builds the pictures and lines once the scene's resources are ready.
    void init();
    void update(float seconds);
    bool is_idle() const { return animation_timer_ <= 0; }
    // Traces the constellation with fading hint lines under a hint marker.
    void show_hint(const StarSkyConstellation& constellation);

    popcap::EventFilterResult filter_event(const popcap::events::Event& event) override;
    popcap::EventProcessResult process_event(const popcap::events::Event& event) override;
    void on_draw(Sexy::Graphics* g) override;

    // The star under the point (relative to the board), null when none.
    StarSkyStarPtr star_at(math::Point2<int> point) const;

    const StarSkyStarPtr& active_star() const { return active_star_; }
    float animation_timer() const { return animation_timer_; }
    popcap_game::RenderLayers& layers() { return layers_; }
    const std::map<std::string, ConstellationThumb>& thumbs() const { return thumbs_; }
    const std::map<StarSkyConstellationPtr, LineList>& open_constellations() const { return open_constellations_; }
    std::size_t hint_count() const { return hints_.size(); }
    // The marker picture of the star, null when none.
    boost::shared_ptr<popcap_game::ImageRenderable> star_marker(const std::string& name) const;
    boost::shared_ptr<StarSkyStarImageRenderable> star_picture(const std::string& name) const;

private:
    struct StarMarker {
        boost::shared_ptr<popcap_game::ImageRenderable> picture;
        boost::shared_ptr<popcap_game::AlphaImageRenderableController> controller;
    };

    LinePtr make_line(const StarSkyStarPtr& from, const StarSkyStarPtr& to, float grow_time);
    void rebuild_lines();
    void build_thumbs();
    void place_thumb(const std::string& name, math::Point2<int> position);
    void show_sky_title(std::size_t index, bool animate);
    // The text rendered at the font's ascent into a picture, null when empty.
    popcap_game::ImagePtr render_title(const std::wstring& text, Sexy::Font& font, const Sexy::Color& colour) const;
    std::wstring title_text(std::size_t index) const;
    void select(const StarSkyStarPtr& star);
    void raise_timer(float seconds);
    void complete(const StarSkyConstellationPtr& constellation, LineList& lines);
    std::size_t index_of(const StarSkyConstellationPtr& constellation) const;

    StarSkyBoardHost* scene_;
    std::map<std::string, boost::shared_ptr<StarSkyStarImageRenderable>> star_pictures_;
    std::map<boost::shared_ptr<HintRenderable>, LineList> hints_;
    StarSkyStarPtr active_star_;
    std::string active_star_image_name_;
    popcap_game::ImagePtr active_star_picture_;
    std::map<std::string, StarMarker> star_markers_;
    popcap_game::RenderLayers layers_;
    popcap_game::ControllerManager controllers_;
    std::string connection_dot_image_;
    Sexy::Color not_connected_line_color_{255, 255, 255, 255};
    Sexy::Color connected_line_color_{255, 255, 255, 255};
    Sexy::Color line_color_hint_{255, 255, 255, 255};
    popcap_game::FontPtr titles_on_sky_font_, titles_on_task_font_;
    Sexy::Color titles_on_sky_color_{255, 255, 255, 255};
    Sexy::Color titles_on_task_color_{255, 255, 255, 255};
    float animation_timer_ = 0;
    std::unique_ptr<popcap::PropertyControlHolder> properties_;
    std::shared_ptr<popcap::PopCapPropertyHolder> settings_;
    std::map<StarSkyConstellationPtr, LineList> open_constellations_;
    std::map<std::string, ConstellationThumb> thumbs_;
    // Spots and holders of the sky titles, and the holders of the
    // constellations' nodes that keep their live keys bound.
    std::list<std::pair<std::shared_ptr<popcap::BasicSpot>, std::shared_ptr<popcap::PropertySpotHolder>>> sky_titles_;
    std::list<std::shared_ptr<popcap::PopCapPropertyHolder>> bound_;
};

} // namespace orvex::brisvale
