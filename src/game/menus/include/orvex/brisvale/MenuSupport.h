// What the menu and player screens share: the game session and resources of
// their screen system, pictures by name, the login name offered to a new
// player, and profile names in the order the screens list them.
#pragma once

#include <boost/shared_ptr.hpp>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Sexy {
class Font;
class Image;
} // namespace Sexy

namespace orvex::popcap {
class Control;
class FontLoader;
class PopCapPropertyHolder;
class TextSpotProp;
} // namespace orvex::popcap

namespace orvex::popcap_game {
class GameResources;
namespace logic {
class User;
} // namespace logic
namespace gui {
class GameScreenSystem;
class StringPushButtonProp;
} // namespace gui
} // namespace orvex::popcap_game

namespace orvex::brisvale {

class BrisvaleGameSession;

// The screen system's session as the game's session; null without one.
BrisvaleGameSession* menu_session(popcap_game::gui::GameScreenSystem* system);
// The session's game resources; empty without them.
boost::shared_ptr<popcap_game::GameResources> menu_resources(popcap_game::gui::GameScreenSystem* system);
std::shared_ptr<Sexy::Image> menu_image(popcap_game::gui::GameScreenSystem* system, const std::string& name);
std::shared_ptr<Sexy::Font> menu_font(popcap_game::gui::GameScreenSystem* system, const std::string& name);
std::shared_ptr<popcap::FontLoader> menu_font_loader(popcap_game::gui::GameScreenSystem* system);

// A text button of the style on the node (common manager), its fonts from
// the game resources, with the menus' click sounds.
std::unique_ptr<popcap_game::gui::StringPushButtonProp> make_menu_button(popcap::Control* parent,
                                                                         const std::string& node,
                                                                         const std::string& style,
                                                                         popcap_game::gui::GameScreenSystem* system);

// A text of the screens on the node (rectangle on the common manager, look
// on the language one), its fonts from the game resources.
std::unique_ptr<popcap::TextSpotProp> make_menu_text(popcap::Control* parent, const std::string& node,
                                                     const std::string& text_key,
                                                     popcap_game::gui::GameScreenSystem* system);

// The screen keys "dimensions" (default 640 x 480, the root's size) and
// "background" (a picture of the game resources, handed to keep; a picture
// writes its size as "dimensions"). Both stay bound to the holder.
void bind_screen_size_and_background(popcap::PopCapPropertyHolder& holder, popcap::Control& root,
                                     popcap_game::gui::GameScreenSystem* system,
                                     std::function<void(std::shared_ptr<Sexy::Image>)> keep);

// The profile of the name, loaded for the player to play. A profile whose
// file cannot be read is told to the player, who may start its settings
// afresh (its saves kept); null when the player does not, or without a
// profile of that name.
boost::shared_ptr<popcap_game::logic::User> load_player(BrisvaleGameSession& session, const std::wstring& name);

// The name of the account the game runs under (the login name); empty when
// the system gives none. Tests replace the source.
std::wstring login_name();
using LoginNameSource = std::function<std::wstring()>;
// An empty source restores the system's; returns the previous one.
LoginNameSource set_login_name_source(LoginNameSource source);

// Ascending by UTF-16 code units, a prefix first (so upper-case letters come
// before lower-case ones, and characters beyond the basic plane before
// U+E000..U+FFFF).
bool utf16_less(const std::wstring& a, const std::wstring& b);
std::vector<std::wstring> utf16_ordered(const std::set<std::wstring>& names);

} // namespace orvex::brisvale
