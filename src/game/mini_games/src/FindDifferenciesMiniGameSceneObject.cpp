/*
 * Runs a find-the-differences mini-game as a scene object, from choosing the differences to
 * running the closing actions. on_added builds a spot for each picture of the game, adds the plain
 * ones and a random draw of the differences to the scene, and keeps them in spots_ by depth. Once
 * the scene's resources are loaded, on_update creates the board with this object as its host.
 * on_found takes spots away and raises found_count_ until it reaches total_count_, when the board
 * fades out, the actions run and the object leaves the scene. The task item shows the same counts.
 */
#include "orvex/brisvale/FindDifferenciesMiniGameSceneObject.h"

#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/HintGameObject.h"
#include "orvex/brisvale/HintRenderables.h"
#include "orvex/brisvale/PacketRenderables.h"
#include "orvex/brisvale/ScenarioPaths.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/SceneResourcesObject.h"
#include "orvex/brisvale/TaskEvents.h"

#include <m/ptr.h>
#include <m/stream.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap_game/GameFolders.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/LayerPositions.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueText.h>
#include <orvex/properties/ValueUpdater.h>
#include <sexy/Image.h>
#include <win/crt.h>

#include <algorithm>
#include <stdexcept>

namespace orvex::brisvale {

namespace {

using Point = math::Point2<int>;

std::string objects_node(const popcap_game::logic::BaseSceneObject& object, const std::string& mini_game,
                         const std::string& name) {
    return mini_game_node(object, mini_game) + "/objects/" + name;
}

// Two integers separated by "; ".
bool read_point(const std::string& text, Point& out) {
    // The text "12; 40" gives the point (12, 40). With any other count of numbers the result is
    // false and out keeps its value.
    const std::vector<int> numbers = properties::parse_int_list(text);
    if (numbers.size() != 2) return false;
    out = {numbers[0], numbers[1]};
    return true;
}

} // namespace

// ---- Spot ---------------------------------------------------------------------------------------

FindDifferenciesSpotSceneObject::FindDifferenciesSpotSceneObject() = default;
FindDifferenciesSpotSceneObject::FindDifferenciesSpotSceneObject(std::string name, std::string mini_game_name)
    : name_(std::move(name)), mini_game_name_(std::move(mini_game_name)) {}
FindDifferenciesSpotSceneObject::~FindDifferenciesSpotSceneObject() {
    if (renderable_) renderable_->remove();
}

// The order and types of the fields are the save format, so read must take them back in the same
// order, and a change needs a new version.
void FindDifferenciesSpotSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    os.write_string(name_);
    os.write_string(mini_game_name_);
    io::write_bool(os, difference_);
}

void FindDifferenciesSpotSceneObject::read(io::IStream& is) {
    io::read_version(is, 0, "FindDifferenciesSpotSceneObject");
    is.read_string(name_);
    is.read_string(mini_game_name_);
    io::read_bool(is, difference_);
}

// The picture is built from the two names alone, so a spot restored by read gets its renderable
// here just as a new one does. A spot "cup" of the game "attic" uses "mini_games/attic/cup" and
// "mini_games/attic/shadows/cup_shadow".
void FindDifferenciesSpotSceneObject::on_game_attached() {
    holder_ = std::make_shared<popcap::RectanglePropertyHolder>(objects_node(*this, mini_game_name_, name_),
                                                                scene_name_of(*this));
    deep_level_ = holder_->int_property("deep_level", 0);
    const std::string folder = "mini_games/" + mini_game_name_ + "/";
    renderable_ = boost::make_shared<FindDifferenciesImageRenderable>(
        folder + name_, folder + "shadows/" + name_ + "_shadow", holder_, scene_resources_of(*this), deep_level_);
    FindDifferenciesImageRenderable* picture = renderable_.get();
    // The updater holds a plain pointer to the picture, which renderable_ owns, so it must not be
    // called once the picture is gone.
    holder_->point_property("position", {0, 0}, properties::make_property_value_updater<Point>([picture](Point at) {
                                picture->set_position(at);
                            }));
}

// remove() comes before the reset because others may share the renderable, and dropping this
// reference alone would not take it off the screen.
void FindDifferenciesSpotSceneObject::on_game_detached() {
    if (renderable_) renderable_->remove();
    renderable_.reset();
    holder_.reset();
}

// ---- The mini-game ------------------------------------------------------------------------------

FindDifferenciesMiniGameSceneObject::FindDifferenciesMiniGameSceneObject() = default;
FindDifferenciesMiniGameSceneObject::FindDifferenciesMiniGameSceneObject(std::string name)
    : BoardSceneObject(std::move(name)) {}
// The board was given this object as its host and the fade-out callback captures it, so the
// references to both are released before the remaining members go.
FindDifferenciesMiniGameSceneObject::~FindDifferenciesMiniGameSceneObject() {
    board_.reset();
    packets_.reset();
}

void FindDifferenciesMiniGameSceneObject::write(io::OStream& os) const {
    io::write_version(os, 1);
    os.write_string(name_);
    io::write_sequence(os, spots_, [](io::OStream& o, const FindDifferenciesSpotPtr& spot) { io::write_shared(o, spot); });
    io::write_bool(os, complete_);
    io::write_value(os, total_count_);
    io::write_value(os, found_count_);
    // A save taken while the scene still loads has not shown the board yet.
    io::write_bool(os, board_shown_ || complete_);
}

void FindDifferenciesMiniGameSceneObject::read(io::IStream& is) {
    const std::uint32_t version = io::read_version(is, 1, "FindDifferenciesMiniGameSceneObject");
    is.read_string(name_);
    io::read_sequence(is, spots_, [](io::IStream& s, FindDifferenciesSpotPtr& spot) { io::read_shared(s, spot); });
    // Later code dereferences the spots without a check, so null entries must not stay in the
    // list.
    std::erase(spots_, nullptr);
    io::read_bool(is, complete_);
    io::read_value(is, total_count_);
    io::read_value(is, found_count_);
    // Records of version 0 have no such flag. They count as already shown, so the board comes back
    // without a fade-in.
    board_shown_ = true;
    if (version >= 1) io::read_bool(is, board_shown_);
    // Makes on_added keep the loaded spots and counts instead of drawing a new set of differences.
    restored_ = true;
}

// The reference points into spots_, so it is good only until the list changes, as it does in
// on_found.
const FindDifferenciesSpotPtr& FindDifferenciesMiniGameSceneObject::spot(std::size_t index) const {
    if (index >= spots_.size()) throw std::out_of_range("invalid vector<T> subscript");
    return spots_[index];
}

void FindDifferenciesMiniGameSceneObject::on_added() {
    // A restored play keeps its spots, which the scene holds already.
    if (restored_ || !scene()) return;
    total_count_ = found_count_ = 0;
    spots_.clear();
    const std::string scene_name = scene_name_of(*this);
    popcap_game::LayerPositions layers;
    layers.load(popcap_game::scene_mini_games_folder(scene_name) + "/" + name_, true);
    popcap_game::ResourceInfoList resources;
    if (const auto owner = scene_resources_of(*this)) owner->list_resources(resources);
    const std::string prefix = "mini_games/" + name_;

    std::vector<FindDifferenciesSpotPtr> working, candidates;
    for (const popcap_game::ResourceInfo& info : resources) {
        // Takes the resources under this game's prefix, leaves out the shadow images, and needs at
        // least one character after the separator. With the prefix "mini_games/attic", the name
        // "mini_games/attic/cup" passes and yields the object "cup".
        if (info.name.compare(0, prefix.size(), prefix) != 0 || info.name.find("_shadow") != std::string::npos ||
            info.name.size() <= prefix.size() + 1)
            continue;
        const std::string object = info.name.substr(prefix.size() + 1);
        popcap::PopCapPropertyHolder holder(objects_node(*this, name_, object), scene_name);
        popcap_game::NamedProperties entry;
        layers.find(object, entry);
        Point position{0, 0};
        entry.get_point_param("position", position);
        // The layout's position is the default for the same node that the spot binds in
        // on_game_attached. The depth below is handled in the same way.
        holder.point_property("position", position);
        int deep = 0;
        entry.get_int_param("deep_level", deep);
        holder.int_property("deep_level", deep);
        const bool difference = holder.bool_property("diff", false);
        if (std::string text; entry.get_param("shadow_offset", text)) {
            if (Point offset; read_point(text, offset)) holder.point_property("shadow_offset", offset);
        }
        auto spot = boost::make_shared<FindDifferenciesSpotSceneObject>(object, name_);
        spot->set_difference(difference);
        // Plain pictures go to the scene at once. Differences wait as candidates, since only the
        // drawn ones take part.
        if (difference) {
            candidates.push_back(spot);
        } else {
            scene()->add_object(spot);
            working.push_back(spot);
        }
    }
    popcap::PopCapPropertyHolder settings(mini_game_node(*this, name_), scene_name);
    int count = settings.int_property("diff_count", static_cast<int>(candidates.size()));
    // A diff_count of 0 means all candidates, the same as leaving the property out.
    if (count == 0) count = static_cast<int>(candidates.size());
    // Draws without repeats, as each drawn candidate leaves the list. With 5 candidates and a
    // count of 3, a first random number of 7 picks index 7 % 5 = 2, and total_count_ ends at 3. A
    // count above the number of candidates stops when none are left, so total_count_ holds what
    // was really drawn.
    while (!candidates.empty() && count != 0) {
        const std::size_t drawn = static_cast<std::size_t>(win::crt::rand()) % candidates.size();
        scene()->add_object(candidates[drawn]);
        working.push_back(candidates[drawn]);
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(drawn));
        ++total_count_;
        --count;
    }
    // The stable sort keeps spots of equal depth in the order they were added, with the plain
    // pictures ahead of the drawn differences.
    std::stable_sort(working.begin(), working.end(), [](const FindDifferenciesSpotPtr& a, const FindDifferenciesSpotPtr& b) {
        return a->deep_level() < b->deep_level();
    });
    spots_ = std::move(working);
}

void FindDifferenciesMiniGameSceneObject::on_game_attached() {
    board_.reset();
    board_created_ = false;
    // A play saved after completion but before its removal skips the board, and the first update
    // with a scene runs the closing actions.
    finished_ = complete_;
    actions_holder_ = bind_action_list(mini_game_node(*this, name_) + "/actions", scene_name_of(*this), actions_);
    packets_ = std::make_shared<PacketRenderables>(action_dispatcher());
    // Registers show_hint as the hint handler and keeps the price that show_hint returns.
    // on_game_detached gives the input back with an empty handler, as this one captures the
    // object.
    hint_price_ = take_scene_input(*this, true, [this](const popcap_game::logic::BaseAction& a) { return show_hint(a); });
}

void FindDifferenciesMiniGameSceneObject::on_game_detached() {
    board_.reset();
    packets_.reset();
    hints_.clear();
    actions_holder_.reset();
    board_created_ = false;
    take_scene_input(*this, false, {});
}

std::vector<FindDifferenciesBoardHost::Object> FindDifferenciesMiniGameSceneObject::board_objects() const {
    std::vector<FindDifferenciesBoardHost::Object> objects;
    objects.reserve(spots_.size());
    for (const FindDifferenciesSpotPtr& spot : spots_) objects.push_back({spot->name(), spot->is_difference(), spot->renderable()});
    return objects;
}

// Does nothing outside the attached state, when packets_ is empty.
void FindDifferenciesMiniGameSceneObject::add_fader(const boost::shared_ptr<AlphaFaderImageRenderable>& fader) {
    if (packets_) packets_->add(fader, 0, 2, "");
}

void FindDifferenciesMiniGameSceneObject::on_update(float seconds) {
    // The flag is set before the board is built, so creation happens once per attachment even
    // though this runs on each update.
    if (!board_created_ && !complete_ && scene_resources_loaded(*this)) {
        board_created_ = true;
        board_ = std::make_shared<FindDifferenciesMiniGameControl>(this);
        // The action carries a plain pointer, so board_ must keep the control alive while it is
        // attached.
        if (popcap_game::logic::ActionDispatcher* dispatcher = action_dispatcher())
            dispatcher->dispatch(popcap_game::logic::AttachControlAction(board_.get(), 1, -1));
        if (!board_shown_) {
            // A zero-length update lets the board settle its state before the snapshot is taken
            // for the fade-in.
            board_->update(0.0f);
            add_fader(make_board_snapshot(*board_, 0.0f, 1.0f, fade_seconds, show_board_step(board_, name_)));
        }
        board_shown_ = true;
    }
    if (board_) board_->update(seconds);
    if (packets_) packets_->remove_finished();
    std::erase_if(hints_, [](const auto& entry) { return entry.second->is_removed(); });
    // A game without drawn differences has 0 >= 0 here and completes as soon as its board exists.
    if (board_ && !complete_ && found_count_ >= total_count_) {
        complete_ = true;
        // The snapshot must be taken before the board is released. It fades out in the board's
        // place, and its end sets finished_, which lets the block below run.
        add_fader(make_board_snapshot(*board_, 1.0f, 0.0f, fade_seconds, [this] { finished_ = true; }));
        board_.reset();
    }
    if (finished_ && scene()) {
        log_mini_game("complete", name_);
        run_mini_game_actions(*this, actions_);
        // Must stay the last step, because the scene may hold the last reference to this object.
        scene()->remove_object(this);
    }
}

void FindDifferenciesMiniGameSceneObject::on_found(const std::string& name) {
    const auto it = std::find_if(spots_.begin(), spots_.end(), [&](const FindDifferenciesSpotPtr& s) { return s->name() == name; });
    // A found spot is gone from the list, so a second report of the same name ends here and is not
    // counted twice.
    if (it == spots_.end()) return;
    if (const auto hint = hints_.find(name); hint != hints_.end()) hint->second->finish();
    // Keeps the spot alive after it leaves both the list and the scene, in case name refers to the
    // string inside it.
    const FindDifferenciesSpotPtr spot = *it;
    spots_.erase(it);
    if (scene()) scene()->remove_object(spot.get());
    ++found_count_;
    if (popcap_game::logic::ActionDispatcher* dispatcher = action_dispatcher())
        dispatcher->dispatch(ItemNameAction(popcap_game::logic::events::item_by_name_change_title, name));
}

// Marks a random difference still to be found and returns the price of the hint, or 0 when none is
// left and nothing is shown.
float FindDifferenciesMiniGameSceneObject::show_hint(const popcap_game::logic::BaseAction&) {
    std::vector<FindDifferenciesSpotPtr> left;
    for (const FindDifferenciesSpotPtr& spot : spots_)
        if (spot->is_difference()) left.push_back(spot);
    if (left.empty()) return 0.0f;
    const FindDifferenciesSpotPtr& spot = left[static_cast<std::size_t>(win::crt::rand()) % left.size()];
    // Markers are kept by spot name, so a repeated hint for the same spot replaces its old marker
    // instead of adding a second one.
    auto& marker = hints_[spot->name()];
    if (marker) marker->remove();
    marker = boost::make_shared<HintRenderable>();
    Point at{0, 0};
    if (const auto& picture = spot->renderable()) {
        at = picture->rounded_position();
        // Moves from the picture's corner to its middle: at (100, 50) with an image of 40 by 30
        // the marker goes to (120, 65).
        if (const auto& image = picture->image()) at = {at.x + image->GetWidth() / 2, at.y + image->GetHeight() / 2};
    }
    marker->set_position(at);
    if (const auto resources = get_scene_object_game_resources(*this)) marker->set_image(resources->get_image("game/hint"));
    if (packets_) packets_->add(marker, 1, 0, "");
    return hint_price_;
}

// ---- The task item ------------------------------------------------------------------------------

void FindDifferenciesSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    ItemByNameSceneObject::write(os);
}

void FindDifferenciesSceneObject::read(io::IStream& is) {
    io::read_version(is, 0, "FindDifferenciesSceneObject");
    ItemByNameSceneObject::read(is);
}

// Looks up the mini-game whose name equals this item's group. Both counts stay 0 if the scene has
// none, which is also the case once the finished game has removed itself.
std::wstring FindDifferenciesSceneObject::task_title() const {
    std::uint32_t found = 0, total = 0;
    if (const auto* owner = scene())
        for (const auto& object : owner->objects())
            if (const auto* game = dynamic_cast<const FindDifferenciesMiniGameSceneObject*>(object.get());
                game && game->name() == group()) {
                found = game->found_count();
                total = game->total_count();
                break;
            }
    const std::string key = object_name_key(scene() ? scene()->name() : std::string(), objects_folder(), name());
    popcap::Skin* look = popcap::skin();
    return look ? look->formatted_text(key, {{L"%found%", std::to_wstring(found)}, {L"%total%", std::to_wstring(total)}})
                : std::wstring();
}

} // namespace orvex::brisvale
