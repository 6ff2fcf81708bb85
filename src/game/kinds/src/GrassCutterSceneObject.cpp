/*
 * Lets the player drive a mower over a grass picture by clicking, and clears the grass along its
 * way by lowering the picture's alpha with a brush. A click appends a target to the path and
 * starts a move; updates first turn the mower to its new heading, then drive it and stamp the
 * brush at fixed distances. The path is what gets saved, and the cut picture is rebuilt from it
 * when needed. Both ways of cutting use the same stamp positions, so a loaded game shows the same
 * swath.
 */
#include "orvex/brisvale/GrassCutterSceneObject.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/ClippedRows.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <m/log.h>
#include <m/stream.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueUpdater.h>
#include <sexy/MemoryImage.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvex::brisvale {

namespace logic = popcap_game::logic;
namespace props = properties;

namespace {

constexpr float two_pi = 6.2831855f;

LogChannel& mower_log() {
    static LogChannel channel("grass_cutter", log_warning);
    return channel;
}

// A heading that is no number would keep the mower turning for ever.
float finite_heading(float heading, const char* from) {
    if (std::isfinite(heading)) return heading;
    ORVEX_LOG(mower_log()) << "grass cutter heading from " << from << " is no number: 0 is used" << std::endl;
    return 0.0f;
}

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, so a segment walked to
// the left rounds as the mirror image of one walked to the right.
std::int64_t round_half_away(double v) {
    return std::int64_t(v < 0.0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// A path segment walked by distance, in double so that far points (a damaged
// save) neither overflow nor lose the stamps' places.
struct Segment {
    math::Point2<int> a;
    double dx, dy, length;
    Segment(math::Point2<int> from, math::Point2<int> to)
        : a(from), dx(double(to.x) - from.x), dy(double(to.y) - from.y), length(std::sqrt(dx * dx + dy * dy)) {}

    // Points of the segment lie between its ends, so they fit an int.
    math::Point2<int> at(double d) const {
        // The length must be above zero here; callers test for a segment without length first.
        const double t = d / length;
        return {int(a.x + round_half_away(dx * t)), int(a.y + round_half_away(dy * t))};
    }

    // The distances between which a stamp centred on the segment can reach
    // the picture; first > second when it never does.
    std::pair<double, double> reach(const Sexy::Image& picture, const Sexy::Image& brush) const {
        // Clips the segment against the picture one axis at a time, narrowing the range of
        // distances lo to hi. A far end point then costs no loop over stamps that miss the
        // picture.
        double lo = 0.0, hi = length;
        const auto clip = [&](double start, double delta, int side, int brush_side) {
            // The range of centre coordinates at which the brush can touch this axis, with two
            // pixels to spare for rounding. For a side of 100 and a brush side of 10 it runs from
            // -7 to 107.
            const double min = double(brush_side / 2 - brush_side) - 2.0, max = double(side + brush_side / 2) + 2.0;
            if (delta == 0.0) {
                // A segment that does not move on this axis is either within reach all along or
                // never. As lo is never below 0 and hi can only shrink, -1 marks the range as
                // empty for good.
                if (start < min || start > max) hi = -1.0;
                return;
            }
            // Turns the two coordinates into distances along the segment. With start -50, delta
            // 200, length 200 and the range -7 to 107, the result is 43 to 157. A negative delta
            // gives them in reverse order, hence the swap.
            double d0 = (min - start) * length / delta, d1 = (max - start) * length / delta;
            if (d0 > d1) std::swap(d0, d1);
            lo = std::max(lo, d0);
            hi = std::min(hi, d1);
        };
        clip(a.x, dx, picture.GetWidth(), brush.GetWidth());
        clip(a.y, dy, picture.GetHeight(), brush.GetHeight());
        return {lo, hi};
    }
};

// The first stamp distance, a whole number of steps, at or after the distance.
double first_stamp_from(double distance, double stride) { return std::ceil(distance / stride) * stride; }

} // namespace

// Lowers the picture's alpha to at most 255 minus the brush's alpha and leaves the colour alone. A
// brush alpha of 200 takes 255 down to 55, and a later stamp of 100 leaves it at 55, since 155 is
// larger. Overlapping or repeated stamps thus give the same result in any order. The caller
// reports the change with BitsChanged.
void cut_grass_stamp(Sexy::MemoryImage& picture, Sexy::Image& brush, math::Point2<int> centre) {
    for_each_clipped_row(picture, brush, centre, [](std::uint32_t* t, const std::uint32_t* s, int width) {
        int x = 0;
#if defined(__SSE2__)
        // Byte by byte: the alpha byte takes the smaller of its own and the
        // brush's inverted one, the colour bytes the smaller of theirs and 255.
        const __m128i colours = _mm_set1_epi32(0x00FFFFFF);
        // Four pixels go at a time and the loop below takes the rest: a width of 10 is 8 here and
        // 2 there. The loads and stores are the unaligned kind because a clipped row can start at
        // any pixel.
        for (; x + 4 <= width; x += 4) {
            const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + x));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            // Inverting a byte equals 255 minus it, so the alpha byte matches the plain loop. The
            // OR sets the colour bytes to 255, which the minimum then ignores.
            const __m128i keep = _mm_or_si128(_mm_andnot_si128(b, _mm_set1_epi32(-1)), colours);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(t + x), _mm_min_epu8(g, keep));
        }
#endif
        for (; x < width; ++x) {
            const std::uint32_t m = 255u - (s[x] >> 24);
            t[x] = (std::min(m, t[x] >> 24) << 24) | (t[x] & 0xFFFFFFu);
        }
    });
}

void cut_grass_segment(Sexy::MemoryImage& picture, Sexy::Image& brush, math::Point2<int> a, math::Point2<int> b,
                       std::uint32_t step) {
    // Stamps lie at whole multiples of the step from a, and b gets one only if the length is such
    // a multiple: length 10 with step 4 stamps at 0, 4 and 8. Equal ends stamp nothing.
    const Segment segment(a, b);
    if (segment.length <= 0.0) return;
    const double stride = double(std::max<std::uint32_t>(step, 1));
    const auto [near, far] = segment.reach(picture, brush);
    for (double d = first_stamp_from(near, stride); d <= far; d += stride)
        cut_grass_stamp(picture, brush, segment.at(d));
}

GrassCutterSceneObject::~GrassCutterSceneObject() = default;

// The cut picture and a move under way are not written. The target of a move joins the path at the
// click, so after loading that move counts as finished.
void GrassCutterSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    MaterialSceneObject::write(os);
    io::write_sequence(os, path_, [](io::OStream& o, const math::Point2<int>& p) {
        io::write_value(o, std::int32_t(p.x));
        io::write_value(o, std::int32_t(p.y));
    });
    io::write_value(os, heading_);
    io::write_bool(os, start_angle_read_);
}

void GrassCutterSceneObject::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    MaterialSceneObject::read(is);
    // The order must mirror write. The closing 8 is the size of one saved point, two 32-bit
    // integers.
    io::read_sequence(
        is, path_,
        [](io::IStream& i, math::Point2<int>& p) {
            std::int32_t x = 0, y = 0;
            io::read_value(i, x);
            io::read_value(i, y);
            p = {x, y};
        },
        true, 8);
    io::read_value(is, heading_);
    heading_ = finite_heading(heading_, "the save");
    io::read_bool(is, start_angle_read_);
    // The old picture belongs to the old path; dropping it makes create_renderable cut a new one
    // from the points just read.
    cut_image_.reset();
    move_.reset();
}

// An empty name or missing resources leave no brush, and then neither cutting routine of this
// object draws anything. A new brush affects later stamps but does not recut an existing picture.
void GrassCutterSceneObject::set_dodge_image(const std::string& name) {
    const auto resources = get_object_scene_resources(*this);
    brush_ = resources && !name.empty() ? resources->get_image(name) : nullptr;
}

void GrassCutterSceneObject::set_grass_cutter_image(const std::string& name) {
    const auto resources = get_object_scene_resources(*this);
    mower_image_ = resources && !name.empty() ? resources->get_image(name) : nullptr;
    // The former mower is taken out first, as this also runs when the property changes later.
    if (mower_) {
        mower_->remove();
        mower_.reset();
    }
    mower_ = boost::make_shared<SceneObjectRenderable>(mower_image_, nullptr,
                                                       std::weak_ptr<properties::PropertyHolder>(), 0);
    const auto* owner = dynamic_cast<const BrisvaleScene*>(scene());
    if (logic::ActionDispatcher* dispatcher = action_dispatcher())
        dispatcher->dispatch(logic::AddRenderableAction(mower_, 0, owner ? owner->layer_index() : 0));
}

void GrassCutterSceneObject::on_resources_loaded() {
    if (popcap::PopCapPropertyHolder* holder = property_holder()) {
        // The settings are a child node of the object's own properties. The updaters registered on
        // it below point into this object, and the holder is let go at detach.
        settings_ = std::make_shared<popcap::PopCapPropertyHolder>(holder->properties_name() + "/grasscutter",
                                                                   holder->property_manager_id());
        popcap::PopCapPropertyHolder& s = *settings_;
        // A step of 0 would never move the cut on.
        const auto set_step = [this](int step) { dodge_step_ = std::uint32_t(std::max(step, 1)); };
        // The same function takes the first value and later changes, so the lower limit of 1 holds
        // for both.
        set_step(s.int_property("dodge_step", 1, props::make_property_value_updater<int>(set_step)));
        speed_ = s.float_property("speed", 100.0f, props::make_value_updater(&speed_));
        rotation_speed_ = s.float_property("rotation_speed", 3.1415927f, props::make_value_updater(&rotation_speed_));
        rotation_centre_ =
            s.point_property("rotation_center", {0, 0}, props::make_value_updater(&rotation_centre_));
        // The flag is saved with the heading, so the configured angle applies once and does not
        // overwrite the heading of a loaded game.
        if (!start_angle_read_) {
            heading_ = finite_heading(s.float_property("start_angle", 0.0f), "\"start_angle\"");
            start_angle_read_ = true;
        }
        // A loaded path already has its starting point. In a new game this point is where the
        // first move begins.
        if (path_.empty()) path_.push_back(s.point_property("start_pos", {0, 0}));
        const auto text_updater = [](auto apply) { return props::make_property_value_updater<std::string>(apply); };
        const auto dodge = [this](const std::string& name) { set_dodge_image(name); };
        dodge(s.property("dodge_image", "", text_updater(dodge)));
        const auto mower = [this](const std::string& name) { set_grass_cutter_image(name); };
        mower(s.property("grass_cutter", "", text_updater(mower)));
    }
    const auto resources = get_object_scene_resources(*this);
    // The grass image, brush, step and path are all set before the base class takes its turn, so a
    // create_renderable made from there has what it needs.
    grass_image_ = resources ? resources->get_image(resource_id()) : nullptr;
    MaterialSceneObject::on_resources_loaded();
    if (mower_) {
        // The mower was made with depth 0 and no turn, so its real depth, one above the grass, its
        // heading and its place at the end of the path are set here.
        mower_->set_depth(deep_level() + 1);
        mower_->set_rotation(heading_, float(rotation_centre_.x), float(rotation_centre_.y));
        if (!path_.empty()) place_mower(path_.back());
    }
}

SceneObjectRenderablePtr GrassCutterSceneObject::create_renderable(SceneResourcesObject* /*resources*/) {
    // An existing cut picture is reused, which keeps the grass cut so far. Otherwise a copy of the
    // grass is cut between neighbouring path points, so the shared image stays whole; a path of
    // one point cuts nothing.
    if (!cut_image_ && grass_image_ && brush_) {
        auto image = popcap::copy_to_memory_image(grass_image_.get());
        for (auto it = path_.begin(); it != path_.end() && std::next(it) != path_.end(); ++it)
            cut_grass_segment(*image, *brush_, *it, *std::next(it), dodge_step_);
        image->BitsChanged();
        cut_image_ = std::move(image);
    }
    return boost::make_shared<SceneObjectRenderable>(cut_image_, nullptr, std::weak_ptr<properties::PropertyHolder>(),
                                                     deep_level());
}

void GrassCutterSceneObject::on_lb_down(math::Point2<int> point) {
    // Clicks during a move are ignored, not queued.
    if (move_) return;
    const math::Point2<int> at = position();
    // The path is kept relative to the object: with the object at (100, 50), a click at (130, 90)
    // becomes (30, 40).
    const math::Point2<int> target{point.x - at.x, point.y - at.y};
    auto move = std::make_shared<GrassCutterMoveData>();
    move->from = path_.empty() ? target : path_.back();
    move->to = target;
    // The old heading must be taken before heading_ is overwritten below; on_update turns from the
    // one to the other.
    move->start_angle = move->current_angle = heading_;
    move->last_cut = move->current = move->from;
    move_ = move;
    path_.push_back(target);
    heading_ = popcap_game::heading_between(move->from, move->to);
}

void GrassCutterSceneObject::place_mower(math::Point2<int> point) {
    if (!mower_) return;
    const math::Point2<int> at = position();
    // Shifts the picture so that its rotation centre, not its corner, lies on the path. With the
    // object at (100, 50), the point (30, 40) and a centre of (8, 6), the picture goes to (122,
    // 84).
    mower_->set_position({at.x + point.x - rotation_centre_.x, at.y + point.y - rotation_centre_.y});
}

// Stamps along the move at the distances of the whole segment's stamps, so
// the live picture matches the one rebuilt from the path.
void GrassCutterSceneObject::cut_along_move(float up_to) {
    // Needs a move in progress. Progress is kept in next_stamp, so calls with a growing distance
    // do not stamp a place twice.
    GrassCutterMoveData& m = *move_;
    const Segment segment(m.from, m.to);
    if (!cut_image_ || !brush_ || segment.length <= 0.0) return;
    const double stride = double(dodge_step_);
    const auto [near, far] = segment.reach(*cut_image_, *brush_);
    if (m.next_stamp < near) m.next_stamp = first_stamp_from(near, stride);
    bool stamped = false;
    // With a stride of 4, next_stamp at 8 and 13 travelled, this stamps at 8 and 12 and leaves 16
    // for a later frame.
    while (m.next_stamp <= std::min({double(up_to), segment.length, far})) {
        m.last_cut = segment.at(m.next_stamp);
        cut_grass_stamp(*cut_image_, *brush_, m.last_cut);
        m.next_stamp += stride;
        stamped = true;
    }
    if (stamped) cut_image_->BitsChanged();
}

void GrassCutterSceneObject::on_update(float seconds) {
    MaterialSceneObject::on_update(seconds);
    if (!move_) return;
    GrassCutterMoveData& m = *move_;
    const float target = heading_, start = m.start_angle;
    // Turning comes first and the driving waits: even the frame that reaches the heading returns
    // before the mower moves.
    if (m.current_angle != target) {
        float& c = m.current_angle;
        const float step = rotation_speed_ * seconds;
        if (!popcap::makes_progress(rotation_speed_)) {
            c = target; // a speed that would never bring it round turns it at once
        } else if (target > start) {
            // The shorter way round is chosen. From 0.5 to 1.5 the angle simply rises. From 0.5 to
            // 6.0 it falls through 0 until it passes -0.28, the same direction as 6.0, and is then
            // set to 6.0. An exact half turn goes downwards.
            if (target - start < start + two_pi - target) {
                c += step;
                if (c > target) c = target;
            } else {
                c -= step;
                if (c + two_pi < target) c = target;
            }
        } else {
            // The mirror case: from 6.0 to 0.5 the angle rises past a full turn to 6.78 and is
            // then set back to 0.5.
            if (start - target > target + two_pi - start) {
                c += step;
                if (c > target + two_pi) c = target;
            } else {
                c -= step;
                if (c < target) c = target;
            }
        }
        if (mower_) mower_->set_rotation(c, float(rotation_centre_.x), float(rotation_centre_.y));
        return;
    }
    const Segment segment(m.from, m.to);
    const float length = float(segment.length);
    // A speed that would never bring the mower there (0, below, not finite) lands it at once.
    m.travelled = popcap::makes_progress(speed_) ? m.travelled + speed_ * seconds : length;
    if (length >= m.travelled) {
        // A click on the spot where the mower stands gives a length of 0, which the segment cannot
        // divide by.
        m.current = length > 0.0f ? segment.at(m.travelled) : m.from;
        cut_along_move(m.travelled);
        place_mower(m.current);
    }
    // When the distance is met exactly, both blocks run; the second cut then finds no stamps left.
    // The mower is put on the clicked point itself, free of rounding.
    if (length <= m.travelled) {
        // The arriving frame's part of the swath is cut too.
        cut_along_move(length);
        place_mower(m.to);
        // Opens the object to the next click. The reference m must not be used after this.
        move_.reset();
    }
}

void GrassCutterSceneObject::on_game_detached() {
    MaterialSceneObject::on_game_detached();
    // The mower is taken out by hand because this object added it itself. The path and the cut
    // picture stay for a later attach.
    if (mower_) {
        mower_->remove();
        mower_.reset();
    }
    settings_.reset();
}

} // namespace orvex::brisvale
