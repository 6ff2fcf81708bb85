// A piece of marked-up text in a scene: a clickable object whose picture is
// its rendered markup. Its text key, wrapping and alignments come from the
// "/text" node under the object's node; its font, colour and line spacing
// from the same node in the language's manager, so each language restyles it.
#pragma once

#include "orvex/brisvale/MaterialSceneObject.h"

#include <orvex/popcap/TextMarkup.h>

#include <boost/weak_ptr.hpp>

namespace orvex::brisvale {

class TextSceneObjectRenderable;

// The markup's pictures by name from the scene's resources, while they live.
class TMImageLoader : public popcap::TextMarkup::ImageLoader {
public:
    explicit TMImageLoader(boost::weak_ptr<SceneResourcesObject> resources) : resources_(std::move(resources)) {}
    std::shared_ptr<Sexy::Image> load(const std::string& name) override;

private:
    boost::weak_ptr<SceneResourcesObject> resources_;
};

// "center" 1, "right" (or "bottom" for the vertical place) 2, anything else 0.
std::int32_t text_alignment(const std::string& text, bool vertical);

class TextSceneObject : public MaterialSceneObject {
public:
    using MaterialSceneObject::MaterialSceneObject;
    TextSceneObject() = default;
    // A copy gets a fresh markup: the text comes from the level data.
    TextSceneObject(const TextSceneObject& other)
        : MaterialSceneObject(other), h_align_(other.h_align_), v_align_(other.v_align_) {}
    ~TextSceneObject() override;

    // u32 version 0, the material record: the text comes from the level data.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    // Renders the markup again once after any number of changes.
    void on_update(float seconds) override;
    // Drops both text holders.
    void on_game_detached() override;
    // Loaders, then the text properties, each change marking the text dirty.
    void on_resources_loaded() override;
    SceneObjectRenderablePtr create_renderable(SceneResourcesObject* resources) override;

    popcap::TextMarkup& markup() { return markup_; }
    std::int32_t h_align() const { return h_align_; }
    std::int32_t v_align() const { return v_align_; }
    bool is_dirty() const { return dirty_; }
    // Asks the picture, while it lives, to render the markup again.
    void refresh();

private:
    void mark_dirty() { dirty_ = true; }
    void set_h_align(std::int32_t align);
    void set_v_align(std::int32_t align);
    // In design mode a 1 x 1 editor rectangle takes the markup's size.
    void fit_placeholder_rectangle();

    popcap::TextMarkup markup_;
    std::int32_t h_align_ = 0;
    std::int32_t v_align_ = 0;
    boost::weak_ptr<TextSceneObjectRenderable> renderable_;
    std::shared_ptr<popcap::PopCapPropertyHolder> text_holder_;
    std::shared_ptr<popcap::PopCapPropertyHolder> lang_text_holder_;
    bool dirty_ = false;
};

} // namespace orvex::brisvale
