/*
 * Draws and plays the star board: the player selects stars one after another, and each allowed
 * pair becomes a line of a constellation. The host owns the stars and constellations, while this
 * control keeps their pictures, lines, thumbs and titles in layers. The host has to load its stars
 * before calling init, which builds everything from them. A press only joins and selects; update
 * then notices a completed constellation, recolours its lines and swaps its thumb. Animations also
 * report their length to a shared timer, which update counts down.
 */
#include "orvex/brisvale/StarSkyMiniGameControl.h"

#include "orvex/brisvale/HintRenderables.h"

#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/Events.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/Skin.h>
#include <orvex/properties/ValueUpdater.h>
#include <sexy/Font.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace orvex::brisvale {

namespace {

using Point = math::Point2<int>;
using popcap_game::AlphaImageRenderableController;
using popcap_game::ImageRenderable;

// The values run from 0 for the sky to 6 for the star marker and are the layer numbers given to
// layers_.add, so reordering the names moves pictures between layers.
enum Layer { sky_layer = 0, thumb_layer, title_layer, line_layer, hint_layer, star_layer, marker_layer };

template <class T>
properties::PropertyValueUpdaterPtr updater(std::function<void(T)> f) {
    return properties::make_property_value_updater<T>(std::move(f));
}

Sexy::Color with_alpha(Sexy::Color c, int alpha) {
    c.mAlpha = alpha;
    return c;
}

} // namespace

StarSkyMiniGameControl::StarSkyMiniGameControl(StarSkyBoardHost* scene) : scene_(scene) {
    properties_ = bind_board_rectangle(*this, *scene_);
}

// The order matters for sky_titles_: their position updaters hold raw pointers to pictures that
// layers_ keeps alive, so they have to go before layers_ is cleared.
StarSkyMiniGameControl::~StarSkyMiniGameControl() {
    controllers_.clear();
    bound_.clear();
    sky_titles_.clear();
    thumbs_.clear();
    settings_.reset();
    layers_.clear();
}

void StarSkyMiniGameControl::raise_timer(float seconds) { animation_timer_ = std::max(animation_timer_, seconds); }

StarSkyMiniGameControl::LinePtr StarSkyMiniGameControl::make_line(const StarSkyStarPtr& from, const StarSkyStarPtr& to,
                                                                  float grow_time) {
    // The lambda captures the host rather than this, so looking up an image needs the host to be
    // alive but not the board.
    StarSkyBoardHost* host = scene_;
    return boost::make_shared<StarSkyStarConnectionRenderable>(
        [host](const std::string& name) { return host->scene_image(name); }, connection_dot_image_, from, to,
        grow_time);
}

// Dot image, colours and fonts are read before rebuild_lines and build_thumbs because both use
// them at once. A later colour change through an updater only replaces the stored colour; lines
// already made keep theirs.
void StarSkyMiniGameControl::init() {
    const std::string path = scene_->board_properties_name();
    const std::string manager = scene_->board_property_manager_id();
    settings_ = std::make_shared<popcap::PopCapPropertyHolder>(path, manager);
    const auto resources = scene_->scene_resources();
    layers_.add(boost::make_shared<DelayLoadSimpleImageRenderable>(settings_->property("background", ""), resources, 0),
                sky_layer);
    for (std::size_t i = 0; i < scene_->star_count(); ++i) {
        const auto star = scene_->star(i);
        auto picture = boost::make_shared<StarSkyStarImageRenderable>(scene_->star_data(i), resources, 0);
        layers_.add(picture, star_layer);
        if (star)
            star_pictures_[star->name()] = picture;
    }
    connection_dot_image_ = settings_->property("connection_dot_image", "");
    const Sexy::Color white(255, 255, 255, 255);
    connected_line_color_ = settings_->color_property(
        "connected_line_color", white, updater<const Sexy::Color&>([this](const Sexy::Color& c) { connected_line_color_ = c; }));
    not_connected_line_color_ = settings_->color_property(
        "not_connected_line_color", white,
        updater<const Sexy::Color&>([this](const Sexy::Color& c) { not_connected_line_color_ = c; }));
    line_color_hint_ = settings_->color_property(
        "line_color_hint", white, updater<const Sexy::Color&>([this](const Sexy::Color& c) { line_color_hint_ = c; }));
    active_star_image_name_ = settings_->property("active_star_image", "");
    const std::string sky_font = settings_->property("titles_on_sky_font", "");
    titles_on_sky_font_ = sky_font.empty() ? nullptr : scene_->game_font(sky_font);
    titles_on_sky_color_ = settings_->color_property("titles_on_sky_color", white);
    const std::string task_font = settings_->property("titles_on_task_font", "");
    titles_on_task_font_ = task_font.empty() ? nullptr : scene_->game_font(task_font);
    titles_on_task_color_ = settings_->color_property("titles_on_task_color", white);
    rebuild_lines();
    build_thumbs();
}

void StarSkyMiniGameControl::rebuild_lines() {
    // Each joined pair turns up twice, once from either star, so it is stored with the smaller
    // name first: A with B and B with A both become (A, B). The set spans all constellations, so a
    // pair joined in two of them is drawn once, in the colour of the first.
    std::set<std::pair<std::string, std::string>> drawn;
    for (std::size_t c = 0; c < scene_->constellation_count(); ++c) {
        const auto constellation = scene_->constellation(c);
        if (!constellation)
            continue;
        const bool complete = constellation->is_complete();
        for (const std::string& name : constellation->stars()) {
            std::set<std::string> joined;
            constellation->joined_with(name, joined);
            for (const std::string& other : joined) {
                const auto pair = std::minmax(name, other);
                if (!drawn.insert({pair.first, pair.second}).second)
                    continue;
                const auto from = scene_->find_star(name), to = scene_->find_star(other);
                if (!from || !to)
                    continue;
                // A grow time of 0, against 0.5 for a line the player draws, as these joins were
                // made earlier.
                auto line = make_line(from, to, 0);
                line->set_color(complete ? connected_line_color_ : not_connected_line_color_);
                layers_.add(line, line_layer);
                // Lines of unfinished constellations are remembered so that complete() can
                // recolour them later. Those of finished ones already have their final colour.
                if (!complete)
                    open_constellations_[constellation].push_back(line);
            }
        }
    }
}

// Gives an empty string when there is no skin or the title has no key.
std::wstring StarSkyMiniGameControl::title_text(std::size_t index) const {
    popcap::PopCapPropertyHolder node(scene_->constellation_properties_name(index) + "/on_sky_title",
                                      scene_->board_property_manager_id());
    const std::string key = node.property("title_key", "");
    return popcap::skin() && !key.empty() ? popcap::skin()->text(key) : std::wstring();
}

popcap_game::ImagePtr StarSkyMiniGameControl::render_title(const std::wstring& text, Sexy::Font& font,
                                                           const Sexy::Color& colour) const {
    const int width = font.StringWidth(text), height = font.GetHeight();
    // A text without extent gives no picture, and callers have to expect null.
    if (width <= 0 || height <= 0)
        return nullptr;
    auto picture = std::make_shared<Sexy::MemoryImage>(width, height);
    picture->Fill(0);
    Sexy::Graphics g(picture.get());
    // The y passed is the baseline, so drawing at the ascent puts the top of the text at the top
    // edge of the picture.
    font.DrawString(&g, 0, font.GetAscent(), text, colour, Sexy::Rect(0, 0, 0, 0));
    return picture;
}

void StarSkyMiniGameControl::build_thumbs() {
    thumbs_.clear();
    const std::string manager = scene_->board_property_manager_id();
    const auto resources = scene_->scene_resources();
    for (std::size_t c = 0; c < scene_->constellation_count(); ++c) {
        const auto constellation = scene_->constellation(c);
        if (!constellation)
            continue;
        const std::string name = constellation->name();
        // The entry is filled in here and copied into thumbs_ halfway through. Both copies share
        // the same pictures and holder, so later calls through entry also act on what the map
        // holds.
        ConstellationThumb entry;
        if (titles_on_task_font_)
            if (auto image = render_title(title_text(c), *titles_on_task_font_, titles_on_task_color_)) {
                entry.task_title = boost::make_shared<ImageRenderable>(std::move(image), 0);
                layers_.add(entry.task_title, title_layer);
            }
        entry.thumb = boost::make_shared<DelayLoadSimpleImageRenderable>("", resources, 0);
        entry.spot = std::make_shared<popcap::BasicSpot>();
        const std::string thumb_path = scene_->constellation_properties_name(c) + "/thumb";
        entry.spot_properties = bind_board_spot(*entry.spot, this, manager, thumb_path);
        // Has to be stored before the properties below are read: place_thumb and the updaters find
        // the entry by name and do nothing when it is missing.
        thumbs_[name] = entry;
        entry.thumb->set_resource_id(entry.spot_properties->property(
            "image_id", "", updater<const std::string&>([this, name](const std::string& id) {
                if (const auto found = thumbs_.find(name); found != thumbs_.end())
                    found->second.thumb->set_resource_id(id);
            })));
        place_thumb(name, entry.spot_properties->point_property(
                              "position", {0, 0},
                              updater<const Point&>([this, name](const Point& p) { place_thumb(name, p); })));
        if (constellation->is_complete()) {
            // A constellation that was already complete gets its final look without animation: the
            // title on the sky, and the thumb whose id has the suffix, so "bear" becomes
            // "bear_complete".
            show_sky_title(c, false);
            entry.thumb->set_resource_id(entry.thumb->resource_id() + "_complete");
        } else if (entry.task_title) {
            // The title under the thumb stays hidden until complete() fades it in, so it does not
            // give the name away early.
            entry.task_title->set_visible(false);
        }
        layers_.add(entry.thumb, thumb_layer);
    }
}

// Centres the title under the thumb. With p = (100, 50), a spot of 80 by 60 and a title 50 wide,
// the title goes to (115, 110). A title wider than the spot sticks out evenly on both sides: at
// width 100 its x is 90.
void StarSkyMiniGameControl::place_thumb(const std::string& name, Point p) {
    const auto found = thumbs_.find(name);
    if (found == thumbs_.end())
        return;
    ConstellationThumb& entry = found->second;
    entry.thumb->set_position(p);
    if (entry.task_title && entry.task_title->image()) {
        const math::Dimensions2<int> d = entry.spot_properties->dimensions();
        const int width = entry.task_title->image()->GetWidth();
        entry.task_title->set_position(Point{p.x + (d.width - width) / 2, p.y + d.height});
    }
}

// Does nothing when no font is set for titles on the sky. With animate the title fades in over one
// second, otherwise it appears at full strength.
void StarSkyMiniGameControl::show_sky_title(std::size_t index, bool animate) {
    if (!titles_on_sky_font_)
        return;
    auto image = render_title(title_text(index), *titles_on_sky_font_, titles_on_sky_color_);
    auto spot = std::make_shared<popcap::BasicSpot>();
    auto holder = bind_board_spot(*spot, this, scene_->board_property_manager_id(),
                                  scene_->constellation_properties_name(index) + "/on_sky_title");
    // The designer sees the title's extent.
    if (image && popcap::debug_design_mode())
        holder->set_dimensions({image->GetWidth(), image->GetHeight()});
    auto picture = boost::make_shared<ImageRenderable>(std::move(image), 0);
    // The updater gets a raw pointer, so the holder does not keep the picture alive; the picture
    // itself is owned by layers_.
    ImageRenderable* shown = picture.get();
    shown->set_position(holder->point_property(
        "position", {0, 0}, updater<const Point&>([shown](const Point& p) { shown->set_position(p); })));
    // Spot and holder have to be kept, or they would be destroyed at the end of this call and the
    // title could no longer follow its position property.
    sky_titles_.emplace_back(std::move(spot), std::move(holder));
    if (animate) {
        picture->set_alpha(0);
        controllers_.add(boost::make_shared<AlphaImageRenderableController>(picture, 0.0f, 1.0f, 1.0f));
    }
    layers_.add(picture, title_layer);
}

// Takes a point relative to the board. The scan runs from the last star to the first, and the
// first rectangle that contains the point wins, even if another star's centre is nearer. When no
// rectangle is hit, the star with the nearest centre is taken if it lies within pick_radius.
StarSkyStarPtr StarSkyMiniGameControl::star_at(Point p) const {
    StarSkyStarPtr nearest;
    float nearest_distance = std::numeric_limits<float>::infinity();
    for (std::size_t i = scene_->star_count(); i-- > 0;) {
        const auto star = scene_->star(i);
        if (!star)
            continue;
        if (math::Rect2(star->position(), star->size()).inside(p))
            return star;
        const Point c = star->centre();
        const float distance = std::hypot(float(p.x - c.x), float(p.y - c.y));
        if (distance < nearest_distance) {
            nearest_distance = distance;
            nearest = star;
        }
    }
    // Without stars the distance is still infinity, which fails this test and gives null.
    return nearest_distance <= pick_radius ? nearest : nullptr;
}

popcap::EventFilterResult StarSkyMiniGameControl::filter_event(const popcap::events::Event& event) {
    return dynamic_cast<const popcap::events::CursorEvent*>(&event) != nullptr;
}

popcap::EventProcessResult StarSkyMiniGameControl::process_event(const popcap::events::Event& event) {
    // An event that another control is already processing is left alone.
    if (event.processing_control())
        return false;
    const auto* cursor = dynamic_cast<const popcap::CursorEvent*>(&event);
    if (!cursor)
        return false;
    // Cursor movement is claimed over the board but changes nothing.
    if (dynamic_cast<const popcap::PositionEvent*>(&event))
        return inside(cursor->position());
    if (!dynamic_cast<const popcap::SelectPressEvent*>(&event) || !inside(cursor->position()))
        return false;
    // Stars are placed relative to the board: a cursor at (300, 200) on a board at (100, 50) is
    // looked up at (200, 150).
    const Point origin = absolute_position();
    const auto hit = star_at({cursor->position().x - origin.x, cursor->position().y - origin.y});
    if (hit && active_star_) {
        // One press adds at most one line. The constellations are tried from last to first, and
        // the first that allows the pair and has not joined it yet takes it.
        for (std::size_t c = scene_->constellation_count(); c-- > 0;) {
            const auto constellation = scene_->constellation(c);
            if (!constellation || constellation->is_joined(active_star_->name(), hit->name()) ||
                !constellation->can_join(active_star_->name(), hit->name()))
                continue;
            auto line = make_line(active_star_, hit, 0.5f);
            line->set_color(not_connected_line_color_);
            layers_.add(line, line_layer);
            // The line is listed under its constellation here; if the join completes it, update()
            // finds the entry and runs complete().
            open_constellations_[constellation].push_back(line);
            constellation->join(active_star_->name(), hit->name());
            raise_timer(0.5f);
            break;
        }
    }
    // The star just hit becomes the start of the next line, whether or not a line was drawn. A
    // press on empty sky passes null and so clears the selection; a press on the active star
    // leaves it selected.
    if (hit != active_star_)
        select(hit);
    return true;
}

// Moves the selection and its marker. The old marker fades out while the new one fades in, each
// with a controller of its own, so both can be on screen together.
void StarSkyMiniGameControl::select(const StarSkyStarPtr& star) {
    if (active_star_)
        if (const auto old = star_markers_.find(active_star_->name()); old != star_markers_.end()) {
            StarMarker& marker = old->second;
            // The alpha is read before finish() is called, so that the fade-out starts from what
            // is on screen. Its length follows the alpha: 0.6 takes 0.15 seconds and a full marker
            // 0.25.
            const float a = marker.picture->alpha();
            if (marker.controller)
                marker.controller->finish();
            marker.controller = boost::make_shared<AlphaImageRenderableController>(marker.picture, a, 0.0f, a * 0.25f);
            // A weak pointer, so the callback does not keep the picture alive and does nothing
            // when it is gone.
            const boost::weak_ptr<ImageRenderable> picture = marker.picture;
            marker.controller->set_on_finish([picture] {
                if (const auto shown = picture.lock())
                    shown->remove();
            });
            controllers_.add(marker.controller);
            raise_timer(a * 0.25f);
        }
    active_star_ = star;
    // The picture is fetched at the first selection and then reused. If there is none, the star is
    // still active and can be joined, only without a marker.
    if (!active_star_picture_)
        active_star_picture_ = scene_->scene_image(active_star_image_name_);
    if (!active_star_ || !active_star_picture_)
        return;
    StarMarker& marker = star_markers_[active_star_->name()];
    // A marker that has faded out was removed from the layers, so a new picture is made for it.
    if (!marker.picture || marker.picture->is_removed()) {
        marker.picture = boost::make_shared<ImageRenderable>(active_star_picture_, 0);
        marker.picture->set_alpha(0);
        layers_.add(marker.picture, marker_layer);
    }
    float from = 0, time = 0.5f;
    if (marker.controller && !marker.controller->is_finished()) {
        from = marker.picture->alpha();
        // The time shrinks with the way left to go: from alpha 0.4 it is (1 - 0.4) * 0.5 = 0.3
        // seconds.
        time = (1 - from) * 0.5f;
        marker.controller->finish();
    }
    marker.controller = boost::make_shared<AlphaImageRenderableController>(marker.picture, from, 1.0f, time);
    raise_timer(time);
    // Centres the picture on the star: 40 by 40 around (100, 80) starts at (80, 60).
    const Point c = active_star_->centre();
    marker.picture->set_position(
        Point{c.x - active_star_picture_->GetWidth() / 2, c.y - active_star_picture_->GetHeight() / 2});
    controllers_.add(marker.controller);
}

// Returns the number of constellations when there is no match, which complete() tests before it
// uses the index.
std::size_t StarSkyMiniGameControl::index_of(const StarSkyConstellationPtr& constellation) const {
    for (std::size_t c = 0; c < scene_->constellation_count(); ++c)
        if (scene_->constellation(c) == constellation)
            return c;
    return scene_->constellation_count();
}

// Plays the one-second change to the finished look. The list belongs to the entry in
// open_constellations_, so update() erases that entry only after this returns.
void StarSkyMiniGameControl::complete(const StarSkyConstellationPtr& constellation, LineList& lines) {
    for (const auto& line : lines)
        line->fade_to(connected_line_color_, 1.0f);
    const std::size_t index = index_of(constellation);
    if (index < scene_->constellation_count())
        show_sky_title(index, true);
    if (const auto found = thumbs_.find(constellation->name()); found != thumbs_.end()) {
        ConstellationThumb& entry = found->second;
        // Old and new thumb cross-fade, so both exist for a second. The callback holds the old one
        // until it has been removed, while entry.thumb already names the new one and place_thumb
        // moves that.
        auto old = entry.thumb;
        old->set_alpha(1);
        auto fade_out = boost::make_shared<AlphaImageRenderableController>(old, 1.0f, 0.0f, 1.0f);
        fade_out->set_on_finish([old] { old->remove(); });
        controllers_.add(fade_out);
        entry.thumb = boost::make_shared<DelayLoadSimpleImageRenderable>(old->resource_id() + "_complete",
                                                                         scene_->scene_resources(), 0);
        entry.thumb->set_position(old->position());
        entry.thumb->set_alpha(0);
        layers_.add(entry.thumb, thumb_layer);
        controllers_.add(boost::make_shared<AlphaImageRenderableController>(entry.thumb, 0.0f, 1.0f, 1.0f));
        if (entry.task_title) {
            entry.task_title->set_visible(true);
            entry.task_title->set_alpha(0);
            controllers_.add(boost::make_shared<AlphaImageRenderableController>(entry.task_title, 0.0f, 1.0f, 1.0f));
        }
    }
    raise_timer(1.0f);
}

// Advances the animations first, so the checks below see this frame's colours and fades. Entries
// are erased while iterating, hence each loop continues from the iterator that erase returns.
void StarSkyMiniGameControl::update(float seconds) {
    controllers_.update(seconds);
    layers_.update(seconds);
    if (animation_timer_ > 0)
        animation_timer_ -= seconds;
    for (auto hint = hints_.begin(); hint != hints_.end();) {
        LineList& lines = hint->second;
        for (auto line = lines.begin(); line != lines.end();) {
            // A hint line passes through here in stages: it is left alone while fading in, then
            // sent back to alpha 0 over two seconds, and removed once it rests there.
            if ((*line)->is_fading()) {
                ++line;
            } else if ((*line)->color().mAlpha == 0) {
                (*line)->remove();
                line = lines.erase(line);
            } else {
                (*line)->fade_to(with_alpha((*line)->color(), 0), 2.0f);
                raise_timer(2.0f);
                ++line;
            }
        }
        if (lines.empty()) {
            // The marker ends only after its last line is gone. Its remaining life is added to the
            // timer before it is told to finish.
            raise_timer(hint->first->life_left());
            hint->first->finish();
            hint = hints_.erase(hint);
        } else {
            ++hint;
        }
    }
    for (auto entry = open_constellations_.begin(); entry != open_constellations_.end();) {
        if (entry->first->is_complete()) {
            complete(entry->first, entry->second);
            entry = open_constellations_.erase(entry);
        } else {
            ++entry;
        }
    }
}

// Shows the whole pattern of a constellation by joining its stars in a scratch copy. The copy
// receives only the name and star list, so the player's own constellation is not changed.
void StarSkyMiniGameControl::show_hint(const StarSkyConstellation& constellation) {
    StarSkyConstellation scratch(constellation.name(), constellation.stars());
    std::vector<StarSkyStarPtr> stars;
    // The box starts inside out, so left <= right holds only if at least one star was found. The
    // marker then goes to its centre: 100 to 300 gives x = 200.
    int left = std::numeric_limits<int>::max(), top = left, right = std::numeric_limits<int>::min(), bottom = right;
    for (const std::string& name : scratch.stars()) {
        const auto star = scene_->find_star(name);
        // Unknown stars are kept as null so that stars[e] stays in step with star_name(e).
        stars.push_back(star);
        if (!star)
            continue;
        left = std::min(left, star->position().x);
        top = std::min(top, star->position().y);
        right = std::max(right, star->position().x + star->size().width);
        bottom = std::max(bottom, star->position().y + star->size().height);
    }
    auto marker = boost::make_shared<HintRenderable>();
    marker->set_image(scene_->game_image("game/hint"));
    if (left <= right)
        marker->set_position({left + (right - left) / 2, top + (bottom - top) / 2});
    layers_.add(marker, hint_layer);
    // This creates the entry even if no line follows, so the next update ends a marker that has no
    // lines.
    LineList& lines = hints_[marker];
    for (std::size_t e = 0; e + 1 < stars.size(); ++e) {
        // A pair that the chain passes twice gets one line: A, B, C, A, B gives A-B, B-C and C-A,
        // and the second A-B is skipped.
        if (scratch.is_joined(scratch.star_name(e), scratch.star_name(e + 1)))
            continue;
        scratch.join(scratch.star_name(e), scratch.star_name(e + 1));
        if (!stars[e] || !stars[e + 1])
            continue;
        auto line = make_line(stars[e], stars[e + 1], 0);
        line->set_color(with_alpha(line_color_hint_, 0));
        // The fade has to start right away: update() would remove a line that rests at alpha 0.
        line->fade_to(line_color_hint_, 2.0f);
        layers_.add(line, hint_layer);
        lines.push_back(line);
        raise_timer(2.0f);
    }
}

// A marker that has faded out and been removed is reported as null, like one that never existed.
boost::shared_ptr<ImageRenderable> StarSkyMiniGameControl::star_marker(const std::string& name) const {
    const auto found = star_markers_.find(name);
    return found == star_markers_.end() || !found->second.picture || found->second.picture->is_removed()
               ? nullptr
               : found->second.picture;
}

boost::shared_ptr<StarSkyStarImageRenderable> StarSkyMiniGameControl::star_picture(const std::string& name) const {
    const auto found = star_pictures_.find(name);
    return found == star_pictures_.end() ? nullptr : found->second;
}

void StarSkyMiniGameControl::on_draw(Sexy::Graphics* g) {
    if (g)
        layers_.draw(*g);
}

} // namespace orvex::brisvale
