// The clickable object that calls back its owner, the containers' fader and
// their frames.
#include "orvex/brisvale/ContainerSceneObject.h"

#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/ScenarioPaths.h"
#include "orvex/brisvale/SceneDesignAids.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <m/stream.h>
#include <orvex/popcap/Control.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/Tooltip.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/properties/ValueText.h>
#include <sexy/MemoryImage.h>

namespace orvex::brisvale {

namespace {

// Design mode: the object's property takes the text, created when missing.
void write_design_property(const RenderableSceneObject& object, const char* name, int a, int b) {
    // Outside design mode this does nothing. In design mode the text is passed twice: once as the
    // value for a newly created property, then through set_value so that an existing property is
    // overwritten too.
    if (!popcap::debug_design_mode()) return;
    popcap::PopCapPropertyHolder* holder = object.property_holder();
    if (!holder) return;
    if (properties::Property* property = holder->find_or_create_property(name, properties::point_to_string(a, b)))
        property->set_value(properties::point_to_string(a, b));
}

} // namespace

// The base class handles the click first, so its own effects come before the owner's callback.
void ClickNotifyMaterialSceneObject::on_lb_down(math::Point2<int> point) {
    MaterialSceneObject::on_lb_down(point);
    // A copy: the callback may replace itself.
    if (const auto callback = on_click_) callback();
}

// ---- The fader -----------------------------------------------------------------------------

ContainerFaderSceneObject::ContainerFaderSceneObject() : ClickNotifyMaterialSceneObject(container_fader_name(), 0) {}

// The callback is not part of the record, only the container's name is; the container sets the
// callback again when it is attached while open.
void ContainerFaderSceneObject::write(io::OStream& os) const {
    io::write_version(os, 1);
    ClickNotifyMaterialSceneObject::write(os);
    os.write_string(container_name_);
}

void ContainerFaderSceneObject::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    ClickNotifyMaterialSceneObject::read(is);
    container_name_.clear();
    // A version 0 record ends before the name. The name stays empty then, which take_fader() reads
    // as a fader that no container holds.
    if (version > 0) is.read_string(container_name_);
}

// Uses the image that the resources list under the fader's id, if there is one. Otherwise it
// builds a screen-sized black picture with alpha 0x96, which is 150 of 255 or about 0.588, the
// value container_fader_alpha() returns.
SceneObjectRenderablePtr ContainerFaderSceneObject::create_renderable(SceneResourcesObject* resources) {
    popcap_game::ResourceInfo info;
    if (resources && resources->find_info(object_resource_id(objects_folder(), name()), info))
        return ClickNotifyMaterialSceneObject::create_renderable(resources);
    const math::Dimensions2<int> screen = design_screen_size();
    auto image = std::make_shared<Sexy::MemoryImage>(screen.width, screen.height);
    std::uint32_t* bits = image->GetBits();
    std::fill(bits, bits + std::size_t(screen.width) * std::size_t(screen.height), 0x96000000u);
    // The pixels were written straight into the buffer, so the image has to be told that they
    // changed.
    image->BitsChanged();
    write_design_property(*this, "dimensions", screen.width, screen.height);
    return boost::make_shared<SceneObjectRenderable>(image, nullptr, std::weak_ptr<properties::PropertyHolder>(),
                                                     deep_level());
}

// ---- The frame -----------------------------------------------------------------------------

ContainerFrameSceneObject::ContainerFrameSceneObject(const std::string& container, std::string frame_skin,
                                                     math::Point2<int> position, math::Dimensions2<int> dimensions)
    : MaterialSceneObject(container_frame_name(container), 0), container_name_(container),
      frame_skin_(std::move(frame_skin)), area_position_(position), area_dimensions_(dimensions) {}

void ContainerFrameSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    MaterialSceneObject::write(os);
    os.write_string(container_name_);
    os.write_string(frame_skin_);
    // Position first, then size, as four 32-bit values; read() takes them in the same order.
    for (std::int32_t v : {area_position_.x, area_position_.y, area_dimensions_.width, area_dimensions_.height})
        io::write_value(os, v);
}

void ContainerFrameSceneObject::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    MaterialSceneObject::read(is);
    is.read_string(container_name_);
    is.read_string(frame_skin_);
    for (std::int32_t* v : {&area_position_.x, &area_position_.y, &area_dimensions_.width, &area_dimensions_.height})
        io::read_value(is, *v);
}

SceneObjectRenderablePtr ContainerFrameSceneObject::create_renderable(SceneResourcesObject* /*resources*/) {
    // Drawing is put off to on_update(), because draw_picture() needs the renderable that is only
    // being created here.
    picture_pending_ = true;
    // No image yet: draws nothing and is never hit until the frame is drawn.
    return boost::make_shared<SceneObjectRenderable>(nullptr, nullptr, std::weak_ptr<properties::PropertyHolder>(),
                                                     deep_level());
}

void ContainerFrameSceneObject::on_update(float seconds) {
    MaterialSceneObject::on_update(seconds);
    if (picture_pending_ && renderable()) draw_picture();
}

void ContainerFrameSceneObject::draw_picture() {
    // Cleared before anything can fail, so a frame that cannot be drawn is not tried again on each
    // update, but only after create_renderable() has run again.
    picture_pending_ = false;
    auto* picture = dynamic_cast<SceneObjectRenderable*>(renderable().get());
    if (!picture) return;
    // An empty control of the area's size stands in for the items: the tooltip is laid out around
    // it, and the tooltip's picture becomes the frame.
    auto content = std::make_shared<popcap::Control>();
    content->resize(area_dimensions_);
    const std::string skin = "root/common/tooltips/" + frame_skin_;
    popcap::Tooltip tooltip(skin, popcap::common_property_manager_id);
    popcap::PopCapPropertyHolder node(skin, popcap::common_property_manager_id);
    const std::string frame_image = node.property("frame_image", "");
    const auto resources = get_scene_object_game_resources(*this);
    // With no resources or no image name the tooltip gets a null frame image, and drawing goes on.
    tooltip.set_frame_image(resources && !frame_image.empty() ? resources->get_image(frame_image) : nullptr);
    tooltip.set_content(content);
    const auto image = popcap::create_control_image(&tooltip);
    if (!image) return;
    picture->set_image(image);
    // The picture is larger than the area by the tooltip's padding, so it is moved up and left
    // until its inner part covers the area. With the area at (100, 80) and paddings of 12 on the
    // left and 10 on top, the frame goes to (88, 70).
    const math::Point2<int> at{area_position_.x - tooltip.padding_left(), area_position_.y - tooltip.padding_top()};
    if (popcap::debug_design_mode()) {
        write_design_property(*this, "position", at.x, at.y);
        write_design_property(*this, "dimensions", image->GetWidth(), image->GetHeight());
    } else {
        // Frames are made while playing: none has a place in the level.
        set_position(at);
        set_position_changed(true);
    }
    // Done in both modes, so the object's size matches the drawn picture rather than the inner
    // area.
    set_dimensions({image->GetWidth(), image->GetHeight()});
}

// Only the border takes hits: a point within the inner area is refused, so the frame does not
// claim clicks meant for the items it surrounds. The right and bottom edges are exclusive: with x
// 100 and width 200, 299 still belongs to the inner area and 300 to the border.
bool ContainerFrameSceneObject::inside(math::Point2<int> point) const {
    if (!MaterialSceneObject::inside(point)) return false;
    return point.x < area_position_.x || point.x >= area_position_.x + area_dimensions_.width ||
           point.y < area_position_.y || point.y >= area_position_.y + area_dimensions_.height;
}

} // namespace orvex::brisvale
