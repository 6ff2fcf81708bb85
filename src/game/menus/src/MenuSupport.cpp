/*
 * Connects menu screens to the running game: lookups go from the screen system to its session and
 * on to the session's resources, giving an empty pointer when a link is absent. The button and
 * text builders rest on those lookups. Other functions deal with players: asking before an
 * unreadable profile is started afresh, suggesting a login name from a replaceable source, and
 * ordering names by UTF-16 code units.
 */
#include "orvex/brisvale/MenuSupport.h"

#include "orvex/brisvale/BrisvaleGameSession.h"

#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/GameResourcesLoaders.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/TextSpotProp.h>
#include <orvex/popcap_game/gui/GameScreenSystem.h>
#include <orvex/popcap_game/gui/StringPushButtonProp.h>
#include <orvex/properties/ValueUpdater.h>

#include "orvex/brisvale/ScenarioPaths.h"

#include <m/log.h>
#include <m/text.h>
#include <orvex/popcap_game/logic/Users.h>
#include <sexy/Image.h>
#include <win/user.h>

#include <algorithm>
#include <vector>

namespace orvex::brisvale {

// A session of another type gives null just as a missing one does, so callers have to test the
// result.
BrisvaleGameSession* menu_session(popcap_game::gui::GameScreenSystem* system) {
    return system ? dynamic_cast<BrisvaleGameSession*>(system->session().get()) : nullptr;
}

boost::shared_ptr<popcap_game::GameResources> menu_resources(popcap_game::gui::GameScreenSystem* system) {
    if (!system || !system->session()) return {};
    return system->session()->resources();
}

std::shared_ptr<Sexy::Image> menu_image(popcap_game::gui::GameScreenSystem* system, const std::string& name) {
    if (name.empty()) return {};
    const auto resources = menu_resources(system);
    return resources ? resources->get_image(name) : std::shared_ptr<Sexy::Image>();
}

std::shared_ptr<Sexy::Font> menu_font(popcap_game::gui::GameScreenSystem* system, const std::string& name) {
    if (name.empty()) return {};
    const auto resources = menu_resources(system);
    return resources ? resources->get_font(name) : std::shared_ptr<Sexy::Font>();
}

std::shared_ptr<popcap::FontLoader> menu_font_loader(popcap_game::gui::GameScreenSystem* system) {
    return popcap_game::gui::make_game_resources_font_loader(menu_resources(system));
}

std::unique_ptr<popcap_game::gui::StringPushButtonProp> make_menu_button(popcap::Control* parent,
                                                                         const std::string& node,
                                                                         const std::string& style,
                                                                         popcap_game::gui::GameScreenSystem* system) {
    auto button = std::make_unique<popcap_game::gui::StringPushButtonProp>(parent, node, style,
                                                                           popcap::common_property_manager_id);
    button->set_font_loader(menu_font_loader(system));
    button->set_sound(in_game_menu_button_sounds());
    return button;
}

std::unique_ptr<popcap::TextSpotProp> make_menu_text(popcap::Control* parent, const std::string& node,
                                                     const std::string& text_key,
                                                     popcap_game::gui::GameScreenSystem* system) {
    return std::make_unique<popcap::TextSpotProp>(parent, node, menu_font_loader(system), text_key,
                                                  popcap::common_property_manager_id, popcap::lang_property_manager_id);
}

// The updaters hold references to holder and root and a raw system pointer, so all three must
// outlive the bound properties. The caller's keep function is copied into the updater and has to
// store the picture if it is to be drawn later.
void bind_screen_size_and_background(popcap::PopCapPropertyHolder& holder, popcap::Control& root,
                                     popcap_game::gui::GameScreenSystem* system,
                                     std::function<void(std::shared_ptr<Sexy::Image>)> keep) {
    namespace props = orvex::properties;
    root.resize(holder.dimensions_property(
        "dimensions", {640, 480},
        props::make_property_value_updater<math::Dimensions2<int>>([&root](math::Dimensions2<int> d) { root.resize(d); })));
    holder.property("background", "",
                    props::make_property_value_updater<std::string>([&holder, &root, system, keep](std::string name) {
                        std::shared_ptr<Sexy::Image> picture = menu_image(system, name);
                        // A name without a picture, the empty name included, leaves the former
                        // background and size in place.
                        if (!picture) return;
                        keep(picture);
                        // The property takes its value as text: an 800 by 600 picture gives "800;
                        // 600".
                        const std::string size =
                            std::to_string(picture->GetWidth()) + "; " + std::to_string(picture->GetHeight());
                        if (properties::Property* dimensions = holder.find_or_create_property("dimensions", size))
                            dimensions->set_value(size);
                        root.resize({picture->GetWidth(), picture->GetHeight()});
                    }));
}

namespace {

std::wstring system_login_name() {
    std::vector<wchar_t> buffer(1024);
    // GetUserNameW takes the capacity in characters and ends the name with a null, where the
    // string built below stops.
    DWORD size = static_cast<DWORD>(buffer.size());
    if (!GetUserNameW(buffer.data(), &size)) return {};
    return std::wstring(buffer.data());
}

// An empty source means the system login name. As a function-local static it is constructed on
// first call, so callers don't depend on the order of static initialisation.
LoginNameSource& login_source() {
    static LoginNameSource source;
    return source;
}

} // namespace

popcap_game::logic::UserPtr load_player(BrisvaleGameSession& session, const std::wstring& name) {
    popcap_game::logic::Users& users = session.users();
    popcap_game::logic::LoadUserResult result{};
    popcap_game::logic::UserPtr user = users.load_user(name, &result);
    // Failures other than unreadable return null here without a question to the player.
    if (user || result != popcap_game::logic::LoadUserResult::unreadable) return user;
    const std::string text = "The profile of \"" + utf16_to_utf8(to_utf16(name)) +
                             "\" cannot be read.\n\nStart its settings afresh? Its saved games are kept, "
                             "and so is the damaged file.";
    ORVEX_LOG(general_info_channel()) << "player told: " << text << std::endl;
    // An answer other than Yes, or the 0 that MessageBoxA returns on failure, gives an empty
    // pointer and leaves the profile as it is.
    if (MessageBoxA(nullptr, text.c_str(), "Player profile", MB_YESNO | MB_ICONWARNING) != IDYES) return {};
    return users.start_profile_afresh(name);
}

std::wstring login_name() { return login_source() ? login_source()() : system_login_name(); }

LoginNameSource set_login_name_source(LoginNameSource source) {
    // The old source goes back to the caller, who can restore it later by passing it in again.
    LoginNameSource previous = std::move(login_source());
    login_source() = std::move(source);
    return previous;
}

// Order differs from a plain wstring comparison where wchar_t is 32 bits: U+10000 starts with the
// unit D800 and so sorts before U+FF5E.
bool utf16_less(const std::wstring& a, const std::wstring& b) { return to_utf16(a) < to_utf16(b); }

std::vector<std::wstring> utf16_ordered(const std::set<std::wstring>& names) {
    std::vector<std::pair<std::u16string, const std::wstring*>> keyed;
    keyed.reserve(names.size());
    // Each name is converted once here, not at each comparison. The pointers refer to elements of
    // the caller's set, which stay put while the names are sorted and copied out.
    for (const std::wstring& name : names) keyed.emplace_back(to_utf16(name), &name);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::wstring> out;
    out.reserve(keyed.size());
    for (const auto& entry : keyed) out.push_back(*entry.second);
    return out;
}

} // namespace orvex::brisvale
