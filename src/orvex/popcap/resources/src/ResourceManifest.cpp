/*
 * Reads XML manifests into image, sound and font records and loads them by group or singly by id.
 * Parsing puts a record into the map of its kind, which owns it, and into the list of its group,
 * which only points to it. Group loading walks that list with position_ and counts loads per
 * group, so that unload_group() releases the resources on the last unload. Failures go through
 * report_failure(), which keeps the first one; until clear_failure() it also stops
 * load_next_resource(). The peek and throwing look-ups see only what is already loaded, while the
 * fetch functions load on demand.
 */
#include "orvex/popcap/resources/ResourceManifest.h"

#include "orvex/popcap/resources/ImageResources.h"

#include "d3d/framework/ImageFiles.h"
#include "sexy/ImageFont.h"
#include "sexy/MemoryImage.h"
#include "sexy/SoundManager.h"
#include "sexy/SysFont.h"
#include "sexy/XMLParser.h"

#include <m/text.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>

namespace Sexy {

namespace {

// A function static, so one mutex serves every manager in the process.
std::mutex& attribute_lock() {
    static std::mutex lock;
    return lock;
}

std::string narrow_text(const std::wstring& text) { return orvex::narrow(text); }

const std::wstring* attribute(const XMLElement& element, const wchar_t* name) {
    return element.GetAttribute(name);
}

bool attribute_text(const XMLElement& element, const wchar_t* name, std::string& out) {
    const std::wstring* value = attribute(element, name);
    if (!value) return false;
    out = narrow_text(*value);
    return true;
}

// The fallback stands only for a missing attribute. Text that is present goes through atoi():
// "12px" gives 12 and "abc" gives 0.
int attribute_int(const XMLElement& element, const wchar_t* name, int fallback) {
    std::string text;
    if (!attribute_text(element, name, text)) return fallback;
    return std::atoi(text.c_str());
}

bool iequals(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower() is undefined for negative values other than EOF, hence the cast to
               // unsigned char.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Blank parts are skipped, while other text that is no number counts as 0: "3,,5" gives 3 and 5,
// and "3,x" gives 3 and 0.
std::vector<int> int_list(const std::string& text) {
    std::vector<int> out;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        std::size_t end = text.find(',', begin);
        const std::string part = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        if (part.find_first_not_of(" \t") != std::string::npos) out.push_back(std::atoi(part.c_str()));
        if (end == std::string::npos) break;
        begin = end + 1;
    }
    return out;
}

// Removes one trailing separator at most: "ui/" becomes "ui", but "ui//" becomes "ui/".
std::string strip_one_separator(std::string text) {
    if (!text.empty() && (text.back() == '/' || text.back() == '\\')) text.pop_back();
    return text;
}

// The file name of a path without folder and extension.
std::string file_stem(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the last extension goes: "sfx/boom.old.ogg" gives "boom.old".
    const auto dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

} // namespace

// In a map ordered by this, names that differ only in case are the same key, so "Logo" and "LOGO"
// cannot both be entered.
bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// -1 stands for no sound. Setting it afterwards makes a second release do nothing, so an id is not
// given back twice.
void ResourceManager::SoundRes::release() {
    if (sound_id != -1 && manager) manager->ReleaseSound(sound_id);
    sound_id = -1;
}

ResourceManager::ResourceManager(SoundManager* sounds) : sounds_(sounds) {}

// Sound records still holding an id call their SoundManager here, so that manager has to outlive
// this object.
ResourceManager::~ResourceManager() {
    free_resource_map(images_);
    free_resource_map(sounds_map_);
    free_resource_map(fonts_);
}

// The maps own the records. The group lists point to the same objects and are not touched here, so
// they must not be walked afterwards.
void ResourceManager::free_resource_map(ResMap& map) {
    for (auto& [id, record] : map) {
        record->release();
        delete record;
    }
    map.clear();
}

bool ResourceManager::report_failure(const std::string& text) {
    if (failed_) return false;
    failed_ = true;
    error_ = text;
    if (parser_) {
        if (parser_->GetCurrentLineNum() > 0) error_ += " on Line " + std::to_string(parser_->GetCurrentLineNum());
        if (!parser_->GetFileName().empty()) error_ += " in File '" + parser_->GetFileName() + "'";
    }
    return false;
}

void ResourceManager::clear_failure() {
    failed_ = false;
    error_.clear();
}

// Passes over every other kind of element, so the parsing functions deal with start tags, end tags
// and text alone.
bool ResourceManager::next_item(XMLElement& element) {
    while (parser_->NextElement(&element)) {
        if (element.mType == XMLElement::TYPE_START || element.mType == XMLElement::TYPE_END ||
            element.mType == XMLElement::TYPE_TEXT)
            return true;
    }
    return false;
}

// Opens the parser that the other parsing functions share through parser_. The result is false as
// well when an earlier failure has not been cleared, since parse_groups() answers from failed_.
bool ResourceManager::parse_manifest_file(const std::string& file_name) {
    parser_ = new XMLParser();
    if (!parser_->OpenFile(file_name)) {
        delete parser_;
        parser_ = nullptr;
        return report_failure("Resource file not found: " + file_name);
    }
    XMLElement element;
    for (;;) {
        if (!next_item(element)) {
            // The parser's own error is reported first and so wins over the general message below.
            if (parser_->HasFailed()) report_failure(narrow_text(parser_->GetErrorText()));
            break;
        }
        if (element.mType == XMLElement::TYPE_START) {
            if (element.mValue == L"ResourceManifest") return parse_groups();
            break;
        }
    }
    report_failure("Expecting ResourceManifest tag");
    // Called even after the failure, because parse_groups() is what deletes the parser. The
    // recorded failure makes it return false.
    return parse_groups();
}

// Takes over the parser and deletes it on its single way out, whether parsing ended well or not.
// Loops leave with break rather than return for that reason.
bool ResourceManager::parse_groups() {
    XMLElement element;
    if (parser_ && !parser_->HasFailed()) {
        while (next_item(element)) {
            if (element.mType == XMLElement::TYPE_START) {
                if (element.mValue != L"Resources") {
                    report_failure("Invalid Section '" + narrow_text(element.mValue) + "'");
                    break;
                }
                std::string id;
                attribute_text(element, L"id", id);
                if (id.empty()) {
                    report_failure("No id specified.");
                    break;
                }
                current_group_ = id;
                // A second section with the same id continues the existing list instead of
                // starting a new one.
                current_list_ = &groups_[id];
                if (!parse_group()) break;
            } else if (element.mType == XMLElement::TYPE_TEXT) {
                report_failure("Element Not Expected '" + narrow_text(element.mValue) + "'");
                break;
            }
        }
    }
    if (parser_ && parser_->HasFailed()) report_failure(narrow_text(parser_->GetErrorText()));
    delete parser_;
    parser_ = nullptr;
    return !failed_;
}

// Handles one group up to its end tag. A false result without a reported failure means that the
// input ran out; parse_groups() then asks the parser whether it failed.
bool ResourceManager::parse_group() {
    XMLElement element;
    while (next_item(element)) {
        if (element.mType == XMLElement::TYPE_START) {
            bool ok;
            if (element.mValue == L"Image")
                ok = parse_image_element(element);
            else if (element.mValue == L"Sound")
                ok = parse_sound_element(element);
            else if (element.mValue == L"Font")
                ok = parse_font_element(element);
            else if (element.mValue == L"SetDefaults")
                ok = parse_defaults_element(element);
            else
                return report_failure("Invalid Section '" + narrow_text(element.mValue) + "'");
            if (!ok) return false;
            // An element must be closed directly after it opens, so nested elements and text
            // inside it are refused.
            XMLElement end;
            if (!next_item(end) || end.mType != XMLElement::TYPE_END)
                return report_failure("Unexpected element found.");
        } else if (element.mType == XMLElement::TYPE_TEXT) {
            return report_failure("Element Not Expected '" + narrow_text(element.mValue) + "'");
        } else {
            return true; // the group's end
        }
    }
    return false;
}

// Fills what the three kinds share and enters the record in its map and group. On false the record
// is in neither, so the caller still owns it and deletes it; on true the map owns it.
bool ResourceManager::parse_common_attributes(const XMLElement& element, BaseRes* record, ResMap& map) {
    std::lock_guard lock(attribute_lock());
    std::string path;
    if (!attribute_text(element, L"path", path)) return report_failure("No path specified.");
    for (const auto& [name, value] : element.mAttributes) record->attributes.emplace(name, value);
    // Paths that start with '!' are special forms such as "!sys:" and "!ref:", not files, so the
    // default folder is not put before them. "!program" marks a resource that the loading
    // functions here skip.
    if (!path.empty() && path[0] == '!') {
        record->path = path;
        if (path == "!program") record->from_program = true;
    } else {
        record->path = default_path_ + path;
    }
    std::string id;
    if (attribute_text(element, L"id", id))
        record->id = default_id_prefix_ + id;
    else
        record->id = default_id_prefix_ + file_stem(path);
    record->group = current_group_;
    // The map is tried before the list is touched. A duplicate id is therefore refused while
    // nothing points to the record, and the caller can delete it.
    if (!map.emplace(record->id, record).second) return report_failure("Resource already defined.");
    if (current_list_) current_list_->push_back(record);
    return true;
}

bool ResourceManager::parse_sound_element(const XMLElement& element) {
    auto* record = new SoundRes();
    record->manager = sounds_;
    if (!parse_common_attributes(element, record, sounds_map_)) {
        delete record;
        return false;
    }
    std::string text;
    // A missing attribute leaves the record's default. load_manifest_sound() applies volumes from
    // 0 upward and passes over negative ones.
    if (attribute_text(element, L"volume", text)) record->volume = std::atof(text.c_str());
    record->pan = attribute_int(element, L"pan", 0);
    return true;
}

// Once the common attributes are in, images_ owns the record. The later failures therefore return
// without deleting it, and the destructor frees it.
bool ResourceManager::parse_image_element(const XMLElement& element) {
    auto* record = new ImageRes();
    if (!parse_common_attributes(element, record, images_)) {
        delete record;
        return false;
    }
    // The global flag is captured at parsing time; changing it later does not alter this record.
    record->purge = resource_purge_bits();
    record->a4r4g4b4 = element.HasAttribute(L"a4r4g4b4");
    record->a8r8g8b8 = element.HasAttribute(L"a8r8g8b8");
    record->minimize_subdivisions = element.HasAttribute(L"minsubdivide");
    record->auto_alpha = !element.HasAttribute(L"noalpha");
    std::string text;
    if (attribute_text(element, L"alphaimage", text)) record->alpha_image = default_path_ + text;
    if (attribute_text(element, L"alphacolor", text))
        record->alpha_color = static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
    attribute_text(element, L"variant", record->variant);
    if (attribute_text(element, L"alphagrid", text)) record->alpha_grid = default_path_ + text;
    record->rows = attribute_int(element, L"rows", 1);
    record->cols = attribute_int(element, L"cols", 1);
    // No picture has a side of more cells than this: a larger count is a
    // damaged record, whose animation would hold a frame per cell.
    constexpr int max_cells_per_side = 16384;
    if (record->rows > max_cells_per_side || record->cols > max_cells_per_side)
        return report_failure("Too many rows or cols.");

    int anim_type = AnimType_None;
    if (attribute_text(element, L"anim", text)) {
        if (iequals(text, "none"))
            anim_type = AnimType_None;
        else if (iequals(text, "once"))
            anim_type = AnimType_Once;
        else if (iequals(text, "loop"))
            anim_type = AnimType_Loop;
        else if (iequals(text, "pingpong"))
            anim_type = AnimType_PingPong;
        else
            return report_failure("Invalid animation type.");
    }
    record->anim.mAnimType = anim_type;
    if (anim_type != AnimType_None) {
        // The longer side sets the number of cels, so a strip of 1 row and 8 columns has 8.
        const int cels = std::max(record->rows, record->cols);
        const int begin_delay = attribute_int(element, L"begindelay", 0);
        const int end_delay = attribute_int(element, L"enddelay", 0);
        record->anim.mFrameDelay = attribute_int(element, L"framedelay", record->anim.mFrameDelay);
        if (attribute_text(element, L"perframedelay", text)) record->anim.mPerFrameDelay = int_list(text);
        if (attribute_text(element, L"framemap", text)) record->anim.mFrameMap = int_list(text);
        // Comes last because the delays and the frame map have to be in place before the animation
        // is computed.
        record->anim.Compute(cels, begin_delay, end_delay);
    }
    return true;
}

bool ResourceManager::parse_font_element(const XMLElement& element) {
    auto* record = new FontRes();
    if (!parse_common_attributes(element, record, fonts_)) {
        delete record;
        return false;
    }
    attribute_text(element, L"image", record->image_path);
    // fonts_ owns the record by now, so this failure and the one for the size leave it there
    // without deleting it.
    if (attribute_text(element, L"tags", record->tags) && record->tags.size() > max_font_tags)
        return report_failure("Font tags longer than " + std::to_string(max_font_tags) + " characters.");
    if (record->path.rfind("!sys:", 0) == 0) {
        record->sys_font = true;
        // The five characters of "!sys:" are cut off, so that path holds the bare font name that
        // load_manifest_font() gives to SysFont.
        record->path.erase(0, 5);
        // The fallback 0 turns a missing size into the failure below.
        record->size = attribute_int(element, L"size", 0);
        if (record->size < 1) return report_failure("SysFont needs point size");
        record->bold = element.HasAttribute(L"bold");
        record->italic = element.HasAttribute(L"italic");
        record->underline = element.HasAttribute(L"underline");
        record->shadow = element.HasAttribute(L"shadow");
    }
    return true;
}

// Defaults act on the records parsed after them and last beyond the end of the group, until
// another SetDefaults changes them. An attribute that is absent leaves its default as it was.
bool ResourceManager::parse_defaults_element(const XMLElement& element) {
    std::string text;
    if (attribute_text(element, L"path", text)) {
        // An empty path takes the default away rather than making every path
        // start at the root.
        const std::string folder = strip_one_separator(text);
        // The separator is put back in one form: "ui", "ui/" and "ui\" all become "ui/".
        default_path_ = folder.empty() ? std::string() : folder + "/";
    }
    if (attribute_text(element, L"idprefix", text)) default_id_prefix_ = strip_one_separator(text);
    return true;
}

// ---- Loading -------------------------------------------------------------------------

bool ResourceManager::load_manifest_image(ImageRes* record) {
    // The compose color is a setting of the image library, not of this load. It is put back to
    // 0xFFFFFF before the result is checked, so a failed load cannot leave this color for the next
    // image.
    ImageLib::SetAlphaComposeColor(record->alpha_color);
    std::shared_ptr<Image> image = load_resource_image(record->path);
    ImageLib::SetAlphaComposeColor(0xFFFFFF);
    auto memory = std::dynamic_pointer_cast<MemoryImage>(image);
    // Dropped so that the count below is right: with it alive, the resource, image and memory
    // would already make 3.
    image.reset();
    if (!memory) return report_failure("Failed to load image: " + record->path);
    // The alpha steps write into the shared pixels, so they run only while no one else uses the
    // image. Someone who already holds it would see it change.
    if (memory.use_count() < 3) { // the resource and this function: nobody else has it yet
        if (!record->alpha_image.empty() && !apply_alpha_image(record, *memory)) return false;
        if (!record->alpha_grid.empty() && !apply_alpha_grid(record, *memory)) return false;
    }
    record->image = memory;
    memory->mPurgeBits = record->purge;
    if (record->anim.mAnimType != AnimType_None) memory->mAnimInfo = std::make_unique<AnimInfo>(record->anim);
    memory->mNumRows = record->rows;
    memory->mNumCols = record->cols;
    // Purging comes after the alpha steps, which need the pixels.
    if (record->purge) memory->PurgeBits();
    resource_loaded(record);
    return true;
}

// Replaces the image's alpha with the lowest color byte of a second picture. Sizes must be equal,
// because the pixels are paired by index alone.
bool ResourceManager::apply_alpha_image(ImageRes* record, MemoryImage& image) {
    ImageLib::ImagePtr alpha = ImageLib::get_image(record->alpha_image, true);
    if (!alpha) return report_failure("Failed to load image: " + record->alpha_image);
    if (alpha->GetWidth() != image.GetWidth() || alpha->GetHeight() != image.GetHeight())
        return report_failure("AlphaImage size mismatch between " + record->path + " and " + record->alpha_image);
    std::uint32_t* bits = image.GetBits();
    const std::uint32_t* source = alpha->GetBits();
    const std::size_t count = alpha->PixelCount();
    // With a source pixel of 0x00808080, the pixel 0xFF112233 becomes 0x80112233: its color stays
    // and 0x80 moves into the top byte.
    for (std::size_t i = 0; i < count; ++i) bits[i] = (bits[i] & 0x00FFFFFFu) | ((source[i] & 0xFFu) << 24);
    // The pixels were written directly, so the image has to be told about it.
    image.BitsChanged();
    return true;
}

// Repeats the alpha of one cell-sized picture over every cell. An image of 256 by 128 with 4
// columns and 2 rows needs a grid picture of 64 by 64.
bool ResourceManager::apply_alpha_grid(ImageRes* record, MemoryImage& image) {
    ImageLib::ImagePtr grid = ImageLib::get_image(record->alpha_grid, true);
    if (!grid) return report_failure("Failed to load image: " + record->alpha_grid);
    // Counts below 1 in the manifest act as 1 here, which also keeps the divisions below from
    // dividing by zero.
    const int cols = std::max(1, record->cols), rows = std::max(1, record->rows);
    const int cell_w = image.GetWidth() / cols, cell_h = image.GetHeight() / rows;
    if (grid->GetWidth() != cell_w || grid->GetHeight() != cell_h)
        return report_failure("GridAlphaImage size mismatch between " + record->path + " and " + record->alpha_grid);
    std::uint32_t* bits = image.GetBits();
    const std::uint32_t* source = grid->GetBits();
    const int width = image.GetWidth();
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col)
            for (int y = 0; y < cell_h; ++y)
                for (int x = 0; x < cell_w; ++x) {
                    // In the example above, row 1, column 2, y 3, x 5 gives (64 + 3) * 256 + 128 +
                    // 5 = 17285, and it takes its alpha from source index 3 * 64 + 5 = 197. Pixels
                    // left over by an uneven division keep their alpha.
                    std::uint32_t& pixel = bits[(row * cell_h + y) * width + col * cell_w + x];
                    pixel = (pixel & 0x00FFFFFFu) | ((source[y * cell_w + x] & 0xFFu) << 24);
                }
    image.BitsChanged();
    return true;
}

bool ResourceManager::load_manifest_sound(SoundRes* record) {
    // Having no sound manager at all ends in the same failure as having no free id.
    const int id = sounds_ ? sounds_->GetFreeSoundId() : -1;
    if (id == -1) return report_failure("Out of free sound ids");
    if (!sounds_->LoadSound(id, record->path)) return report_failure("Failed to load sound: " + record->path);
    if (record->volume >= 0) sounds_->SetBaseVolume(id, record->volume);
    if (record->pan != 0) sounds_->SetBasePan(id, record->pan);
    // Stored only after the load succeeded, so release() has no id to give back for a sound that
    // failed.
    record->sound_id = id;
    record->manager = sounds_;
    resource_loaded(record);
    return true;
}

// Picks the font in a fixed order: a system font, then a font already loaded by another record
// with the same path, then a "!ref:" to another id, and last the font file.
bool ResourceManager::load_manifest_font(FontRes* record) {
    std::shared_ptr<Font> font;
    if (record->sys_font) {
        font = std::make_shared<SysFont>(record->path, record->size, record->bold, record->italic,
                                         record->underline);
    } else if (!record->image_path.empty()) {
        // An image attribute names no loadable font here.
        return report_failure("Failed to load font: " + record->path);
    } else {
        for (const auto& [id, other] : fonts_) {
            auto* candidate = static_cast<FontRes*>(other);
            // Paths are compared without regard to case. A match shares the one font object
            // instead of loading it again.
            if (candidate != record && candidate->font && iequals(candidate->path, record->path)) {
                font = candidate->font;
                break;
            }
        }
        if (!font) {
            if (record->path.rfind("!ref:", 0) == 0) {
                const std::string ref = record->path.substr(5);
                // peek_font() does not load, so the font referred to must have been loaded before
                // this record.
                font = peek_font(ref);
                if (!font) return report_failure("Ref font not found: " + ref);
            } else {
                font = load_resource_font(record->path);
            }
        }
    }
    if (!font) return report_failure("Failed to load font: " + record->path);
    if (auto* image_font = dynamic_cast<ImageFont*>(font.get())) {
        if (!image_font->IsDataReady()) return report_failure("Failed to load font: " + record->path);
        if (!record->tags.empty()) {
            std::size_t begin = 0;
            const char* separators = ", \t\r\n";
            // Splits at commas and white space, and runs of separators make no empty tags: "big,
            // red" gives "big" and "red". After the last tag end is npos; substr() then takes the
            // rest, and the next search from npos finds nothing and ends the loop.
            while ((begin = record->tags.find_first_not_of(separators, begin)) != std::string::npos) {
                const std::size_t end = record->tags.find_first_of(separators, begin);
                image_font->AddTag(record->tags.substr(begin, end - begin));
                begin = end;
            }
            // Called once after the last tag rather than for each one. The tags go to the font
            // object itself, which other records may share.
            image_font->Prepare();
        }
    }
    record->font = font;
    resource_loaded(record);
    return true;
}

// Does nothing here. The three loading functions call it once the record holds its resource.
void ResourceManager::resource_loaded(BaseRes*) {}

bool ResourceManager::load_record(BaseRes* record) {
    switch (record->type) {
    case ResType_Image: return load_manifest_image(static_cast<ImageRes*>(record));
    case ResType_Sound: return load_manifest_sound(static_cast<SoundRes*>(record));
    // Whatever is neither image nor sound is cast to a font record, so a new kind of record needs
    // a case of its own.
    default: return load_manifest_font(static_cast<FontRes*>(record));
    }
}

// Prepares the stepwise loading by load_next_resource(). An unknown group gets an empty list, so
// it loads nothing and does not fail.
void ResourceManager::start_group_load(const std::string& group) {
    clear_failure();
    current_group_ = group;
    current_list_ = &groups_[group];
    position_ = current_list_->begin();
    // Counted before anything is loaded, so a load that fails later also needs its unload_group().
    ++load_counts_[group];
}

// Loads one resource per call, so a caller can show progress between calls. False means either
// that the group is finished or that something failed; failed_ tells which.
bool ResourceManager::load_next_resource() {
    if (failed_ || !current_list_) return false;
    while (position_ != current_list_->end()) {
        // The position moves on before the load, so a record that fails is not met again until the
        // group is started anew.
        BaseRes* record = *position_++;
        if (record->from_program || record->loaded()) continue;
        return load_record(record);
    }
    return false;
}

void ResourceManager::mark_group_loaded(const std::string& group) { loaded_groups_.insert(group); }

bool ResourceManager::load_group(const std::string& group) {
    clear_failure();
    start_group_load(group);
    // Checked after the start, so loading a loaded group again still raises its count and calls
    // for one more unload_group().
    if (loaded_groups_.count(group)) return true;
    while (load_next_resource()) {
    }
    // What was loaded before the failure stays loaded, and a new attempt passes over those
    // records.
    if (failed_) return false;
    mark_group_loaded(group);
    return true;
}

// Undoes one load. After two loads the first call lowers the count to 1 and keeps everything; the
// second reaches 0 and releases the resources. A group that was never loaded only gets a count of
// 0.
void ResourceManager::unload_group(const std::string& group) {
    auto found = load_counts_.find(group);
    if (found == load_counts_.end()) {
        load_counts_[group] = 0;
        return;
    }
    if (found->second > 0) --found->second;
    if (found->second > 0) return;
    release_group_resources(images_, group);
    release_group_resources(sounds_map_, group);
    release_group_resources(fonts_, group);
    // Without this the next load_group() would take the group for loaded and return at once.
    loaded_groups_.erase(group);
}

// An empty group name matches every record. The records stay in the map and can be loaded again;
// only what they hold is released.
void ResourceManager::release_group_resources(ResMap& map, const std::string& group) {
    for (auto& [id, record] : map)
        if (group.empty() || record->group == group) record->release();
}

int ResourceManager::count_resources(const std::string& group) const {
    // The total includes records marked "!program", while the count for a named group leaves them
    // out.
    if (group.empty()) return static_cast<int>(images_.size() + sounds_map_.size() + fonts_.size());
    int count = 0;
    for (const ResMap* map : {&images_, &sounds_map_, &fonts_})
        for (const auto& [id, record] : *map)
            if (record->group == group && !record->from_program) ++count;
    return count;
}

bool ResourceManager::is_group_loaded(const std::string& group) const { return loaded_groups_.count(group) != 0; }

int ResourceManager::load_count(const std::string& group) const {
    auto found = load_counts_.find(group);
    return found == load_counts_.end() ? 0 : found->second;
}

// ---- Look-ups --------------------------------------------------------------------------

const ResourceManager::ImageRes* ResourceManager::image_record(const std::string& id) const {
    auto found = images_.find(id);
    return found == images_.end() ? nullptr : static_cast<const ImageRes*>(found->second);
}

const ResourceManager::SoundRes* ResourceManager::sound_record(const std::string& id) const {
    auto found = sounds_map_.find(id);
    return found == sounds_map_.end() ? nullptr : static_cast<const SoundRes*>(found->second);
}

const ResourceManager::FontRes* ResourceManager::font_record(const std::string& id) const {
    auto found = fonts_.find(id);
    return found == fonts_.end() ? nullptr : static_cast<const FontRes*>(found->second);
}

// Returns a copy of the list, but the records belong to this manager and the pointers end with it.
// An unknown group gives an empty list and is not created.
std::list<const ResourceManager::BaseRes*> ResourceManager::group_records(const std::string& group) const {
    std::list<const BaseRes*> out;
    auto found = groups_.find(group);
    if (found != groups_.end()) out.assign(found->second.begin(), found->second.end());
    return out;
}

// Does not load: the result is null for an unknown id as well as for an image that is not loaded
// yet.
std::shared_ptr<Image> ResourceManager::peek_image(const std::string& id) const {
    const ImageRes* record = image_record(id);
    return record ? record->image : nullptr;
}

std::shared_ptr<Font> ResourceManager::peek_font(const std::string& id) const {
    const FontRes* record = font_record(id);
    return record ? record->font : nullptr;
}

std::shared_ptr<Image> ResourceManager::fetch_image(const std::string& id) {
    auto found = images_.find(id);
    if (found == images_.end()) return nullptr;
    auto* record = static_cast<ImageRes*>(found->second);
    // Loads a single record without touching the counts of its group, so unload_group() can
    // release it along with the rest. A failure gives null and stays recorded until
    // clear_failure().
    if (!record->image && !record->from_program) load_manifest_image(record);
    return record->image;
}

std::shared_ptr<Font> ResourceManager::fetch_font(const std::string& id) {
    auto found = fonts_.find(id);
    if (found == fonts_.end()) return nullptr;
    auto* record = static_cast<FontRes*>(found->second);
    if (!record->font && !record->from_program) load_manifest_font(record);
    return record->font;
}

// Does not return, which is why the callers below may use their record after the check. The
// exception carries error_, that is, the first failure since the last clear_failure().
void ResourceManager::throw_not_found(const char* kind, const std::string& id) {
    report_failure(std::string(kind) + " resource not found: " + id);
    throw ResourceManagerException(error_);
}

// Expects the image to be loaded already: an unknown id and a record that is not loaded both
// throw, and nothing is loaded on demand.
std::shared_ptr<Image> ResourceManager::image_or_throw(const std::string& id) {
    const ImageRes* record = image_record(id);
    if (!record || !record->loaded()) throw_not_found("Image", id);
    return record->image;
}

int ResourceManager::sound_or_throw(const std::string& id) {
    const SoundRes* record = sound_record(id);
    if (!record || !record->loaded()) throw_not_found("Sound", id);
    // The id still belongs to the record, whose release() gives it back, so it is of no use after
    // the group is unloaded.
    return record->sound_id;
}

std::shared_ptr<Font> ResourceManager::font_or_throw(const std::string& id) {
    const FontRes* record = font_record(id);
    if (!record || !record->loaded()) throw_not_found("Font", id);
    return record->font;
}

} // namespace Sexy
