// Loader adapters over the game resources, which the game session holds by
// boost::shared_ptr. Each holds only a weak reference: it never keeps the game
// resources alive and answers empty once they are gone.
#pragma once

#include <orvex/popcap/ResourceLoaders.h>
#include <orvex/popcap/TextMarkup.h>
#include <orvex/popcap_game/GameResources.h>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <memory>

namespace orvex::popcap_game::gui {

class GameResourcesImageLoader : public popcap::ImageLoader {
public:
    explicit GameResourcesImageLoader(boost::weak_ptr<GameResources> resources)
        : resources_(std::move(resources)) {}
    std::shared_ptr<Sexy::Image> load(const std::string& name) override;

private:
    boost::weak_ptr<GameResources> resources_;
};

// The framework GUI's image adapter; loads as GameResourcesImageLoader.
class GameResourcesPopCapImageLoader : public GameResourcesImageLoader {
public:
    using GameResourcesImageLoader::GameResourcesImageLoader;
};

class GameResourcesFontLoader : public popcap::FontLoader {
public:
    explicit GameResourcesFontLoader(boost::weak_ptr<GameResources> resources)
        : resources_(std::move(resources)) {}
    std::shared_ptr<Sexy::Font> load(const std::string& name) override;

private:
    boost::weak_ptr<GameResources> resources_;
};

class GameResourcesPopCapA3DLoader : public popcap::Animation3dLoader {
public:
    explicit GameResourcesPopCapA3DLoader(boost::weak_ptr<GameResources> resources)
        : resources_(std::move(resources)) {}
    std::shared_ptr<popcap::a3d::Animation> load(const std::string& name) override;

private:
    boost::weak_ptr<GameResources> resources_;
};

popcap::ImageLoaderPtr make_game_resources_image_loader(const boost::shared_ptr<GameResources>& resources);
popcap::FontLoaderPtr make_game_resources_font_loader(const boost::shared_ptr<GameResources>& resources);
popcap::Animation3dLoaderPtr make_game_resources_a3d_loader(const boost::shared_ptr<GameResources>& resources);

} // namespace orvex::popcap_game::gui

namespace orvex::popcap_game {

// The fonts of marked-up text's font tags, by name from the game resources.
class TextMarkupGameResourcesFontLoader : public popcap::TextMarkup::FontLoader {
public:
    explicit TextMarkupGameResourcesFontLoader(boost::weak_ptr<GameResources> resources)
        : resources_(std::move(resources)) {}
    std::shared_ptr<Sexy::Font> load(const std::string& name) override;

private:
    boost::weak_ptr<GameResources> resources_;
};

} // namespace orvex::popcap_game
