// Dialog tests: the dialog definitions in a scratch property manager "hall",
// fake resources (named pictures), a dispatcher recording the pages whose
// actions ran, a sound service whose sounds play until stopped, and cursor
// events.
#pragma once

#include "../gui/PropertyTestSupport.h"

#include <orvex/popcap/Events.h>
#include <orvex/popcap/utils.h>
#include <orvex/properties/ValueText.h>
#include <orvex/popcap_game/NamedProperties.h>
#include <orvex/popcap_game/gui/DialogManager.h>
#include <orvex/popcap_game/gui/DialogPage.h>
#include <orvex/popcap_game/gui/DialogPageSpot.h>

#include <boost/make_shared.hpp>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace dialog_test {

namespace gui = orvex::popcap_game::gui;
namespace popcap = orvex::popcap;
namespace properties = orvex::properties;
using orvex::math::Point2;

// Pictures by name; unloads are recorded.
class FakeResources : public gui::DialogResources {
public:
    // The fake has nothing to store, so the stream carries a version and no fields; read takes a
    // version and drops it.
    void write(orvex::io::OStream& os) const override { orvex::io::write_version(os, 0); }
    void read(orvex::io::IStream& is) override {
        std::uint32_t version = 0;
        orvex::io::read_value(is, version);
    }
    // A common picture is looked up under a prefixed key: image("face", true) searches for
    // "common:face", image("face", false) for "face". An unknown name gives null instead of an
    // error, so a test can leave a picture out on purpose.
    std::shared_ptr<Sexy::Image> image(const std::string& name, bool common) override {
        // Counted before the lookup and under the bare name, so misses count too, and common and
        // scene requests for one name share a counter with each other and with animations.
        ++requests[name];
        const auto found = images.find((common ? "common:" : "") + name);
        return found == images.end() ? nullptr : found->second;
    }
    std::shared_ptr<popcap::a3d::Animation> animation(const std::string& name, bool common) override {
        ++requests[name];
        const auto found = animations.find((common ? "common:" : "") + name);
        return found == animations.end() ? nullptr : found->second;
    }
    // Fonts ignore the common flag and leave requests untouched, unlike pictures and animations.
    std::shared_ptr<Sexy::Font> font(const std::string& name, bool) override {
        const auto found = fonts.find(name);
        return found == fonts.end() ? nullptr : found->second;
    }
    // Only the name is noted. The picture stays in images, so a later request still finds it.
    void unload_image(const std::string& name, bool common) override {
        unloaded.push_back((common ? "common:" : "") + name);
    }
    // Registers the picture for requests with common false, since the key gets no prefix. A common
    // picture has to be put into images under "common:" plus its name by the test itself. The
    // returned pointer is the same object the dialog will receive, so changes to its pixels show
    // there.
    std::shared_ptr<Sexy::MemoryImage> add(const std::string& name, int width, int height,
                                           std::uint32_t colour = 0xFFFFFFFFu) {
        auto image = named.add(name, width, height, colour);
        images[name] = image;
        return image;
    }
    property_test::NamedImages named;
    std::map<std::string, std::shared_ptr<Sexy::Image>> images;
    std::map<std::string, std::shared_ptr<Sexy::Font>> fonts;
    std::map<std::string, std::shared_ptr<popcap::a3d::Animation>> animations;
    std::map<std::string, int> requests;
    std::vector<std::string> unloaded;
};

// Records each run as the "page" parameter of its first record ("-" when empty)
// and whether busy was set.
class RecordingDispatcher : public gui::DialogPageActionDispatcher {
public:
    void write(orvex::io::OStream& os) const override { orvex::io::write_version(os, 0); }
    void read(orvex::io::IStream& is) override {
        std::uint32_t version = 0;
        orvex::io::read_value(is, version);
    }
    // Busy is read at the moment of the run: records whose first one has page "page_1" are logged
    // as "page_1" while busy is set and as "page_1(idle)" otherwise. An empty list while busy
    // gives "-".
    void run(const gui::ActionRecords& actions) override {
        std::string page = "-";
        if (!actions.empty()) actions.front()->get_param("page", page);
        runs.push_back(page + (busy ? "" : "(idle)"));
    }
    std::vector<std::string> runs;
};

// Sounds play until stopped or ended by the test.
struct FakeSounds {
    // The three callbacks hold this, so the object must stay at its address for as long as they
    // are installed.
    FakeSounds() {
        // Taken before the assignment below, which would otherwise overwrite the service the
        // destructor has to put back.
        saved = gui::dialog_sound_service();
        gui::dialog_sound_service() = {[this](std::int32_t h) { return playing.count(h) != 0; },
                                       [this](std::int32_t h) {
                                           // Logged even when the handle is no longer playing; the
                                           // erase then does nothing. A double stop thus shows up
                                           // as two entries.
                                           stopped.push_back(h);
                                           playing.erase(h);
                                       },
                                       [this](const std::string& name) {
                                           // A file takes its handle from the shared counter but
                                           // never enters playing, so asking whether that handle
                                           // plays answers false.
                                           files.push_back(name);
                                           return next++;
                                       }};
    }
    // Puts back the service found at construction, so nested fakes have to go in reverse order of
    // their creation.
    ~FakeSounds() { gui::dialog_sound_service() = saved; }
    // The play_page_sound callback: ids listed in missing do not play.
    gui::PlayPageSound player() {
        // The id is logged before missing is consulted, so failed attempts are visible too. On a
        // fresh fake, player()("click", true) logs "click(common)", returns 1 and leaves 1 in
        // playing.
        return [this](const std::string& id, bool common) -> std::int32_t {
            played.push_back(id + (common ? "(common)" : ""));
            // 0 stands for "not played" and uses up no handle.
            if (missing.count(id)) return 0;
            const std::int32_t handle = next++;
            playing.insert(handle);
            return handle;
        };
    }
    gui::DialogSoundService saved;
    std::set<std::int32_t> playing;
    std::vector<std::int32_t> stopped;
    std::vector<std::string> played;
    // Sound files played once.
    std::vector<std::string> files;
    std::set<std::string> missing;
    // Starts at 1 so that a real handle is not mistaken for the 0 of a missing sound.
    std::int32_t next = 1;
};

// A page's "actions" list read as one record per node carrying its page path.
inline gui::ReadPageActions page_reader() {
    return [](const std::string& list, const std::string& path, const std::string&, gui::ActionRecords& out) {
        // No record for an empty list, which the recording dispatcher then shows as "-".
        if (list.empty()) return;
        auto record = std::make_shared<orvex::popcap_game::NamedProperties>("page_action");
        // Cuts the page node's name out of the path. In ".../d/page_1/actions" the last "/page_"
        // begins 15 characters before the end, so the length is 15 - 9 = 6 and the result
        // "page_1". The 9 covers the slash before the name and the eight characters of "/actions";
        // a path with a tail of another length would be cut wrongly.
        record->set_param("page", path.substr(path.rfind("/page_") + 1, path.size() - path.rfind("/page_") - 9));
        out.push_back(record);
    };
}

// A test calls level() to write and register the definition, then control() to build the dialog on
// it, then sends events and looks at the recorders.
class DialogFixture : public property_test::PropertyFixture {
protected:
    // Has to match the nesting of the elements that level() writes.
    static constexpr const char* dialog = "root/scenes/hall/dialogs/d";

    // The hall's level document with these children of <d>, and d's
    // attributes; the dialog covers 800 x 600 unless they say otherwise.
    void level(std::string attributes, const std::string& children = "") {
        // A plain text search, so the word anywhere in the attributes suppresses the default size.
        if (attributes.find("dimensions") == std::string::npos) attributes += " dimensions=\"800; 600\"";
        managers("", "");
        orvex::test::write_file("hall.xml", "<root><scenes><hall><dialogs><d " + attributes + ">" + children +
                                                "</d></dialogs></hall></scenes></root>");
        selecter_->register_property_manager("hall", "hall.xml");
    }
    // The sound callback made here points into sounds_, so a control built from these arguments
    // must not play sounds after the fixture is gone.
    gui::DialogControl::Args args(std::int32_t start_page = 0) {
        return {resources_, dispatcher_, dialog, "hall", page_reader(), sounds_.player(), design_, start_page, {}};
    }
    // The completion callback is attached after construction, so completed_ does not count a
    // completion raised inside the constructor.
    std::shared_ptr<gui::DialogControl> control(std::int32_t start_page = 0) {
        auto made = std::make_shared<gui::DialogControl>(args(start_page));
        made->set_on_complete([this] { ++completed_; });
        return made;
    }
    // A cursor event of the kind at the point.
    template <class Event>
    static void send(gui::DialogControl& c, Point2<int> at, bool* processed = nullptr) {
        // A new input for each event, so no cursor state carries over from one send to the next.
        popcap::Input input;
        input.set_cursor_position(at);
        Event event(&input);
        const bool result = c.process_event(event);
        if (processed) *processed = result;
    }
    // Separate from send because a PositionEvent takes a second argument besides the input.
    static void send_position(gui::DialogControl& c, Point2<int> at, bool* processed = nullptr) {
        popcap::Input input;
        input.set_cursor_position(at);
        popcap::PositionEvent event(&input, {0, 0});
        const bool result = c.process_event(event);
        if (processed) *processed = result;
    }
    // Path of the front page, or an empty string when the control has no pages.
    static std::string page_path(const gui::DialogControl& c) {
        return c.pages().empty() ? "" : c.pages().front()->path();
    }

    boost::shared_ptr<FakeResources> resources_ = boost::make_shared<FakeResources>();
    boost::shared_ptr<RecordingDispatcher> dispatcher_ = boost::make_shared<RecordingDispatcher>();
    FakeSounds sounds_;
    // Copied into the arguments by args(), so a test has to set it before calling control().
    bool design_ = false;
    int completed_ = 0;
};

} // namespace dialog_test
