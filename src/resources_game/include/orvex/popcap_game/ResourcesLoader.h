// A table of named resources made from a folder walk: each name stands for
// one file and the kind of object made from it, loaded when asked for.
#pragma once

#include <orvex/popcap_game/ResourcesWalker.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Sexy {
class Font;
class Image;
} // namespace Sexy

namespace orvex::popcap::a3d {
class Animation;
}

namespace orvex::popcap {
class Sound;
}

namespace orvex::popcap_game {

using ImagePtr = std::shared_ptr<Sexy::Image>;
using FontPtr = std::shared_ptr<Sexy::Font>;
using AnimationPtr = std::shared_ptr<popcap::a3d::Animation>;
using SoundPtr = std::shared_ptr<popcap::Sound>;

class ResourcesLoader {
public:
    // One per distinct path; names of one path share it.
    struct ResourceData {
        ResourceData() = default;
        ResourceData(const ResourceData&) = delete;
        ResourceData& operator=(const ResourceData&) = delete;
        ~ResourceData();

        // Drops every handle and the song's reference.
        void unload();

        std::string name;
        int kind = resource_none;
        bool pending = false;
        std::string path;
        ImagePtr image;
        AnimationPtr animation;
        FontPtr font;
        SoundPtr sound;
        std::int32_t song_id = -1;
    };
    using ResourceDataPtr = std::shared_ptr<ResourceData>;
    using Table = std::map<std::string, ResourceDataPtr>;

    ResourcesLoader();
    ResourcesLoader(const ResourcesLoader&) = delete;
    ResourcesLoader& operator=(const ResourcesLoader&) = delete;
    virtual ~ResourcesLoader();

    // Enters the walker's list; entries of one path share one record.
    void take_walk_result(const ResourcesWalker& walker);
    bool filled() const { return filled_; }

    // Every look-up lower-cases the name. Names not in the table give empty
    // results (a sound holding -1, song id -1).
    ImagePtr get_image(const std::string& name);
    AnimationPtr get_animation(const std::string& name);
    FontPtr get_font(const std::string& name);
    SoundPtr get_sound(const std::string& name);
    std::int32_t get_music(const std::string& name);
    bool find_info(const std::string& name, ResourceInfo& out) const;
    void list_resources(ResourceInfoList& list) const;

    // Stepping position: a progress counter and a cursor for loading work.
    std::string current_name() const;
    bool step();
    int loaded_count() const { return loaded_count_; }
    int total_count() const { return static_cast<int>(table_.size()); }

    void unload(const std::string& name);
    void unload_all();

    // Clears pending and calls the load operation of the record's kind.
    void load_by_kind(ResourceData& record);

    const Table& table() const { return table_; }

protected:
    virtual void load_image(ResourceData& record);
    virtual void load_animation(ResourceData& record);
    virtual void load_font(ResourceData& record);
    virtual void load_sound(ResourceData& record);
    virtual void load_music(ResourceData& record);

private:
    const ResourceDataPtr* find(const std::string& name) const;

    bool filled_ = false;
    Table table_;
    int loaded_count_ = 0;
    Table::iterator position_;
    Table::iterator last_stepped_;
};

// References of one song id held by all loaders (0 when none); for tests.
int music_song_ref_count(std::int32_t song_id);

} // namespace orvex::popcap_game
