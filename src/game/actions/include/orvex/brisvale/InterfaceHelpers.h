// Game-wide helpers of screens, panels and task objects: which parts of the
// heads-up interface are on, text cursor pictures, the scroll bar's state
// images, the menus' window button, and common and scene sounds.
#pragma once

#include <boost/shared_ptr.hpp>

#include <functional>
#include <memory>
#include <string>

namespace Sexy {
class Font;
class Image;
struct Color;
} // namespace Sexy

namespace orvex::popcap {
class Control;
class ScrollBarControl;
} // namespace orvex::popcap

namespace orvex::popcap_game {
class GameResources;
namespace gui {
class ButtonWithSpots;
}
namespace logic {
class BaseScene;
}
} // namespace orvex::popcap_game

namespace orvex::brisvale {

// Whether the mode ("inventory", "item_by_name", "item_by_contour", "tasks",
// "inventory_item_task") is among "root/common/params@enabled_interface_modes"
// (default "inventory; tasks"). Safe on every thread; the list is read again
// on each call of the main thread in design mode.
bool interface_mode_enabled(const std::string& mode);
// Reads the list now; the game calls it on the main thread before scenes are
// prepared on other threads.
void load_interface_modes();

// The arguments of a cursor name text(style, key[, pointer]); false, the
// outputs untouched, without the parentheses or with fewer than two pieces.
bool parse_text_cursor_spec(const std::string& cursor, std::string& style, std::string& text_key,
                            std::string& pointer);
// The picture of a text cursor of the style showing the text of
// "root/cursor_names/@" + key: framed by the style's tooltip when it has
// one, else the plain text. Empty when the style's font is missing.
std::shared_ptr<Sexy::Image> create_text_cursor_image(const std::string& style, const std::string& text_key,
                                                      popcap_game::GameResources& resources);

// The text in the font and colour at the font's ascent, in an image exactly
// as large as the text; empty for an empty text.
std::shared_ptr<Sexy::Image> plain_text_image(const std::wstring& text, Sexy::Font& font, const Sexy::Color& colour);

// The twelve state images of "interface/scroll_bar" on a scroll bar of kind
// 1; its built-in look when a normal image is missing.
void init_scroll_bar(popcap::ScrollBarControl& scroll_bar, popcap_game::GameResources& resources);

// The menus' window button of the style named by the node's "skin_id"
// (default "simple"), showing "root/buttons/@" + name, added to the parent.
void create_window_button(boost::shared_ptr<popcap_game::gui::ButtonWithSpots>& out, const std::string& path,
                          const std::string& name, const boost::shared_ptr<popcap_game::GameResources>& resources,
                          popcap::Control& parent);

// Sounds; each answers the playing instance, 0 when nothing plays.
unsigned play_common_sound(const std::string& name);
unsigned play_common_sound_variant(const std::string& name);
unsigned play_scene_sound(const std::string& name, const popcap_game::logic::BaseScene& scene, bool looping);
// Plays names through play_scene_sound while the scene lives; empty unless
// the scene is its game's current scene.
std::function<void(const std::string&)> scene_sound_player(const popcap_game::logic::BaseScene& scene);

} // namespace orvex::brisvale
