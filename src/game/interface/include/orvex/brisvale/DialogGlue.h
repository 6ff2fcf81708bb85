// The game's side of the dialog system: where a scene's dialog finds its
// pictures, animations and fonts, how a page's actions and conditions run on
// the scene, how a dialog opened from an inventory item hands the item
// over, and the skip-page cursor's drawer.
#pragma once

#include <orvex/popcap_game/gui/DialogManager.h>

#include <sexy/BaseCursorDrawer.h>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <memory>
#include <string>

namespace orvex::popcap {
class TextSpot;
namespace a3d {
class AnimationRender;
}
} // namespace orvex::popcap

namespace orvex::brisvale {

class BrisvaleScene;
class SceneResourcesObject;

// Common resources are the game's, the others the scene's; every lookup is
// empty once the scene's resources are gone.
class DialogResources : public popcap_game::gui::DialogResources {
public:
    DialogResources() = default;
    explicit DialogResources(boost::weak_ptr<SceneResourcesObject> scene_resources);
    ~DialogResources() override;

    // u32 version 0, a reference to the scene resources.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    std::shared_ptr<Sexy::Image> image(const std::string& name, bool common) override;
    std::shared_ptr<popcap::a3d::Animation> animation(const std::string& name, bool common) override;
    // Only common fonts.
    std::shared_ptr<Sexy::Font> font(const std::string& name, bool common) override;
    // A common resource is never released (design mode says so in a box).
    void unload_image(const std::string& name, bool common) override;

    const boost::weak_ptr<SceneResourcesObject>& scene_resources() const { return scene_resources_; }

private:
    boost::weak_ptr<SceneResourcesObject> scene_resources_;
};

// A page's actions and conditions run on the scene.
class DialogPageSceneActionDispatcher : public popcap_game::gui::DialogPageActionDispatcher {
public:
    DialogPageSceneActionDispatcher() = default;
    explicit DialogPageSceneActionDispatcher(boost::weak_ptr<BrisvaleScene> scene);
    ~DialogPageSceneActionDispatcher() override;

    // u32 version 0, a reference to the scene.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    void run(const popcap_game::gui::ActionRecords& actions) override;
    // The "conditions" under the node of the scene's level file.
    bool is_active(const std::string& path) override;

    const boost::weak_ptr<BrisvaleScene>& scene() const { return scene_; }

private:
    boost::weak_ptr<BrisvaleScene> scene_;
};

// Hands the item over once, when a page closes with at most two pages left.
class DialogPageInventoryItemActionDispatcher : public DialogPageSceneActionDispatcher {
public:
    DialogPageInventoryItemActionDispatcher() = default;
    DialogPageInventoryItemActionDispatcher(boost::weak_ptr<BrisvaleScene> scene, std::string item_name);
    ~DialogPageInventoryItemActionDispatcher() override;

    // The base record, the item name, the handed-over byte.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    void run(const popcap_game::gui::ActionRecords& actions) override;

    const std::string& item_name() const { return item_name_; }
    bool item_handed_over() const { return item_handed_over_; }

private:
    std::string item_name_;
    bool item_handed_over_ = false;
};

// "cursors/skip_dialog_page" (picture or animation) with the caption
// "root/dialog/@skip_page_cursor_text".
class DialogCursorDrawer : public Sexy::BaseCursorDrawer {
public:
    static constexpr const char* node = "root/gui/dialog/skip_page_cursor";

    explicit DialogCursorDrawer(popcap_game::gui::DialogResources& resources);
    ~DialogCursorDrawer() override;

    void update(float seconds) override;
    void draw(Sexy::Graphics* g, int x, int y) override;

    const std::shared_ptr<Sexy::Image>& picture() const { return picture_; }
    const std::unique_ptr<popcap::TextSpot>& caption() const { return caption_; }
    math::Point2<int> cursor_offset() const { return cursor_offset_; }
    math::Point2<int> text_offset() const { return text_offset_; }

private:
    std::shared_ptr<Sexy::Image> picture_;
    std::shared_ptr<popcap::a3d::AnimationRender> animation_;
    std::unique_ptr<popcap::TextSpot> caption_;
    math::Point2<int> cursor_offset_{0, 0};
    math::Point2<int> text_offset_{0, 0};
};

} // namespace orvex::brisvale
