// What travels with a dialog: where its pictures, fonts and animations come
// from, how its page actions run, its per-dialog overrides, the host's
// callbacks and the optional extension that adds spot kinds.
#pragma once

#include <m/stream.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

namespace Sexy {
class Font;
class Graphics;
class Image;
} // namespace Sexy

namespace orvex::popcap::a3d {
class Animation;
}

namespace orvex::popcap {
class PopCapPropertyHolder;
}

namespace orvex::popcap_game {
class NamedProperties;
}

namespace orvex::popcap_game::gui {

// Where a dialog's pictures, fonts and animations come from; the common flag
// selects the game's common resources instead of the scene's.
class DialogResources : public io::Object {
public:
    ~DialogResources() override = default;
    virtual std::shared_ptr<Sexy::Image> image(const std::string& name, bool common) = 0;
    virtual std::shared_ptr<popcap::a3d::Animation> animation(const std::string& name, bool common) = 0;
    virtual std::shared_ptr<Sexy::Font> font(const std::string& name, bool common) = 0;
    virtual void unload_image(const std::string& name, bool common) = 0;
};

using ActionRecords = std::list<std::shared_ptr<NamedProperties>>;

// Runs a dialog page's scenario actions.
class DialogPageActionDispatcher : public io::Object {
public:
    ~DialogPageActionDispatcher() override = default;
    virtual void run(const ActionRecords& actions) = 0;
    // Whether the conditions stored under the node hold.
    virtual bool is_active(const std::string& /*path*/) { return true; }
    // Set while run executes for a page change.
    bool busy = false;
};

// Per-dialog overrides of spot contents; a dialog without any is a story
// dialog.
struct DialogLoaders {
    std::map<std::string, std::string> balloon_texts;
    std::map<std::string, std::string> text_texts;
    std::map<std::string, std::string> images;
    bool empty() const { return balloon_texts.empty() && text_texts.empty() && images.empty(); }
};

// Turns a page's action list text (at a node of a property manager) into records.
using ReadPageActions =
    std::function<void(const std::string& list, const std::string& path, const std::string& manager_id, ActionRecords& out)>;
// Plays a page's sound by resource id; the sound handle, 0 when nothing plays.
using PlayPageSound = std::function<std::int32_t(const std::string& id, bool common)>;

class DialogControl;
class DialogPageSpot;
using DialogPageSpotPtr = boost::shared_ptr<DialogPageSpot>;

// Adds spot kinds (and their timed actions) to the dialogs of a manager.
class DialogSpotExtension {
public:
    virtual ~DialogSpotExtension() = default;
    // A spot of a kind the built-in factory does not know; empty for none.
    virtual DialogPageSpotPtr create_spot(const std::string& kind, const std::string& path,
                                          const std::string& manager_id, DialogControl* control,
                                          DialogResources* resources,
                                          const std::shared_ptr<DialogSpotExtension>& extension,
                                          const boost::shared_ptr<DialogPageActionDispatcher>& dispatcher,
                                          const ReadPageActions& read_page_actions, bool design_mode) = 0;
    // Further kind names, "; "-separated.
    virtual std::string spot_kinds() { return {}; }
    // Further timed action names of a kind, "; "-separated.
    virtual std::string action_names(const std::string& /*kind*/) { return {}; }
    // The parameters of an action type other than "show" and "hide".
    virtual void read_action_params(NamedProperties& /*action*/, popcap::PopCapPropertyHolder& /*holder*/) {}
};

using DialogSpotExtensionPtr = std::shared_ptr<DialogSpotExtension>;

// Whether a sound still plays and how it is stopped; the sound layer's by
// default (tests put their own in).
struct DialogSoundService {
    std::function<bool(std::int32_t)> is_playing;
    std::function<void(std::int32_t)> stop;
    // Loads and plays a sound file once; a missing one plays silence.
    std::function<std::int32_t(const std::string&)> play_once;
};
DialogSoundService& dialog_sound_service();

} // namespace orvex::popcap_game::gui
