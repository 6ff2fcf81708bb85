// The resources of the scene that owns this object: every file of the
// scene's data folder (over the common and the language folders) in one
// loader, from which the scene's objects take their pictures and sounds by
// name and which the loading threads step through. It remembers which
// resources were released while the scene was alive, so that they load
// afresh, and caches the cursors the screen builds from scene pictures.
//
// One mutex of the object guards the loader, its position and the released
// names: a loading thread steps while the main thread marks and asks.
#pragma once

#include <orvex/popcap_game/ResourcesLoader.h>
#include <orvex/popcap_game/logic/Objects.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace Sexy {
class BaseCursorDrawer;
}

namespace orvex::brisvale {

class BVResourcesLoader;

class SceneResourcesObject : public popcap_game::logic::BaseSceneObject {
public:
    using CursorPtr = std::shared_ptr<Sexy::BaseCursorDrawer>;

    SceneResourcesObject();
    SceneResourcesObject(const SceneResourcesObject&) = delete;
    SceneResourcesObject& operator=(const SceneResourcesObject&) = delete;
    ~SceneResourcesObject() override;

    // u32 version 1, the released names (u32 count, strings in order).
    // Version 0 reads with an empty set. The loader is not saved.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    // Both build the loader when there is none.
    void on_added() override { prepare_if_needed(); }
    void on_game_attached() override { prepare_if_needed(); }

    // prepare_load for the owning scene when there is no loader yet.
    void prepare_if_needed();
    // Walks the scene's data folder ("layer_positions.xml" left out) into a
    // new loader, replacing the old one.
    void prepare_load(const std::string& scene_name);
    // prepare_load for the owning scene (none outside a scene).
    void prepare();
    bool has_loader() const;

    // One step: loads the resource under the loader's position (releasing
    // it first when marked unloaded) and moves on; false when none remains.
    // Called by the loading threads, one at a time.
    virtual bool load_next();
    // Steps until nothing remains.
    void load_all();
    // Empties the cursor cache and releases every resource's data, rewinding.
    virtual void free_resources();
    // Every id of the resource's file joins the released names and is released.
    void mark_unloaded(const std::string& name);
    bool is_marked_unloaded(const std::string& name) const;
    std::set<std::string> unloaded_names() const;

    int loaded_count() const { return loaded_.load(); }
    int total_count() const { return total_.load(); }
    bool all_loaded() const { return loaded_count() == total_count(); }

    // Loaded on each request and handed over; empty for an unknown name.
    popcap_game::ImagePtr get_image(const std::string& name);
    popcap_game::AnimationPtr get_animation(const std::string& name);
    // The framework sound id, -1 without one.
    int sound_id(const std::string& name);
    popcap_game::SoundPtr sound_handle(const std::string& name);
    // The framework song id of a music resource, loading it first; -1 without one.
    std::int32_t song_id(const std::string& name);
    // The file path of the resource; false for an unknown name.
    bool resource_path(const std::string& name, std::string& path) const;
    bool find_info(const std::string& name, popcap_game::ResourceInfo& info) const;
    // Every resource in ascending id order.
    void list_resources(popcap_game::ResourceInfoList& list) const;

    // Cursor drawers by cursor name.
    CursorPtr find_cursor(const std::string& name) const;
    void store_cursor(const std::string& name, CursorPtr cursor);

protected:
    // For objects that count their own work.
    void set_counts(int loaded, int total) {
        loaded_.store(loaded);
        total_.store(total);
    }

private:
    void update_counts();

    mutable std::mutex lock_;
    std::unique_ptr<BVResourcesLoader> loader_;
    std::map<std::string, CursorPtr> cursors_;
    std::set<std::string> unloaded_;
    std::atomic<int> loaded_{0};
    std::atomic<int> total_{0};
};

} // namespace orvex::brisvale
