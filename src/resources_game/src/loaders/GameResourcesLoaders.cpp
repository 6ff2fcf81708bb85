/*
 * Adapters that answer the load calls of the image, font and animation loader interfaces by asking
 * a GameResources object for the name. They hold it weakly, so an adapter does not keep the
 * resources alive, and once they are gone load returns null. The make functions wrap one adapter
 * each.
 */
#include "orvex/popcap_game/GameResourcesLoaders.h"

namespace orvex::popcap_game::gui {

std::shared_ptr<Sexy::Image> GameResourcesImageLoader::load(const std::string& name) {
    // The locked pointer lasts until the function returns, so the object cannot be destroyed
    // during get_image.
    const boost::shared_ptr<GameResources> resources = resources_.lock();
    return resources ? resources->get_image(name) : nullptr;
}

namespace {

std::shared_ptr<Sexy::Font> font_of(const boost::weak_ptr<GameResources>& weak, const std::string& name) {
    const boost::shared_ptr<GameResources> resources = weak.lock();
    return resources ? resources->get_font(name) : nullptr;
}

} // namespace

std::shared_ptr<Sexy::Font> GameResourcesFontLoader::load(const std::string& name) { return font_of(resources_, name); }

std::shared_ptr<popcap::a3d::Animation> GameResourcesPopCapA3DLoader::load(const std::string& name) {
    const boost::shared_ptr<GameResources> resources = resources_.lock();
    return resources ? resources->get_animation(name) : nullptr;
}

popcap::ImageLoaderPtr make_game_resources_image_loader(const boost::shared_ptr<GameResources>& resources) {
    return std::make_shared<GameResourcesImageLoader>(resources);
}

popcap::FontLoaderPtr make_game_resources_font_loader(const boost::shared_ptr<GameResources>& resources) {
    return std::make_shared<GameResourcesFontLoader>(resources);
}

popcap::Animation3dLoaderPtr make_game_resources_a3d_loader(const boost::shared_ptr<GameResources>& resources) {
    return std::make_shared<GameResourcesPopCapA3DLoader>(resources);
}

} // namespace orvex::popcap_game::gui

namespace orvex::popcap_game {

std::shared_ptr<Sexy::Font> TextMarkupGameResourcesFontLoader::load(const std::string& name) {
    // font_of sits in an unnamed namespace inside gui, which is why it can be reached with this
    // prefix in the same source.
    return gui::font_of(resources_, name);
}

} // namespace orvex::popcap_game
