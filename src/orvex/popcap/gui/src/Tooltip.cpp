/*
 * Draws a tooltip box: a skin image is cut into nine pieces, whose corners keep their size while
 * edges and centre stretch round a content control. The constructor reads borders and paddings
 * from the skin's properties, then set_frame_image cuts the image and builds the textured meshes.
 * Later property changes set dirty flags in Impl, and on_draw calls update_frame, which rebuilds,
 * lays out and places the pieces in that order before rendering. Mirroring acts on the frame
 * through a matrix and on the content through swapped paddings, so the content itself is not drawn
 * reversed.
 */
#include "orvex/popcap/Tooltip.h"

#include "orvex/popcap/Skin.h"
#include "orvex/popcap/a3d/Animation.h"

#include <m/clock.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/properties/ValueUpdater.h>
#include <sexy/Graphics.h>
#include <sexy/Image.h>
#include <sexy/WidgetManager.h>

#include <algorithm>
#include <array>

namespace orvex::popcap {

namespace {

// Rounds to the nearest whole number for values from 0 up: 7.5 gives 8, 7.4 gives 7.
int rounded(float value) { return static_cast<int>(value + 0.5f); }

// The loops over sides count from 0 to 3, so this order must match side_names; it is also the
// index into border and padding.
enum Side { side_left, side_top, side_right, side_bottom };

constexpr const char* side_names[] = {"left", "top", "right", "bottom"};

} // namespace

const char* Tooltip::piece_name(int piece) {
    static const char* const names[] = {"left",     "top",       "right",       "bottom",      "center",
                                        "left_top", "right_top", "left_bottom", "right_bottom"};
    return piece >= 0 && piece < piece_count ? names[piece] : "";
}

struct Tooltip::Impl {
    // Insets in image pixels. Mirroring leaves them alone, since the frame is placed unmirrored
    // and then turned as a whole.
    std::array<float, 4> border{};
    // In screen orientation: a mirrored tooltip keeps them swapped.
    std::array<int, 4> padding{};
    std::shared_ptr<Sexy::Image> frame_image;
    std::shared_ptr<Control> content;
    std::string skin_path;
    bool flipped_h = false;
    bool flipped_v = false;
    math::Matrix4 transform = math::Matrix4::identity();
    std::array<Cell, piece_count> cells{};
    // place_dirty asks for new positions and scales, rebuild_dirty for a new cut of the image,
    // layout_dirty for moving the content and resizing the box.
    bool place_dirty = true;
    bool rebuild_dirty = true;
    bool layout_dirty = true;
    std::shared_ptr<a3d::Animation> animation;
    // The object of each piece; empty for a piece of no size.
    std::array<std::shared_ptr<a3d::Object>, piece_count> objects{};
    std::unique_ptr<PopCapPropertyHolder> border_holder;
    std::unique_ptr<PopCapPropertyHolder> padding_holder;

    // The padding a skin key sets: the opposite side while that axis is mirrored.
    int padding_slot(int side) const {
        // While left and right are swapped, a new value for the skin's left key belongs in the
        // right slot; in its own slot it would show on the wrong side.
        if (flipped_h && (side == side_left || side == side_right)) return side == side_left ? side_right : side_left;
        if (flipped_v && (side == side_top || side == side_bottom)) return side == side_top ? side_bottom : side_top;
        return side;
    }
};

Tooltip::Tooltip(const std::string& skin_path, const std::string& property_manager_id)
    : impl_(std::make_unique<Impl>()) {
    widget()->mHasAlpha = true;
    Impl& d = *impl_;
    d.skin_path = skin_path;
    d.border_holder = std::make_unique<PopCapPropertyHolder>(skin_path + "/border", property_manager_id);
    d.padding_holder = std::make_unique<PopCapPropertyHolder>(skin_path + "/padding", property_manager_id);
    // The updaters capture this and write through impl_, so the tooltip must stay at the same
    // address while they can be called.
    for (int side = 0; side < 4; ++side) {
        d.border[side] = d.border_holder->float_property(
            side_names[side], 0.0f, properties::make_property_value_updater<float>([this, side](float value) {
                impl_->border[side] = value;
                impl_->rebuild_dirty = true;
            }));
    }
    // Runs after the borders are known, because a padding missing from the skin falls back to its
    // rounded border: a left border of 7.6 gives a left padding of 8. The fallback is worked out
    // once and does not follow a later border change.
    for (int side = 0; side < 4; ++side) {
        d.padding[side] = d.padding_holder->int_property(
            side_names[side], rounded(d.border[side]), properties::make_property_value_updater<int>([this, side](int value) {
                impl_->padding[impl_->padding_slot(side)] = value;
                impl_->layout_dirty = true;
            }));
    }
    std::shared_ptr<Sexy::Image> image;
    if (Skin* look = skin()) image = look->find_image(skin_path);
    set_frame_image(std::move(image));
}

Tooltip::Tooltip(const std::string& skin_path, std::shared_ptr<Control> content,
                 const std::string& property_manager_id)
    : Tooltip(skin_path, property_manager_id) {
    set_content(std::move(content));
}

Tooltip::~Tooltip() {
    // Only the pop-up this tooltip is; a box inside another control leaves
    // the manager's pop-up alone.
    if (is_shown()) widget()->GetWidgetManager()->RemovePopupCommandWidget();
    impl_.reset();
}

void Tooltip::set_content(std::shared_ptr<Control> content) {
    if (content) add_child(content.get());
    impl_->content = std::move(content);
    layout();
}

const std::shared_ptr<Control>& Tooltip::content() const { return impl_->content; }
const std::shared_ptr<Sexy::Image>& Tooltip::frame_image() const { return impl_->frame_image; }
const std::string& Tooltip::skin_path() const { return impl_->skin_path; }

// Builds the frame from the image and the current borders, so update_frame also calls it with the
// image already held. The old objects are dropped first; otherwise a piece left out this time
// would keep its former mesh.
void Tooltip::set_frame_image(std::shared_ptr<Sexy::Image> image) {
    Impl& d = *impl_;
    d.frame_image = std::move(image);
    d.objects = {};
    if (!d.frame_image) {
        d.animation.reset();
        d.rebuild_dirty = false;
        return;
    }
    const float iw = static_cast<float>(d.frame_image->GetWidth());
    const float ih = static_cast<float>(d.frame_image->GetHeight());
    const float bl = d.border[side_left], bt = d.border[side_top], br = d.border[side_right],
                bb = d.border[side_bottom];
    // An image of 30 by 20 with borders of 8 at the sides and 6 above and below leaves a middle of
    // 14 by 8, so the centre cell is {8, 6, 14, 8}. Borders that use up the image make the middle
    // zero or less, and those pieces are skipped below.
    const float mid_w = iw - bl - br, mid_h = ih - bt - bb;
    d.cells[left_top] = {0, 0, bl, bt};
    d.cells[top] = {bl, 0, mid_w, bt};
    d.cells[right_top] = {iw - br, 0, br, bt};
    d.cells[left] = {0, bt, bl, mid_h};
    d.cells[center] = {bl, bt, mid_w, mid_h};
    d.cells[right] = {iw - br, bt, br, mid_h};
    d.cells[left_bottom] = {0, ih - bb, bl, bb};
    d.cells[bottom] = {bl, ih - bb, mid_w, bb};
    d.cells[right_bottom] = {iw - br, ih - bb, br, bb};

    auto animation = std::make_shared<a3d::Animation>();
    for (int piece = 0; piece < piece_count; ++piece) {
        const Cell& c = d.cells[piece];
        // A piece of no size (an inset of 0) is left out.
        if (!(c.width > 0 && c.height > 0)) continue;
        auto object = std::make_shared<a3d::Object>();
        object->set_name(piece_name(piece));
        object->set_kind(a3d::Object::static_mesh);
        // Each mesh is centred on its own origin, so update_frame can stretch it about its middle
        // and place it by its centre.
        const float hw = c.width / 2, hh = c.height / 2;
        const float u0 = c.x / iw, v0 = c.y / ih, u1 = (c.x + c.width) / iw, v1 = (c.y + c.height) / ih;
        constexpr std::uint32_t white = 0xFFFFFFFFu;
        // Model y points up; the placement's negative y scale turns it back.
        object->mesh.set_vertices({{-hw, -hh, 0, u0, v0, white},
                                   {hw, -hh, 0, u1, v0, white},
                                   {-hw, hh, 0, u0, v1, white},
                                   {hw, -hh, 0, u1, v0, white},
                                   {hw, hh, 0, u1, v1, white},
                                   {-hw, hh, 0, u0, v1, white}});
        object->mesh.set_indices({0, 2, 1, 3, 5, 4});
        object->material.diffuse_map.texture = d.frame_image;
        object->material.diffuse = Sexy::Color(255, 255, 255, 255);
        object->material.alpha = 1.0f;
        animation->objects.push_back(object);
        d.objects[piece] = std::move(object);
    }
    d.animation = std::move(animation);
    d.rebuild_dirty = false;
    d.place_dirty = true;
}

// Paddings of 10 left and 4 right become 4 and 10, so the content moves from x = 10 to x = 4 while
// the frame is mirrored. A second call restores both.
void Tooltip::flip_horizontally() {
    Impl& d = *impl_;
    d.flipped_h = !d.flipped_h;
    std::swap(d.padding[side_left], d.padding[side_right]);
    d.place_dirty = true;
    if (d.content) layout();
}

void Tooltip::flip_vertically() {
    Impl& d = *impl_;
    d.flipped_v = !d.flipped_v;
    std::swap(d.padding[side_top], d.padding[side_bottom]);
    d.place_dirty = true;
    if (d.content) layout();
}

bool Tooltip::is_flipped_horizontally() const { return impl_->flipped_h; }
bool Tooltip::is_flipped_vertically() const { return impl_->flipped_v; }
float Tooltip::border_left() const { return impl_->border[side_left]; }
float Tooltip::border_top() const { return impl_->border[side_top]; }
float Tooltip::border_right() const { return impl_->border[side_right]; }
float Tooltip::border_bottom() const { return impl_->border[side_bottom]; }
int Tooltip::padding_left() const { return impl_->padding[side_left]; }
int Tooltip::padding_top() const { return impl_->padding[side_top]; }
int Tooltip::padding_right() const { return impl_->padding[side_right]; }
int Tooltip::padding_bottom() const { return impl_->padding[side_bottom]; }

math::Dimensions2<int> Tooltip::padded_content_size() const {
    const Impl& d = *impl_;
    math::Dimensions2<int> size{d.padding[side_left] + d.padding[side_right],
                                d.padding[side_top] + d.padding[side_bottom]};
    if (d.content) {
        const math::Dimensions2<int> content = d.content->dimensions();
        size.width += content.width;
        size.height += content.height;
    }
    return size;
}

// Sizes the box round the padded content, but not below the sum of two opposite borders, so that
// the corner pieces do not overlap. Content 5 wide with paddings of 4 and borders of 12 asks for
// 13 and gets 24.
void Tooltip::layout() {
    Impl& d = *impl_;
    if (d.content) d.content->move({d.padding[side_left], d.padding[side_top]});
    const math::Dimensions2<int> padded = padded_content_size();
    resize({std::max(padded.width, rounded(d.border[side_left] + d.border[side_right])),
            std::max(padded.height, rounded(d.border[side_top] + d.border[side_bottom]))});
    d.place_dirty = true;
    d.layout_dirty = true;
}

// Gives the shift from the anchor point to the box's top left corner. At a width of 100 and an
// inset of 10, the unmirrored box starts 90 left of the point and ends 10 past it, with its bottom
// edge on the point. Mirrored sideways it starts 10 to the left; flipped vertically its top edge
// is on the point.
math::Point2<int> Tooltip::anchor_offset(int inset) const {
    const math::Dimensions2<int> size = dimensions();
    const int x = impl_->flipped_h ? -inset : inset - size.width;
    const int y = impl_->flipped_v ? 0 : -size.height;
    return {x, y};
}

void Tooltip::move_anchor_to(math::Point2<int> point, int inset) {
    const math::Point2<int> offset = anchor_offset(inset);
    move({point.x + offset.x, point.y + offset.y});
}

bool Tooltip::is_shown() const {
    Sexy::WidgetManager* manager = widget()->GetWidgetManager();
    return manager && manager->GetPopupCommandWidget() == widget();
}

void Tooltip::hide() {
    if (Sexy::WidgetManager* manager = widget()->GetWidgetManager()) manager->RemovePopupCommandWidget();
}

void Tooltip::update_transform() {
    Impl& d = *impl_;
    d.transform = math::Matrix4::identity();
    if (!d.flipped_h && !d.flipped_v) return;
    // About the centre of the drawn pixels: drawing puts pixel centres at
    // whole coordinates, so the pixels 0 to W - 1 turn about (W - 1) / 2.
    const math::Dimensions2<int> size = dimensions();
    // A width of 10 gives a centre of 4.5, which sends pixel 0 to 9 and pixel 9 to 0; a centre of
    // 5 would land one pixel too far.
    const float cx = static_cast<float>(size.width) / 2 - 0.5f;
    const float cy = static_cast<float>(size.height) / 2 - 0.5f;
    math::translate(d.transform, {-cx, -cy, 0});
    math::scale(d.transform, math::Vector4(d.flipped_h ? -1.0f : 1.0f, d.flipped_v ? -1.0f : 1.0f, 1.0f, 1.0f));
    math::translate(d.transform, {cx, cy, 0});
}

void Tooltip::update_frame() {
    Impl& d = *impl_;
    // The rebuild goes first: the placement below uses both the cell sizes and the borders, and
    // they must belong to the same cut.
    if (d.rebuild_dirty) set_frame_image(d.frame_image);
    if (!d.animation) return;
    if (d.content) {
        const math::Point2<int> at = d.content->position();
        const math::Dimensions2<int> size = d.content->dimensions();
        // Catches content moved or resized from outside. If layout() then moves it back, the next
        // frame sees one more difference, lays out again and settles.
        if (at != last_content_position_ || size != last_content_size_) {
            last_content_position_ = at;
            last_content_size_ = size;
            d.place_dirty = true;
            d.layout_dirty = true;
        }
    }
    if (d.layout_dirty && d.content) {
        layout();
        // layout() raises this flag itself, so it must be cleared afterwards; cleared before, the
        // tooltip would lay out at each draw.
        d.layout_dirty = false;
    }
    update_transform();
    if (!d.place_dirty) return;
    const math::Dimensions2<int> size = dimensions();
    const float W = static_cast<float>(size.width), H = static_cast<float>(size.height);
    const float bl = d.border[side_left], bt = d.border[side_top], br = d.border[side_right],
                bb = d.border[side_bottom];
    // Corners keep a scale of 1 and sit half their size from the box edges. With W = 100, side
    // borders of 8 and a top cell 14 wide, the top piece gets sx = 84 / 14 = 6 and x = 8 + 14 * 6
    // / 2 = 50. Dividing by w and h works because a piece of no size has no object and is skipped.
    for (int piece = 0; piece < piece_count; ++piece) {
        a3d::Object* object = d.objects[piece].get();
        if (!object) continue;
        const float w = d.cells[piece].width, h = d.cells[piece].height;
        float sx = 1, sy = 1, x = 0, y = 0;
        switch (piece) {
        case left_top: x = w / 2, y = h / 2; break;
        case right_top: x = W - w / 2, y = h / 2; break;
        case left_bottom: x = w / 2, y = H - h / 2; break;
        case right_bottom: x = W - w / 2, y = H - h / 2; break;
        case left:
            sx = bl / w, sy = (H - bt - bb) / h;
            x = w * sx / 2, y = bt + h * sy / 2;
            break;
        case right:
            sx = br / w, sy = (H - bt - bb) / h;
            x = W - br + w * sx / 2, y = bt + h * sy / 2;
            break;
        case top:
            sx = (W - bl - br) / w, sy = bt / h;
            x = bl + w * sx / 2, y = h * sy / 2;
            break;
        case bottom:
            sx = (W - bl - br) / w, sy = bb / h;
            x = bl + w * sx / 2, y = H - bb + h * sy / 2;
            break;
        case center:
            sx = (W - bl - br) / w, sy = (H - bt - bb) / h;
            x = bl + w * sx / 2, y = bt + h * sy / 2;
            break;
        default: break;
        }
        object->transformation.set_position({x, -y, 0});
        object->transformation.set_scale({sx, -sy, 1});
    }
    d.place_dirty = false;
    d.animation->invalidate_render_cache();
}

void Tooltip::on_draw(Sexy::Graphics* g) {
    ORVEX_PROFILE("Tooltip::on_draw");
    if (!impl_->animation || !g) return;
    update_frame();
    if (impl_->animation) impl_->animation->render(*g, impl_->transform, 0.0f, Sexy::Color(255, 255, 255, 255));
}

const std::shared_ptr<a3d::Animation>& Tooltip::frame_animation() const { return impl_->animation; }
const math::Matrix4& Tooltip::frame_transform() const { return impl_->transform; }
// piece must be from 0 to piece_count - 1; unlike piece_name, this does not check it.
const Tooltip::Cell& Tooltip::cell(int piece) const { return impl_->cells[static_cast<std::size_t>(piece)]; }

} // namespace orvex::popcap
