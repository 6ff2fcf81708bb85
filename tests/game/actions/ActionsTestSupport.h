// Shared pieces of the scenario action tests: property files registered
// from text, records read from them, and a running game over the hall and
// garden scenes of the game core tests.
#pragma once

#include "GameTestSupport.h"
#include "../DesignModeSwitch.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/EnumActions.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include <orvex/popcap/ConfigValues.h>
#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/popcap_game/NamedProperties.h>
#include <orvex/properties/PropertyView.h>
#include <sexy/MemoryImage.h>

#include <map>
#include <string>
#include <vector>

namespace actions_test {

using namespace game_test;
using Params = std::map<std::string, std::string>;

inline std::string xml_document(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>" + body + "</root>\n";
}

inline void register_manager(const std::string& id, const std::string& body) {
    const std::string file = "xml/test_" + id + ".xml";
    write_file(file, xml_document(body));
    orvex::popcap::PropertyManagerSelecter::instance()->register_property_manager(id, file);
}

inline bv::ActionVector read_actions(const std::string& list, const std::string& prefix, const std::string& id) {
    bv::ActionVector out;
    bv::enum_actions(list, prefix, id, out);
    return out;
}

inline Params params_of(const orvex::popcap_game::NamedProperties& record) {
    return Params(record.params().begin(), record.params().end());
}

inline std::string param(const orvex::popcap_game::NamedProperties& record, const std::string& key) {
    std::string value = "<absent>";
    record.get_param(key, value);
    return value;
}

using design_mode_test::DesignMode;
using design_mode_test::set_design_mode;

// A w x h grey picture, opaque where the function says so (everywhere
// without one).
inline std::shared_ptr<Sexy::MemoryImage> grey_picture(int w, int h, bool (*opaque)(int, int) = nullptr) {
    auto image = std::make_shared<Sexy::MemoryImage>(w, h);
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px)
            image->GetBits()[py * w + px] = !opaque || opaque(px, py) ? 0xFF808080u : 0x00808080u;
    image->BitsChanged();
    return image;
}

// An object of the scene at deep level 5 showing such a picture at (x, y).
template <class T>
boost::shared_ptr<T> add_drawn(bv::BrisvaleScene& scene, const std::string& name, int x, int y, int w, int h,
                               bool (*opaque)(int, int) = nullptr) {
    boost::shared_ptr<T> object(new T(name, 5));
    scene.add_object(object);
    object->set_renderable(boost::make_shared<bv::SceneObjectRenderable>(
        grey_picture(w, h, opaque), nullptr, std::weak_ptr<orvex::properties::PropertyHolder>(), 5));
    object->set_position({x, y});
    return object;
}

// A game whose current scene is "hall" (level file given), "garden" beside
// it; the recorder sees every custom action.
class PlayFixture : public SessionFixture {
protected:
    void start(const std::string& hall_level) { start_step_game({"hall", "garden"}, {{"hall", hall_level}}); }
    bv::BrisvaleScene& hall() { return static_cast<bv::BrisvaleScene&>(*game_->current_scene()); }
};

} // namespace actions_test
