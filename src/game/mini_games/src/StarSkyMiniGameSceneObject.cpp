/*
 * Holds the data of a star sky and takes it from loading to its end. Attaching only creates the
 * board and asks for the resources; on_update runs the set-up once they are loaded, reading stars
 * and constellations first and then letting the board build its pictures. The board reads and
 * joins the constellations kept here, and on_update checks them for completion. When all are
 * complete and the board is idle, the completion action runs, the board fades out and the object
 * removes itself from the scene. Constellations and the finished flag are saved, while stars are
 * read again at each set-up.
 */
#include "orvex/brisvale/StarSkyMiniGameSceneObject.h"

#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <m/stream.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/GameFolders.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/LayerPositions.h>
#include <orvex/popcap_game/ResourcesWalker.h>
#include <orvex/popcap_game/logic/ActionDispatcher.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueText.h>
#include <orvex/properties/ValueUpdater.h>
#include <resources/GroupResourceManager.h>
#include <resources/ResourceManager.h>
#include <win/crt.h>

#include <map>
#include <set>
#include <stdexcept>

namespace orvex::brisvale {

namespace {

using Point = math::Point2<int>;
using Size = math::Dimensions2<int>;

// False for a null fader as well, so a fade that was never started is not taken for one that has
// ended.
bool gone(const boost::shared_ptr<AlphaFaderImageRenderable>& fader) { return fader && fader->is_removed(); }

[[noreturn]] void out_of_range() { throw std::out_of_range("invalid vector<T> subscript"); }

// Two integers separated by "; ".
bool read_pair(const popcap_game::NamedProperties& entry, const char* key, int& a, int& b) {
    std::string text;
    if (!entry.get_param(key, text)) return false;
    const std::vector<int> numbers = properties::parse_int_list(text);
    // Anything but exactly two numbers is refused and leaves a and b untouched, so the caller
    // keeps its default. "12; 40" gives a = 12 and b = 40.
    if (numbers.size() != 2) return false;
    a = numbers[0], b = numbers[1];
    return true;
}

// Pops the group on every way out of the set-up.
class PushedGroup {
public:
    // Without a manager nothing is pushed, and the destructor tests the same pointer, so push and
    // pop stay paired.
    explicit PushedGroup(resources::GroupResourceManager* manager) : manager_(manager) {
        if (manager_) manager_->push_group(StarSkyMiniGameSceneObject::resource_group);
    }
    ~PushedGroup() {
        if (manager_) manager_->pop_group();
    }
    // A copy would pop the group a second time.
    PushedGroup(const PushedGroup&) = delete;
    PushedGroup& operator=(const PushedGroup&) = delete;

private:
    resources::GroupResourceManager* manager_;
};

} // namespace

StarSkyMiniGameSceneObject::StarSkyMiniGameSceneObject() = default;
StarSkyMiniGameSceneObject::StarSkyMiniGameSceneObject(std::string name) : BoardSceneObject(std::move(name)) {}
StarSkyMiniGameSceneObject::~StarSkyMiniGameSceneObject() {
    // A fade still drawn never calls back into a freed object.
    if (opening_fader_) opening_fader_->remove();
    if (closing_fader_) closing_fader_->remove();
    board_.reset();
    stars_.clear();
}

void StarSkyMiniGameSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    os.write_string(name_);
    io::write_sequence(os, constellations_, [](io::OStream& o, const StarSkyConstellationPtr& c) { c->write(o); });
    // The completion action has already run when the closing fade starts, so a save made during
    // the fade is marked finished and does not run it again after loading.
    io::write_bool(os, finished_ || closing_fader_ != nullptr);
}

void StarSkyMiniGameSceneObject::read(io::IStream& is) {
    io::read_version(is, 0, "StarSkyMiniGameSceneObject");
    is.read_string(name_);
    // A constellation record is at least its version, name and two counts.
    io::read_sequence(
        is, constellations_,
        [](io::IStream& s, StarSkyConstellationPtr& c) {
            c = std::make_shared<StarSkyConstellation>();
            c->read(s);
        },
        true, 16);
    io::read_bool(is, finished_);
    // A sky saved before its set-up has no constellations: it opens as a new one.
    restored_ = finished_ || !constellations_.empty();
}

StarSkyStarPtr StarSkyMiniGameSceneObject::star(std::size_t index) const {
    if (index >= stars_.size()) out_of_range();
    return stars_[index]->star;
}

// The reference points into stars_ and is valid only until the stars are cleared, on detach or by
// the next set-up.
const popcap::PopCapPropertyHolder& StarSkyMiniGameSceneObject::star_data(std::size_t index) const {
    if (index >= stars_.size()) out_of_range();
    return *stars_[index]->holder;
}

std::shared_ptr<popcap::PropertySpotHolder> StarSkyMiniGameSceneObject::star_holder(std::size_t index) const {
    if (index >= stars_.size()) out_of_range();
    return stars_[index]->holder;
}

// Returns null for an unknown name, which the board checks for, as a constellation may list a star
// that was not loaded.
StarSkyStarPtr StarSkyMiniGameSceneObject::find_star(const std::string& name) const {
    for (const auto& data : stars_)
        if (data->star->name() == name) return data->star;
    return nullptr;
}

StarSkyConstellationPtr StarSkyMiniGameSceneObject::constellation(std::size_t index) const {
    if (index >= constellations_.size()) out_of_range();
    return constellations_[index];
}

std::string StarSkyMiniGameSceneObject::constellation_properties_name(std::size_t index) const {
    return constellation_path(constellation(index)->name());
}

boost::weak_ptr<SceneResourcesObject> StarSkyMiniGameSceneObject::scene_resources() const {
    return scene_resources_of(*this);
}

popcap_game::FontPtr StarSkyMiniGameSceneObject::game_font(const std::string& name) {
    const auto resources = get_scene_object_game_resources(*this);
    return resources ? resources->get_font(name) : nullptr;
}

// True for an empty list too: a sky without constellations counts as complete as soon as it is set
// up.
bool StarSkyMiniGameSceneObject::all_complete() const {
    for (const auto& c : constellations_)
        if (!c->is_complete()) return false;
    return true;
}

void StarSkyMiniGameSceneObject::on_game_attached() {
    // The sky cannot be read before the group is loaded, so on_update polls for that and the board
    // stays empty until then.
    setup_pending_ = true;
    if (resources::GroupResourceManager* manager = resources::resource_manager()) {
        manager->wait_group(resource_group);
        manager->wait_statistics();
    }
    board_ = std::make_shared<StarSkyMiniGameControl>(this);
    if (popcap_game::logic::ActionDispatcher* dispatcher = action_dispatcher())
        dispatcher->dispatch(popcap_game::logic::AttachControlAction(board_.get(), 1, -1));
}

void StarSkyMiniGameSceneObject::on_game_detached() {
    board_.reset();
    // The stars' holders name the board as their owner; the set-up reads them again.
    stars_.clear();
    stars_holder_.reset();
    drop_board_fades(opening_fader_, closing_fader_, finished_);
    take_scene_input(*this, false, {});
}

// Builds one star for each resource found in the folder, then the constellations. Without a folder
// the sky stays without stars. The board has to exist already, since the holders take it as their
// owner.
void StarSkyMiniGameSceneObject::load_sky(const std::string& prop) {
    const std::string manager = scene_name_of(*this);
    stars_holder_ = std::make_shared<popcap::PopCapPropertyHolder>(prop + "/stars", manager);
    stars_.clear();
    const std::string folder = stars_holder_->property("folder", "");
    if (folder.empty()) return;
    const std::string root = popcap_game::scene_data_folder(manager) + "/" + folder;
    popcap_game::LayerPositions layers;
    layers.load(root, false);
    popcap_game::ResourcesWalker walker(root);
    walker.walk("", ".xml", "*");

    std::map<std::string, std::set<std::string>> members;
    for (const popcap_game::ResourceInfo& info : walker.list()) {
        auto data = std::make_shared<StarData>();
        data->star = std::make_shared<StarSkyStar>(info.name, Point{0, 0}, Size{10, 10});
        popcap_game::NamedProperties entry;
        layers.find(info.name, entry);
        // Defaults for a star whose layer entry is missing or malformed; the values found there in
        // turn are the defaults for the star's own properties.
        Point position{0, 0};
        Size size{50, 50};
        if (int a, b; read_pair(entry, "position", a, b)) position = {a, b};
        if (int a, b; read_pair(entry, "dimensions", a, b)) size = {a, b};
        data->spot.set_position(position);
        data->spot.set_dimensions(size);
        data->holder = std::make_shared<popcap::PropertySpotHolder>(
            &data->spot, board_.get(), manager, position, false, stars_holder_->properties_name() + "/" + info.name);
        // The updaters can use a raw pointer because star and holder sit in the same StarData.
        StarSkyStar* star = data->star.get();
        data->holder->point_property("position", position,
                                     properties::make_property_value_updater<Point>([star](Point p) { star->set_position(p); }));
        data->holder->dimensions_property(
            "dimensions", size, properties::make_property_value_updater<Size>([star](Size s) { star->set_dimensions(s); }));
        data->holder->property("image_id", folder + "/" + info.name);
        stars_.push_back(data);
        // Stars with the same type_name form a constellation. One without it is still shown but
        // joins no group here.
        if (std::string type; entry.get_param("type_name", type)) members[type].insert(info.name);
    }
    // Set before the return below, so the path is known for restored constellations as well.
    constellations_path_ = prop + "/constellations";
    // A game saved before its first set-up saved no constellations: they come from the data.
    if (restored_ && !constellations_.empty()) return;
    constellations_.clear();
    for (const auto& [type, names] : members) {
        // The default chain lists the members in the sorted order of the set: b, a and c become
        // "a; b; c". The "stars" property can replace it with another order.
        std::string chain;
        for (const std::string& name : names) chain += (chain.empty() ? "" : "; ") + name;
        popcap::PopCapPropertyHolder holder(constellation_path(type), manager);
        auto constellation = std::make_shared<StarSkyConstellation>(type, std::vector<std::string>{});
        for (const std::string& name : properties::split_list(holder.property("stars", chain)))
            constellation->add_star(name);
        constellations_.push_back(constellation);
    }
}

// The group stays pushed for the whole set-up. load_sky comes before init, which reads the stars
// and constellations from this object.
void StarSkyMiniGameSceneObject::set_up() {
    const PushedGroup pushed(resources::resource_manager());
    load_sky(board_properties_name());
    if (board_) board_->init();
    opening_fader_.reset();
    // Only a new sky fades in; a restored one is shown at once.
    if (!restored_ && board_) {
        board_->update(0.0f);
        opening_fader_ = fade_board_in(*this, board_, fade_seconds, name_);
    }
    hint_price_ = take_scene_input(*this, true, [this](const popcap_game::logic::BaseAction& a) { return show_hint(a); });
    setup_pending_ = false;
}

void StarSkyMiniGameSceneObject::run_on_complete() { run_action_node(*this, board_properties_name() + "/on_complete"); }

void StarSkyMiniGameSceneObject::on_update(float seconds) {
    if (setup_pending_) {
        const resources::GroupResourceManager* manager = resources::resource_manager();
        // Without a manager there is nothing to wait for, so the set-up runs at the first update.
        if (!manager || manager->is_loaded()) set_up();
    }
    if (board_) board_->update(seconds);
    if (gone(opening_fader_)) opening_fader_.reset();
    if (gone(closing_fader_)) closing_fader_.reset();
    // Not before the set-up: the sky is not read yet.
    if (!setup_pending_ && !closing_fader_ && !finished_ && all_complete() && (!board_ || board_->is_idle())) {
        log_mini_game("complete", name_);
        // Runs as the closing fade begins, not at its end. From here the fader, and later
        // finished_, keeps this branch from being entered again.
        run_on_complete();
        if (board_)
            closing_fader_ = fade_board_snapshot(*this, *board_, 1.0f, 0.0f, fade_seconds, [this] { finished_ = true; });
        else
            finished_ = true;
    }
    // Kept as the last statement because the scene may release this object here, and no member may
    // be touched afterwards.
    if (finished_ && scene()) scene()->remove_object(this);
}

// Returns the price only when a hint was really shown; without a board or an open constellation it
// is 0.
float StarSkyMiniGameSceneObject::show_hint(const popcap_game::logic::BaseAction&) {
    if (!board_) return 0.0f;
    std::vector<StarSkyConstellationPtr> open;
    for (const auto& c : constellations_)
        if (!c->is_complete()) open.push_back(c);
    // Also keeps the modulo below from dividing by zero. With three open constellations and rand()
    // giving 7, the index is 1.
    if (open.empty()) return 0.0f;
    // Each incomplete one with the same chance, drawn directly.
    board_->show_hint(*open[static_cast<std::size_t>(win::crt::rand()) % open.size()]);
    return hint_price_;
}

} // namespace orvex::brisvale
