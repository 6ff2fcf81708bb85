// The resources of the scene that owns this object: prepared from the
// scene's data folders, loaded one by one (on a preparer thread or the
// loading thread) and asked for by name. It can move between scenes.
#pragma once

#include <orvex/popcap_game/ResourcesLoader.h>
#include <orvex/popcap_game/logic/Objects.h>

#include <atomic>
#include <memory>
#include <set>
#include <string>

namespace orvex::brisvale {

class BVResourcesLoader;

class SceneResourcesObject : public popcap_game::logic::BaseSceneObject {
public:
    SceneResourcesObject();
    ~SceneResourcesObject() override;

    // u32 version 0; the loader is prepared again after reading.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    // Walks the scene's data folder (with "layer_positions.xml") over the
    // common and the localized data folders into a new loader.
    void prepare_load(const std::string& scene_name);
    // prepare_load for the owning scene.
    void prepare();
    bool has_loader() const { return loader_ != nullptr; }

    // Loads one resource (again, when it was marked unloaded); false when
    // none remains. One thread at a time.
    virtual bool load_next();
    void load_all();
    // Everything is loaded again from the start.
    virtual void free_resources();
    void mark_unloaded(const std::string& id);

    int loaded_count() const { return loaded_.load(); }
    int total_count() const { return total_.load(); }
    bool all_loaded() const { return loaded_count() == total_count(); }

    popcap_game::ImagePtr get_image(const std::string& name);
    BVResourcesLoader* loader() const { return loader_.get(); }

protected:
    // For objects that count their own work.
    void set_counts(int loaded, int total) {
        loaded_.store(loaded);
        total_.store(total);
    }

private:
    std::unique_ptr<BVResourcesLoader> loader_;
    std::set<std::string> unloaded_;
    std::atomic<int> loaded_{0};
    std::atomic<int> total_{0};
};

} // namespace orvex::brisvale
