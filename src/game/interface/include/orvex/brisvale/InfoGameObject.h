// The game object behind the interface's info button: the scenario sets the
// text key of an info dialog per situation ("set_game_info"); while a key is
// set the info button shows and opens that dialog, otherwise a disabled
// button opens the dialog with a fixed text.
#pragma once

#include <orvex/popcap_game/logic/ActionDispatcher.h>
#include <orvex/popcap_game/logic/Objects.h>

#include <boost/shared_ptr.hpp>

#include <memory>
#include <string>

namespace orvex::popcap_game::gui {
class ButtonWithSpots;
}

namespace orvex::brisvale {

class InfoGameObject : public popcap_game::logic::BaseGameObject {
public:
    static constexpr const char* node = "root/gui/interface/info";
    static constexpr const char* disabled_text_key = "root/game_info/@disabled";

    InfoGameObject();
    ~InfoGameObject() override;

    // u32 version 0, then the text key.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    // Makes both buttons, subscribes to "custom_action" and attaches them.
    void on_game_attached() override;
    // Releases the buttons and the subscription.
    void on_game_detached() override;
    // "attach_control" for each button: the interface control, priority 1.
    virtual void attach_buttons();

    void on_info_click();
    void on_disabled_click();

    const std::string& text_key() const { return text_key_; }
    const boost::shared_ptr<popcap_game::gui::ButtonWithSpots>& info_button() const { return info_button_; }
    const boost::shared_ptr<popcap_game::gui::ButtonWithSpots>& disabled_button() const { return disabled_button_; }

private:
    void on_action(const popcap_game::logic::BaseAction& action);
    void update_visibility();
    void show_dialog(const std::string& key);

    std::string text_key_;
    boost::shared_ptr<popcap_game::gui::ButtonWithSpots> info_button_;
    boost::shared_ptr<popcap_game::gui::ButtonWithSpots> disabled_button_;
    boost::shared_ptr<popcap_game::logic::PacketActionRegistrator> registrator_;
};

} // namespace orvex::brisvale
