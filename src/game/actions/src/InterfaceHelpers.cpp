/*
 * Supplies the interface code with ready-made pieces: cursor captions as images, scroll bar and
 * window button looks, sounds, and the set of enabled interface modes. A text cursor's name is
 * first taken apart into style, text key and pointer, then style and key are turned into a
 * picture, framed by a tooltip or plain. Sounds are looked up by name through the path helpers,
 * and a scene's own resources are tried before its sound folder. The mode set is the one piece of
 * shared mutable state here and is reached only under its mutex, from several threads.
 */
#include "orvex/brisvale/InterfaceHelpers.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/ScenarioPaths.h"
#include "orvex/brisvale/SceneResourcesObject.h"
#include "orvex/brisvale/TaskHelpers.h"
#include "orvex/brisvale/ValueSelecters.h"

#include <m/clock.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/ScrollBarControl.h>
#include <orvex/popcap/StaticText.h>
#include <orvex/popcap/Tooltip.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap/resources/Sounds.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/GameResourcesLoaders.h>
#include <orvex/popcap_game/TextHelpers.h>
#include <orvex/popcap_game/gui/ButtonWithSpots.h>
#include <orvex/popcap_game/gui/ImageButtonSpot.h>
#include <orvex/popcap_game/gui/TextButtonSpot.h>
#include <sexy/Font.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <win/user.h>

#include <mutex>
#include <set>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

namespace {

// The lock guards modes. It is not recursive, so nothing that runs while it is held may call
// interface_mode_enabled or load_interface_modes.
struct InterfaceModes {
    std::mutex lock;
    std::set<std::string> modes;
};

// A function-local static is built on first use, and the language makes that first use safe from
// several threads at once.
InterfaceModes& interface_modes() {
    static InterfaceModes modes;
    return modes;
}

// Replaces the set from the common params; the caller holds the lock.
void read_interface_modes(std::set<std::string>& modes, bool register_selecter) {
    popcap::PopCapPropertyHolder params(common_params_path(), popcap::common_property_manager_id);
    // The default list stands in when the params node has no such property.
    popcap_game::assign_list_to_set(modes, params.property("enabled_interface_modes", "inventory; tasks"));
    if (register_selecter) register_value_selecter(common_params_path(), "enabled_interface_modes", item_kinds_value_list());
}

// The id of a sound the scene's resources hold, -1 when none.
int scene_resource_sound_id(const logic::BaseScene& scene, const std::string& id) {
    // -1 covers both a scene without resources and resources without this sound, so the caller
    // needs a single test before it falls back to a file.
    const auto resources = get_scene_resources(scene);
    return resources ? resources->sound_id(id) : -1;
}

// The tooltip of the base node framing the text, drawn into an image.
std::shared_ptr<Sexy::Image> framed_text_image(const std::string& tooltip_base, const std::wstring& text,
                                               const std::shared_ptr<Sexy::Font>& font, const Sexy::Color& colour,
                                               popcap_game::GameResources& resources) {
    // Builds a tooltip that is never shown: it lives on the stack just long enough to be drawn
    // into the returned image.
    ProfileScope scope("create_frame");
    popcap::PopCapPropertyHolder base(tooltip_base, popcap::common_property_manager_id);
    popcap::Tooltip tooltip(tooltip_base, popcap::common_property_manager_id);
    tooltip.set_frame_image(resources.get_image(base.property("frame_image", "")));
    auto content = std::make_shared<popcap::StaticText>();
    content->text_spot().set_rect_alignment_hor(1);
    content->text_spot().set_rect_alignment_ver(1);
    // The width of 1024 is given first and the height left at 0; fit_to_text comes last because it
    // needs the font and the text to find the final size.
    content->resize({1024, 0});
    content->set_font(font);
    content->set_color(colour);
    content->set_text(text);
    content->fit_to_text();
    tooltip.set_content(content);
    return popcap::create_control_image(&tooltip);
}

} // namespace

// Draws the text into an image exactly as wide as the string and as high as the font. An empty
// result means there is nothing to show, so callers must test it.
std::shared_ptr<Sexy::Image> plain_text_image(const std::wstring& text, Sexy::Font& font, const Sexy::Color& colour) {
    const int width = font.StringWidth(text), height = font.GetHeight();
    // An empty string has no width, and an image without area is not created.
    if (width <= 0 || height <= 0) return {};
    // Made transparent black; no picture when the text is too large for one.
    auto image = std::make_shared<Sexy::MemoryImage>(width, height);
    if (!image->GetBits()) return {};
    Sexy::Graphics g(image.get());
    g.SetClipRect(0, 0, width, height);
    g.SetFont(&font);
    g.SetColor(colour);
    // DrawString takes the baseline, not the top, so the ascent moves the glyphs down until their
    // tops meet row 0.
    g.DrawString(text, 0, font.GetAscent());
    return image;
}

void load_interface_modes() {
    InterfaceModes& state = interface_modes();
    std::lock_guard guard(state.lock);
    // In design mode the property's value selecter is registered along with the read.
    read_interface_modes(state.modes, popcap::debug_design_mode());
}

bool interface_mode_enabled(const std::string& mode) {
    InterfaceModes& state = interface_modes();
    std::lock_guard guard(state.lock);
    // Preparer threads read the set as the main thread left it; only the
    // main thread re-reads it in design mode, where the designer edits it.
    const bool main = win::on_main_thread();
    const bool design = popcap::debug_design_mode();
    // A set that is still empty is read on whichever thread asks first, so a query made before
    // load_interface_modes still gets an answer. The selecter is registered only for the main
    // thread in design mode.
    if (state.modes.empty() || (design && main)) read_interface_modes(state.modes, design && main);
    return state.modes.count(mode) != 0;
}

// Splits a spec of the form text(style, key, pointer). For "text(default, take, hand)" it gives
// style "default", text_key "take" and pointer "hand". The outputs are written only once two
// pieces are known to exist, so on false they keep the values the caller put there as defaults;
// with exactly two pieces pointer alone stays as it was.
bool parse_text_cursor_spec(const std::string& cursor, std::string& style, std::string& text_key,
                            std::string& pointer) {
    const std::size_t text = cursor.find("text");
    if (text == std::string::npos) return false;
    const std::size_t open = cursor.find('(', text);
    if (open == std::string::npos) return false;
    // The first closing bracket after the opening one ends the list; whatever follows it is
    // ignored.
    const std::size_t close = cursor.find(')', open);
    if (close == std::string::npos) return false;
    std::vector<std::string> pieces;
    const std::string inner = cursor.substr(open + 1, close - open - 1);
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = inner.find(',', start);
        // On the last piece there is no comma, and npos as the length takes the rest of the
        // string.
        std::string piece = inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::size_t first = piece.find_first_not_of(" \t\r\n");
        const std::size_t last = piece.find_last_not_of(" \t\r\n");
        // A piece of blanks becomes an empty string but still counts, so positions do not shift.
        // For " take " first is 1 and last is 4, which gives substr(1, 4), "take".
        pieces.push_back(first == std::string::npos ? std::string() : piece.substr(first, last - first + 1));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (pieces.size() < 2) return false;
    style = pieces[0];
    text_key = pieces[1];
    if (pieces.size() > 2) pointer = pieces[2];
    return true;
}

// Reads the style's node through two property managers: the tooltip base is common, while font and
// colour come from the language side and can differ with it. Returns empty without a font, and may
// also do so when the plain text cannot be drawn.
std::shared_ptr<Sexy::Image> create_text_cursor_image(const std::string& style, const std::string& text_key,
                                                      popcap_game::GameResources& resources) {
    ProfileScope scope("create_text_cursor_image");
    const std::string path = text_cursor_path(style);
    popcap::PopCapPropertyHolder common(path, popcap::common_property_manager_id);
    popcap::PopCapPropertyHolder language(path, popcap::lang_property_manager_id);
    const std::string tooltip_base = common.property("tooltip_base", "");
    const std::string font_name = language.property("font", "");
    const Sexy::Color colour = language.color_property("color", Sexy::Color(255, 255, 255));
    if (popcap::debug_design_mode()) register_value_selecter(path, "font", FontsPropertyValueSelecter::instance());
    const std::shared_ptr<Sexy::Font> font = resources.get_font(font_name);
    if (!font) return {};
    const std::wstring text = skin_text("root/cursor_names/@" + text_key);
    // A style that names a tooltip base gets a framed caption; the others get the bare text.
    if (!tooltip_base.empty()) return framed_text_image(tooltip_base, text, font, colour, resources);
    return plain_text_image(text, *font, colour);
}

// Gives a vertical bar its twelve pictures, three parts in four states; bars of other orientations
// are left untouched.
void init_scroll_bar(popcap::ScrollBarControl& scroll_bar, popcap_game::GameResources& resources) {
    ProfileScope scope("init_scroll_bar");
    if (scroll_bar.orientation() != popcap::ScrollBarControl::vertical) return;
    static const char* const parts[] = {"/scroll_up_", "/scroll_down_", "/scroll_"};
    // The position in this list is passed on as the state number to the setters below, so the
    // order must not change. Part 0 with state 0 reads "interface/scroll_bar/scroll_up_normal".
    static const char* const states[] = {"normal", "active", "selected", "disabled"};
    std::shared_ptr<Sexy::Image> images[4][3];
    for (int state = 0; state < 4; ++state)
        for (int part = 0; part < 3; ++part)
            images[state][part] =
                resources.get_image(std::string("interface/scroll_bar") + parts[part] + states[state]);
    // Only the three normal pictures are required. Without one of them the whole bar takes the
    // default look rather than a mix; a missing picture of another state is handed on as null.
    if (!images[0][0] || !images[0][1] || !images[0][2]) {
        scroll_bar.use_default_images();
        return;
    }
    for (int state = 0; state < 4; ++state) {
        scroll_bar.set_arrow_image(images[state][0], 0, state);
        scroll_bar.set_arrow_image(images[state][1], 1, state);
        scroll_bar.set_thumb_image(images[state][2], state);
    }
}

// Builds a button with a background spot and a caption spot, whose skin is chosen by "skin_id" in
// the node at path. The caption text is found by name.
void create_window_button(boost::shared_ptr<popcap_game::gui::ButtonWithSpots>& out, const std::string& path,
                          const std::string& name, const boost::shared_ptr<popcap_game::GameResources>& resources,
                          popcap::Control& parent) {
    const popcap::ImageLoaderPtr images = popcap_game::gui::make_game_resources_image_loader(resources);
    const popcap::FontLoaderPtr fonts = popcap_game::gui::make_game_resources_font_loader(resources);
    auto button = boost::make_shared<popcap_game::gui::ButtonWithSpots>();
    button->enable_hand_cursor();
    button->set_sound(in_game_menu_button_sounds());
    // The holder gets the bare button pointer while the button gets the holder, so the two do not
    // own each other in a circle.
    auto holder = std::make_shared<popcap::PropertyControlHolder>(button.get(), popcap::common_property_manager_id, path);
    button->set_property_holder(holder);
    const std::string style = "root/common/window_buttons/" + holder->property("skin_id", "simple");
    button->add_spot(popcap_game::gui::make_image_button_spot(style + "/back", popcap::common_property_manager_id, images));
    button->add_spot(popcap_game::gui::make_text_button_spot(skin_text("root/buttons/@" + name), style + "/text",
                                                             popcap::common_property_manager_id, fonts));
    // The parent is given a bare pointer; shared ownership goes to the caller through out. Any
    // button out held before is let go only after the new one has been added.
    parent.add_child(button.get());
    out = button;
}

// Returns the playing instance, or 0 when the name is refused or nothing plays.
unsigned play_common_sound(const std::string& name) {
    const std::string file = common_sound_file(name);
    if (file.empty()) return 0;
    const int instance = popcap::load_and_play_sound(file, false, true);
    // Zero and negative results all become 0; a plain cast would turn -1 into a huge number that
    // looks like a valid instance.
    return instance > 0 ? static_cast<unsigned>(instance) : 0u;
}

unsigned play_common_sound_variant(const std::string& name) {
    const std::string file = common_sound_file(name);
    if (file.empty()) return 0;
    const int instance = popcap::load_sound_variants(file, false);
    return instance > 0 ? static_cast<unsigned>(instance) : 0u;
}

// A sound held by the scene's resources wins over a file of the same name. Once an id is found the
// file is not tried, even if playing the id fails.
unsigned play_scene_sound(const std::string& name, const logic::BaseScene& scene, bool looping) {
    if (const int id = scene_resource_sound_id(scene, scene_sound_id(name)); id != -1) {
        const int instance = popcap::play_sound(id, looping);
        return instance > 0 ? static_cast<unsigned>(instance) : 0u;
    }
    const std::string file = scene_sound_file(name, scene.name());
    if (file.empty()) return 0;
    const int instance = popcap::load_and_play_sound(file, looping, true);
    return instance > 0 ? static_cast<unsigned>(instance) : 0u;
}

// Returns a callback that plays sounds of this scene, or an empty function when the scene is not
// the current one of a BrisvaleGame. Test the result before calling it, since calling an empty
// std::function throws.
std::function<void(const std::string&)> scene_sound_player(const logic::BaseScene& scene) {
    const logic::BaseGame* game = scene.game();
    const auto* brisvale = dynamic_cast<const BrisvaleGame*>(game);
    if (!brisvale || brisvale->current_scene().get() != &scene) return {};
    // The callback holds the scene weakly, so keeping the callback does not keep the scene alive;
    // once the scene is gone a call does nothing. The weak pointer comes from the game because a
    // plain reference gives no shared owner to track.
    boost::weak_ptr<logic::BaseScene> weak = brisvale->current_scene();
    return [weak](const std::string& name) {
        if (const auto scene = weak.lock()) play_scene_sound(name, *scene, false);
    };
}

} // namespace orvex::brisvale
