// The framework's resource manifests: XML files listing the images, sounds
// and fonts of named groups, loaded, looked up and freed group by group.
// Images and fonts load through the typed resource manager.
#pragma once

#include "sexy/Image.h"

#include <cstdint>
#include <exception>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace Sexy {

class Font;
class MemoryImage;
class SoundManager;
class XMLElement;
class XMLParser;

class ResourceManagerException : public std::exception {
public:
    explicit ResourceManagerException(std::string text) : text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

// Orders names ignoring ASCII letter case.
struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

class ResourceManager {
public:
    enum ResType { ResType_Image = 0, ResType_Sound = 1, ResType_Font = 2 };
    static constexpr std::size_t max_font_tags = 1023;

    struct BaseRes {
        virtual ~BaseRes() = default;
        // Drops the loaded object; the record stays.
        virtual void release() {}
        virtual bool loaded() const = 0;

        int type = ResType_Image;
        std::string id;
        std::string group;
        std::string path;
        std::map<std::wstring, std::wstring> attributes;
        bool from_program = false;
    };

    struct ImageRes : BaseRes {
        ImageRes() { type = ResType_Image; }
        void release() override { image.reset(); }
        bool loaded() const override { return image != nullptr; }

        std::shared_ptr<Image> image;
        std::string alpha_image;
        std::string alpha_grid;
        std::string variant;
        bool auto_alpha = true;
        bool a4r4g4b4 = false;
        bool a8r8g8b8 = false;
        bool minimize_subdivisions = false;
        bool purge = true;
        int rows = 1;
        int cols = 1;
        std::uint32_t alpha_color = 0xFFFFFF;
        AnimInfo anim;
    };

    struct SoundRes : BaseRes {
        SoundRes() { type = ResType_Sound; }
        void release() override;
        bool loaded() const override { return sound_id != -1; }

        int sound_id = -1;
        double volume = -1.0;
        int pan = 0;
        SoundManager* manager = nullptr;
    };

    struct FontRes : BaseRes {
        FontRes() { type = ResType_Font; }
        void release() override { font.reset(); }
        bool loaded() const override { return font != nullptr; }

        std::shared_ptr<Font> font;
        std::string image_path;
        std::string tags;
        bool sys_font = false;
        int size = 0;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool shadow = false;
    };

    using ResMap = std::map<std::string, BaseRes*>;
    using ResList = std::list<BaseRes*>;

    // Sounds are loaded into the given sound manager (none: every sound fails).
    explicit ResourceManager(SoundManager* sounds = nullptr);
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    virtual bool parse_common_attributes(const XMLElement& element, BaseRes* record, ResMap& map);
    virtual bool parse_sound_element(const XMLElement& element);
    virtual bool parse_image_element(const XMLElement& element);
    virtual bool parse_font_element(const XMLElement& element);
    virtual bool parse_defaults_element(const XMLElement& element);
    virtual bool parse_group();
    virtual void unload_group(const std::string& group);
    virtual void release_group_resources(ResMap& map, const std::string& group);
    virtual bool load_manifest_image(ImageRes* record);
    virtual bool load_manifest_font(FontRes* record);
    virtual bool load_manifest_sound(SoundRes* record);
    virtual ~ResourceManager();
    virtual bool load_next_resource();
    virtual void resource_loaded(BaseRes* record);
    virtual void start_group_load(const std::string& group);
    virtual void mark_group_loaded(const std::string& group);
    virtual bool load_group(const std::string& group);
    virtual std::shared_ptr<Image> image_or_throw(const std::string& id);
    virtual int sound_or_throw(const std::string& id);
    virtual std::shared_ptr<Font> font_or_throw(const std::string& id);

    // Adds the records and groups of a manifest; false after a failure.
    bool parse_manifest_file(const std::string& file_name);
    std::shared_ptr<Image> peek_image(const std::string& id) const;
    std::shared_ptr<Font> peek_font(const std::string& id) const;
    std::shared_ptr<Image> fetch_image(const std::string& id);
    std::shared_ptr<Font> fetch_font(const std::string& id);
    int count_resources(const std::string& group) const;
    bool is_group_loaded(const std::string& group) const;
    int load_count(const std::string& group) const;
    bool has_failed() const { return failed_; }
    const std::string& error_text() const { return error_; }
    // Forgets the recorded failure.
    void clear_failure();

    const ImageRes* image_record(const std::string& id) const;
    const SoundRes* sound_record(const std::string& id) const;
    const FontRes* font_record(const std::string& id) const;
    // Every font record of the parsed manifests, by id.
    const ResMap& font_records() const { return fonts_; }
    // The records of a group in manifest order (names ignore case).
    std::list<const BaseRes*> group_records(const std::string& group) const;

protected:
    // Records the first failure (with line and file while parsing); false.
    bool report_failure(const std::string& text);
    bool parse_groups();
    bool apply_alpha_image(ImageRes* record, MemoryImage& image);
    bool apply_alpha_grid(ImageRes* record, MemoryImage& image);
    void free_resource_map(ResMap& map);
    SoundManager* sound_manager() const { return sounds_; }

private:
    // The next start, end or text item; comments and instructions are passed over.
    bool next_item(XMLElement& element);
    bool load_record(BaseRes* record);
    // Records "<kind> resource not found: <id>" and throws the recorded failure.
    [[noreturn]] void throw_not_found(const char* kind, const std::string& id);

    ResMap images_;
    ResMap sounds_map_;
    ResMap fonts_;
    std::map<std::string, ResList, CaseInsensitiveLess> groups_;
    std::string current_group_;
    ResList* current_list_ = nullptr;
    ResList::iterator position_;
    std::set<std::string, CaseInsensitiveLess> loaded_groups_;
    std::map<std::string, int> load_counts_;
    std::string default_path_;
    std::string default_id_prefix_;
    bool failed_ = false;
    std::string error_;
    XMLParser* parser_ = nullptr;
    SoundManager* sounds_;
};

} // namespace Sexy
