/*
 * Draws text on dialog pages, either inside a tooltip-like balloon or as plain, optionally rotated
 * text. Both spots share a base that binds font, colour and text key to properties and caches one
 * rendered image. Property changes that affect the pixels call drop_picture(), and the next draw
 * or hit test renders again through picture() and build_picture(); changes of place alone leave
 * the image as it is. In design mode a stand-alone text object, text_fake_, accompanies the spot:
 * font, colour and key may be pushed to it, and each rendering moves it over the visible text.
 */
#include "orvex/popcap_game/gui/DialogPageTextSpots.h"

#include "orvex/popcap_game/gui/DialogControl.h"

#include <m/text.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/StaticTextMarkup.h>
#include <orvex/popcap/TextSpotProp.h>
#include <orvex/popcap/Tooltip.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/gui/ButtonWithSpots.h>

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <sexy/SexyAppBase.h>

namespace orvex::popcap_game::gui {

namespace {

using properties::make_property_value_updater;

// T has to be named at the call because the argument type of a lambda cannot be deduced; F is
// deduced.
template <class T, class F>
properties::PropertyValueUpdaterPtr on_change(F f) {
    return make_property_value_updater<T>(std::move(f));
}

// Clearing first matters because text and frames do not cover the whole image, and the hit tests
// depend on the uncovered pixels.
std::shared_ptr<Sexy::MemoryImage> cleared_image(int width, int height) {
    auto image = std::make_shared<Sexy::MemoryImage>(width, height);
    image->Clear();
    return image;
}

} // namespace

// The text object lives in the language property manager, under a path derived from the spot's
// own, so two spots with different paths do not share one. The caller owns the result, and
// whatever the callback captures must live as long as the object does.
std::unique_ptr<popcap::TextSpotProp> make_text_fake(DialogControl* control, const std::string& path,
                                                     popcap::FontLoaderPtr font_loader, const std::string& text_key,
                                                     std::function<void()> on_change) {
    auto fake = std::make_unique<popcap::TextSpotProp>(control, "for_remove/" + path + "/text_fake",
                                                       std::move(font_loader), text_key,
                                                       popcap::lang_property_manager_id,
                                                       popcap::lang_property_manager_id);
    fake->set_on_change(std::move(on_change));
    for (properties::PropertyHolder* holder :
         {static_cast<properties::PropertyHolder*>(&fake->property_holder()),
          static_cast<properties::PropertyHolder*>(&fake->holder())})
        if (holder->properties()) holder->properties()->set_unsaved();
    return fake;
}

// A font request from the text object also discards the balloon's picture, so the balloon is
// rendered again on next use. Fonts are requested here with the common flag set, regardless of the
// spot's own common_resource_.
std::shared_ptr<Sexy::Font> DialogPageBaloonSpotFontLoader::load(const std::string& name) {
    if (balloon_) balloon_->drop_picture();
    return resources_ ? resources_->font(name, true) : nullptr;
}

// ---- Shared by the balloon and the text spot --------------------------------------------------

DialogPageTextPictureSpot::DialogPageTextPictureSpot(DialogResources* resources, DialogControl* control,
                                                     const std::string& path, const std::string& manager_id,
                                                     bool design_mode, popcap::FontLoaderPtr fake_fonts,
                                                     bool look_to_fake)
    : resources_(resources), design_mode_(design_mode) {
    rect_.set_rect({0, 0, 0, 0});
    rect_holder_ = std::make_unique<popcap::PropertySpotHolder>(&rect_, control, manager_id, false, path);
    // Two holders share one path but use different managers: holder_ reads the page's own data,
    // look_holder_ the language data. That allows font and colour to differ by language while the
    // layout stays the same.
    holder_ = std::make_unique<popcap::PopCapPropertyHolder>(path, manager_id);
    look_holder_ = std::make_unique<popcap::PopCapPropertyHolder>(path, popcap::lang_property_manager_id);
    // Created before the font and colour updaters are registered, because those forward values to
    // it. Outside design mode it stays null, hence the checks throughout.
    if (design_mode_) text_fake_ = make_text_fake(control, path, std::move(fake_fonts), "", [this] { drop_picture(); });
    using properties::make_value_updater;
    holder_->int_property("die_on_page", 1, make_value_updater(&die_on_page_));
    // Registered ahead of "font", whose updater uses this flag to choose where the font comes
    // from.
    holder_->bool_property("common_resource", true, make_value_updater(&common_resource_));
    holder_->int_property("deep_level", 0, on_change<int>([this](int level) { set_deep_level(level); }));
    look_holder_->property("font", "", on_change<const std::string&>([this, look_to_fake](const std::string& name) {
        font_ = resources_ ? resources_->font(name, common_resource_) : nullptr;
        // With look_to_fake the text object mirrors font and colour: the balloon asks for this,
        // the text spot does not. A font that could not be loaded is not forwarded, so the text
        // object keeps its previous one.
        if (look_to_fake && text_fake_ && font_) text_fake_->spot()->set_font(font_);
        drop_picture();
    }));
    look_holder_->color_property("color", {0, 0, 0, 255},
                                 on_change<const Sexy::Color&>([this, look_to_fake](const Sexy::Color& c) {
                                     color_ = c;
                                     if (look_to_fake && text_fake_) text_fake_->set_color(c);
                                     drop_picture();
                                 }));
}

DialogPageTextPictureSpot::~DialogPageTextPictureSpot() {
    // Released in reverse order of creation. The updaters and the change callback capture this, so
    // they must be gone before the other members are.
    text_fake_.reset();
    look_holder_.reset();
    holder_.reset();
    rect_holder_.reset();
}

// The text object gets the key as well, so that in design mode it shows the same text as the spot.
void DialogPageTextPictureSpot::set_text_key(const std::string& key) {
    text_key_ = key;
    if (text_fake_) text_fake_->set_text_key(key);
    drop_picture();
}

// Renders at most once while the picture is valid. An empty result is not cached, so build_picture
// runs again on each call until it yields an image; callers must check for null.
const std::shared_ptr<Sexy::MemoryImage>& DialogPageTextPictureSpot::picture() {
    if (!picture_) picture_ = build_picture();
    return picture_;
}

// ---- Balloon ----------------------------------------------------------------------------------

DialogPageBaloonSpot::DialogPageBaloonSpot(DialogResources* resources, DialogControl* control,
                                           const std::string& path, const std::string& manager_id, bool design_mode)
    : DialogPageTextPictureSpot(resources, control, path, manager_id, design_mode,
                                std::make_shared<DialogPageBaloonSpotFontLoader>(resources, this), true),
      control_(control), path_(path), manager_id_(manager_id) {
    // Two reactions are kept apart: drop is for values that change the pixels, place for values
    // that just move the balloon and need no new rendering.
    const auto drop = [this] { drop_picture(); };
    const auto place = [this] { update_drawing_position(); };
    using properties::make_value_updater;
    holder_->property("text_key", "", on_change<const std::string&>([this](const std::string& key) { set_text_key(key); }));
    // The rectangle does not set the balloon's size, just its anchor, so new dimensions move the
    // balloon but keep the picture.
    holder_->dimensions_property("dimensions", {0, 0},
                                 on_change<const math::Dimensions2<int>&>([this](const math::Dimensions2<int>& d) {
                                     rect_.set_dimensions(d);
                                     update_drawing_position();
                                 }));
    holder_->point_property("position", {0, 0}, on_change<const math::Point2<int>&>([this](const math::Point2<int>& p) {
                                rect_.set_position(p);
                                update_drawing_position();
                            }));
    holder_->property("tooltip_base", "", make_value_updater(&tooltip_base_, drop));
    holder_->int_property("min_width", 200, make_value_updater(&min_width_, drop));
    holder_->int_property("max_width", 200, make_value_updater(&max_width_, drop));
    holder_->int_property("line_offset", 0, make_value_updater(&line_offset_, drop));
    holder_->vector_property("pointer_offset", {0, 0}, make_value_updater(&pointer_offset_, place));
    // Flipping changes the position as well as the pixels. Dropping the picture covers both,
    // because build_picture recalculates the drawing position.
    holder_->bool_property("flip_horizontal", false, make_value_updater(&flip_horizontal_, drop));
    holder_->bool_property("flip_vertical", false, make_value_updater(&flip_vertical_, drop));
}

DialogPageBaloonSpot::~DialogPageBaloonSpot() = default;

// Hook for derived balloons, called once the text is laid out and before the tooltip takes it in;
// the plain balloon adds nothing.
void DialogPageBaloonSpot::decorate_content(popcap::StaticTextMarkup& /*content*/) {}

// The centre of the rectangle, which is the point the balloon points at.
math::Point2<int> DialogPageBaloonSpot::anchor() const {
    const math::Rect2& r = rect_.rect();
    return {r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2};
}

// Places the frame so that its pointer meets the anchor. With anchor x 300, frame width 200 and
// offset 30, the frame starts at 270; flipped it starts at 300 - 200 + 30 = 130, which puts the
// pointer 30 from the right edge. The result depends on frame_size_, so it must be recalculated
// whenever the frame is measured anew.
void DialogPageBaloonSpot::update_drawing_position() {
    const math::Point2<int> a = anchor();
    draw_position_.x = flip_horizontal_ ? a.x - frame_size_.width + pointer_offset_.x : a.x - pointer_offset_.x;
    draw_position_.y = flip_vertical_ ? a.y - frame_size_.height + pointer_offset_.y : a.y - pointer_offset_.y;
    set_position(draw_position_);
}

std::shared_ptr<Sexy::MemoryImage> DialogPageBaloonSpot::build_picture() {
    // Without a tooltip node there is no frame to draw, so the balloon stays invisible and cannot
    // be hit.
    if (tooltip_base_.empty()) return {};
    popcap::PopCapPropertyHolder base(tooltip_base_, popcap::common_property_manager_id);
    auto tooltip = std::make_shared<popcap::Tooltip>(tooltip_base_, popcap::common_property_manager_id);
    if (Sexy::SexyAppBase* app = popcap::app_base(); app && app->mWidgetManager)
        popcap::set_widget_manager_recursive(tooltip->widget(), app->mWidgetManager);
    const std::string frame = base.property("frame_image", "");
    tooltip->set_frame_image(resources_ ? resources_->image(frame, common_resource_) : nullptr);
    if (flip_horizontal_) tooltip->flip_horizontally();
    if (flip_vertical_) tooltip->flip_vertically();
    auto content = std::make_shared<popcap::StaticTextMarkup>();
    content->markup().set_max_width(max_width_);
    content->markup().set_line_spacing(line_offset_);
    content->markup().set_font_loader(std::make_shared<DialogResourcesTextMarkupFontLoader>(resources_, common_resource_));
    content->set_font(font_);
    content->set_color(color_);
    content->set_text(spots::localised_text(text_key_, code_page_utf8));
    // Measuring comes after font, maximum width, spacing and text are set, since all of them
    // affect the size.
    content->fit_to_text();
    // Widens short texts and leaves the height alone: with a minimum of 200, a text 140 wide gets
    // a 200 wide content box.
    if (content->dimensions().width < min_width_) content->resize({min_width_, content->dimensions().height});
    content->set_rect_alignment_hor(1);
    content->set_rect_alignment_ver(1);
    decorate_content(*content);
    tooltip->set_content(content);
    // The frame's size and the content's place inside it are read after set_content, as they
    // depend on the content. The drawing position follows at once, because the code below uses it.
    frame_size_ = tooltip->dimensions();
    content_position_ = content->position();
    update_drawing_position();
    if (frame_size_.width <= 0 || frame_size_.height <= 0) return {};
    auto image = cleared_image(frame_size_.width, frame_size_.height);
    Sexy::Graphics g(image.get());
    tooltip->draw_to(g, 0, 0);
    // Lays the text object over the text on screen, that is, the frame's corner plus the content's
    // place in the frame. If this triggers its change callback, the new image is not lost, since
    // picture() stores it after this method returns.
    if (text_fake_) {
        text_fake_->property_holder().set_position(
            {draw_position_.x + content_position_.x, draw_position_.y + content_position_.y});
        text_fake_->property_holder().set_dimensions(content->dimensions());
    }
    return image;
}

// Centres the rectangle on the target and flips the balloon where it would leave the screen.
// Halving rounds the same way here and in anchor(), so the anchor lands exactly on the target,
// also for odd sizes.
void DialogPageBaloonSpot::point_to(math::Point2<int> target) {
    const math::Dimensions2<int> size = rect_.dimensions();
    rect_.set_position({target.x - size.width / 2, target.y - size.height / 2});
    const math::Point2<int> a = anchor();
    const math::Point2<int> c{a.x - pointer_offset_.x, a.y - pointer_offset_.y};
    // Called for its side effect: it makes frame_size_ valid for the comparisons below.
    picture();
    const math::Dimensions2<int> screen = popcap::application_dimensions();
    // On an 800 wide screen with a 200 wide frame, c.x = 100 clears the flip (100 - 200 < 0) and
    // c.x = 700 sets it (900 > 800). In between, the current setting stays. If neither side has
    // room, the first test wins.
    if (c.x - frame_size_.width < 0) flip_horizontal_ = false;
    else if (c.x + frame_size_.width > screen.width) flip_horizontal_ = true;
    if (c.y - frame_size_.height < 0) flip_vertical_ = false;
    else if (c.y + frame_size_.height > screen.height) flip_vertical_ = true;
    // The flips and the moved rectangle take effect when the next picture() call renders and
    // repositions the balloon.
    drop_picture();
}

void DialogPageBaloonSpot::on_draw(Sexy::Graphics& g) {
    // picture() must run before draw_position_ is read, since rendering may change it.
    if (picture()) popcap::draw_image_alpha(picture_.get(), &g, draw_position_.x, draw_position_.y, alpha());
}

bool DialogPageBaloonSpot::hit_test(math::Point2<int> point) {
    if (!picture()) return false;
    // Clicks on transparent parts, such as the area around the pointer, fall through.
    return is_image_pixel_opaque(picture_.get(), {point.x - draw_position_.x, point.y - draw_position_.y});
}

// ---- Text spot --------------------------------------------------------------------------------

DialogPageTextSpot::DialogPageTextSpot(DialogResources* resources, DialogControl* control, const std::string& path,
                                       const std::string& manager_id, bool design_mode)
    : DialogPageTextPictureSpot(resources, control, path, manager_id, design_mode, nullptr, false) {
    const auto drop = [this] { drop_picture(); };
    using properties::make_value_updater;
    // Read from the language data, unlike the balloon's line offset, which comes from the page
    // data.
    look_holder_->int_property("line_offset", 0, make_value_updater(&line_offset_, drop));
    holder_->property("text_key", "", on_change<const std::string&>([this](const std::string& key) { set_text_key(key); }));
    holder_->dimensions_property("dimensions", {0, 0},
                                 on_change<const math::Dimensions2<int>&>([this](const math::Dimensions2<int>& d) {
                                     rect_.set_dimensions(d);
                                     // The image is exactly as large as the rectangle, so a new
                                     // size needs a new rendering.
                                     drop_picture();
                                 }));
    holder_->point_property("position", {0, 0}, on_change<const math::Point2<int>&>([this](const math::Point2<int>& p) {
                                rect_.set_position(p);
                                set_position(p);
                            }));
    // The angle is applied while drawing, so changing it needs no new picture.
    holder_->float_property("angle", 0, make_value_updater(&angle_));
}

DialogPageTextSpot::~DialogPageTextSpot() = default;

std::shared_ptr<Sexy::MemoryImage> DialogPageTextSpot::build_picture() {
    const math::Dimensions2<int> size = rect_.dimensions();
    // The rectangle starts empty, so nothing is rendered until the node supplies dimensions.
    if (size.width <= 0 || size.height <= 0) return {};
    auto image = cleared_image(size.width, size.height);
    Sexy::Graphics g(image.get());
    popcap::TextMarkup markup;
    markup.set_font_loader(std::make_shared<DialogResourcesTextMarkupFontLoader>(resources_, common_resource_));
    markup.set_font(font_);
    markup.set_color(color_);
    markup.set_max_width(size.width);
    markup.set_line_spacing(line_offset_);
    // In design mode the text comes from the text object, so edits made there show up in the spot;
    // otherwise it is looked up by key in the language data.
    markup.set_text(design_mode_ && text_fake_ ? text_fake_->spot()->text()
                                               : spots::localised_text(text_key_, code_page_utf8));
    const math::Dimensions2<int> laid_out = markup.dimensions();
    // Centres the laid-out text: 180x40 in a 300x100 rectangle starts at (60, 30). Text taller
    // than the rectangle gets a negative start and is cut off equally at top and bottom.
    markup.set_position({(size.width - laid_out.width) / 2, (size.height - laid_out.height) / 2});
    markup.draw(&g);
    if (text_fake_) {
        text_fake_->property_holder().set_position(position());
        text_fake_->property_holder().set_dimensions(size);
    }
    return image;
}

void DialogPageTextSpot::on_draw(Sexy::Graphics& g) {
    if (!picture()) return;
    const math::Point2<int> p = position();
    if (angle_ != 0) {
        // Rotates around the picture's centre, with the sign of the property reversed for the
        // drawing call. An angle of zero takes the plain path below, with whole-pixel coordinates.
        popcap::draw_image_rotated_alpha(picture_.get(), &g, static_cast<float>(p.x), static_cast<float>(p.y),
                                         alpha(), -angle_, picture_->GetWidth() / 2.0f,
                                         picture_->GetHeight() / 2.0f, 0);
    } else {
        popcap::draw_image_alpha(picture_.get(), &g, p.x, p.y, alpha());
    }
}

bool DialogPageTextSpot::hit_test(math::Point2<int> point) {
    if (!picture()) return false;
    return is_image_pixel_opaque(picture_.get(), {point.x - position().x, point.y - position().y});
}

} // namespace orvex::popcap_game::gui
