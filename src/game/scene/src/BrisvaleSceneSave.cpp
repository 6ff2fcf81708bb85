// The scene's record in saved games.
#include "orvex/brisvale/BrisvaleScene.h"

#include "orvex/brisvale/BaseMiniGameSceneObject.h"
#include "orvex/brisvale/BlinksSceneObject.h"
#include "orvex/brisvale/KeyHolderSceneObject.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/SceneResourcesObject.h"
#include "orvex/brisvale/ScriptSceneObject.h"
#include "orvex/brisvale/TaskManagers.h"

#include <m/ptr.h>
#include <m/stream.h>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

namespace {

// The smallest object reference in a stream.
constexpr std::size_t reference_bytes = 4;

// The layout is a 32-bit count followed by a name and an object reference per entry, and
// read_named_map() depends on exactly this order.
template <class T>
void write_named_map(io::OStream& os, const std::map<std::string, boost::shared_ptr<T>>& map) {
    io::write_value(os, static_cast<std::uint32_t>(map.size()));
    for (const auto& [name, object] : map) {
        if (os.fail()) return;
        os.write_string(name);
        io::write_shared(os, object);
    }
}

// A name met twice keeps the later object.
template <class T>
void read_named_map(io::IStream& is, std::map<std::string, boost::shared_ptr<T>>& map) {
    // Cleared before the count is read, so a stream that fails here leaves an empty map and not
    // the entries of the scene before loading.
    map.clear();
    std::uint32_t count = 0;
    // The last argument is the smallest size of an entry: 4 bytes for the length of an empty name
    // plus 4 for the reference, so 8.
    if (!io::read_count(is, count, false, 4 + reference_bytes)) return;
    for (std::uint32_t i = 0; i < count && !is.fail(); ++i) {
        std::string name;
        boost::shared_ptr<T> object;
        is.read_string(name);
        io::read_shared(is, object);
        // An entry cut short by a failing stream is not stored, so the map holds nothing but
        // entries that were read whole.
        if (!is.fail()) map[name] = object;
    }
}

// Expired entries are written as well, which keeps the count in step with the references that
// follow it.
template <class T>
void write_weak_vector(io::OStream& os, const std::vector<boost::weak_ptr<T>>& entries) {
    io::write_sequence(os, entries, [](io::OStream& o, const auto& entry) { io::write_weak(o, entry); });
}

// Entries whose target was gone when written read back as nothing.
template <class T>
void read_weak_vector(io::IStream& is, std::vector<boost::weak_ptr<T>>& entries) {
    io::read_sequence(is, entries, [](io::IStream& i, auto& entry) { io::read_weak(i, entry); }, true,
                      reference_bytes);
    // Erasing waits until the whole sequence is read, because every reference has to be taken from
    // the stream even if its target is gone.
    std::erase_if(entries, [](const auto& entry) { return entry.expired(); });
}

} // namespace

// The fields have no tags, so their order here is the format and read() must follow it step by
// step. A new field goes at the end with a higher save_version and a matching check in read().
// That version has to be above 12, since read() expects an extra record for versions 8 to 12 which
// is not written here.
void BrisvaleScene::write(io::OStream& os) const {
    io::write_version(os, save_version);
    BaseScene::write(os);
    io::write_value(os, layer_index_);
    write_weak_vector(os, drawing_order_);
    io::write_sequence(os, pending_removals_, [](io::OStream& o, const auto& object) { io::write_shared(o, object); });
    popcap_game::gui::write_dialog_manager(os, dialog_manager_);
    io::write_sequence(os, delayed_actions_, [](io::OStream& o, const DelayedAction& d) {
        io::write_version(o, 0);
        io::write_value(o, d.delay);
        popcap_game::write_named_properties(o, d.action);
    });
    io::write_weak(os, marks_object_);
    io::write_shared(os, items_by_name_group_manager_);
    fade_objects_manager_.write(os);
    drop_objects_manager_.write(os);
    io::write_shared(os, scene_resources_);
    io::write_shared(os, input_handler_);
    sub_scenes_.write(os);
    write_named_map(os, parked_mini_games_);
    rotations_.write(os);
    skipable_blocks_.write(os);
    io::write_shared(os, active_mini_game_);
    io::write_shared(os, blinks_);
    io::write_string_set(os, executed_once_);
    os.write_string(mini_game_name_);
    io::write_shared(os, next_mini_game_);
    write_weak_vector(os, script_objects_);
    write_script_wrapper_state(os, script_wrapper_);
    write_named_map(os, kept_scripts_);
}

void BrisvaleScene::read(io::IStream& is) {
    // A newer version is read as the current one.
    std::uint32_t version = 0;
    io::read_value(is, version);
    BaseScene::read(is);
    io::read_value(is, layer_index_);
    read_weak_vector(is, drawing_order_);
    io::read_sequence(is, pending_removals_, [](io::IStream& i, auto& object) { io::read_shared(i, object); }, true,
                      reference_bytes);
    // A reference that came back as null would leave an entry with nothing to remove.
    std::erase(pending_removals_, nullptr);
    popcap_game::gui::read_dialog_manager(is, dialog_manager_);
    // The 9 is the smallest size of an entry: 4 bytes for its version, 4 for the delay and at
    // least 1 for the action.
    io::read_sequence(
        is, delayed_actions_,
        [](io::IStream& i, DelayedAction& d) {
            std::uint32_t entry_version = 0;
            io::read_value(i, entry_version);
            io::read_value(i, d.delay);
            popcap_game::read_optional_named_properties(i, d.action);
            // An entry without an action gets an empty one, so code that runs delayed actions
            // finds a non-null pointer; write() dereferences it too.
            if (!d.action) d.action = std::make_shared<popcap_game::NamedProperties>();
        },
        true, 9);
    io::read_weak(is, marks_object_);
    io::read_shared(is, items_by_name_group_manager_);
    fade_objects_manager_.read(is);
    drop_objects_manager_.read(is);
    io::read_shared(is, scene_resources_);
    io::read_shared(is, input_handler_);
    // From here on each block appears in the stream from a certain version. A save of version 5,
    // for example, is read up to active_mini_game_, and blinks_ and the members after it keep the
    // values they had before the call.
    if (version >= 1) sub_scenes_.read(is);
    if (version >= 2) read_named_map(is, parked_mini_games_);
    if (version >= 3) rotations_.read(is);
    if (version >= 4) skipable_blocks_.read(is);
    if (version >= 5) io::read_shared(is, active_mini_game_);
    if (version >= 6) io::read_shared(is, blinks_);
    if (version >= 7) io::read_string_set(is, executed_once_);
    // Versions 8 to 12 carried a global inventory entry that the scene no
    // longer keeps.
    if (version >= 8 && version <= 12) io::read_shared_records(is);
    if (version >= 9) {
        is.read_string(mini_game_name_);
        io::read_shared(is, next_mini_game_);
    }
    if (version >= 10) read_weak_vector(is, script_objects_);
    if (version >= 11) read_script_wrapper_state(is, script_wrapper_);
    if (version >= 12) read_named_map(is, kept_scripts_);
}

} // namespace orvex::brisvale
