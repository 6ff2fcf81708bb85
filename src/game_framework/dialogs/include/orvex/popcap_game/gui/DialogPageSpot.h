// The spots of dialog pages: the base every kind shares (a renderable with a
// position, an alpha that timed "show" and "hide" actions fade, cursor input
// and a hit test) and the image spot, one picture aligned or fitted in its
// rectangle.
#pragma once

#include "orvex/popcap_game/gui/DialogResources.h"

#include <orvex/popcap/BasicSpot.h>
#include <orvex/popcap_game/Renderables.h>

#include <m/geometry.h>

#include <optional>

namespace orvex::popcap_game::gui {

class DialogControl;

// The common node of the dialog buttons' and answers' sounds.
inline constexpr const char* dialog_button_node = "root/common/dialog/button";
// In design mode, gives the common node its "sound" template when it has none.
void provide_common_button_sound(bool design_mode);

class DialogPageSpot : public BaseRenderable {
public:
    struct Fade {
        float duration = 0;
        float remaining = 0;
        float from = 0;
        float to = 0;
    };

    DialogPageSpot() = default;
    ~DialogPageSpot() override = default;

    // Advances the fade.
    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics& g) override = 0;

    // Cursor input in the control's coordinates; true when handled.
    virtual bool on_position(math::Point2<int> /*point*/) { return false; }
    virtual bool on_select_press(math::Point2<int> /*point*/) { return false; }
    virtual bool on_context_press(math::Point2<int> /*point*/) { return false; }
    // The spot's page is left and the spot does not live on.
    virtual void on_die() {}
    // The last page number the spot is shown on; 0 until the dialog ends.
    virtual std::uint32_t die_on_page() const = 0;
    virtual bool hit_test(math::Point2<int> point) = 0;
    // A timed action of a type other than "show" and "hide".
    virtual void on_custom_action(const NamedProperties& /*action*/) {}
    // Drops composed pictures and places the spot again at its next draw.
    virtual void reset_layout() {}
    // A balloon's text key; empty for the other kinds.
    virtual std::string balloon_text_key() const { return {}; }

    void set_position(math::Point2<int> position) { position_ = position; }
    math::Point2<int> position() const { return position_; }
    void set_deep_level(std::int32_t level) { set_depth(level); }
    float alpha() const { return alpha_; }
    void set_alpha(float alpha) { alpha_ = alpha; }
    // At once when time <= 0 (a running fade then stays until it ends).
    void start_fade(float from, float to, float time);
    const std::optional<Fade>& fade() const { return fade_; }
    // "show" and "hide" fade; other types go to on_custom_action.
    void apply_action(const NamedProperties& action);

private:
    math::Point2<int> position_{0, 0};
    float alpha_ = 1;
    std::optional<Fade> fade_;
};

class DialogPageImageSpot : public DialogPageSpot {
public:
    DialogPageImageSpot(DialogResources* resources, const std::string& path, const std::string& manager_id,
                        bool design_mode, DialogControl* control = nullptr);
    ~DialogPageImageSpot() override;

    void on_draw(Sexy::Graphics& g) override;
    void on_die() override;
    std::uint32_t die_on_page() const override { return die_on_page_; }
    bool hit_test(math::Point2<int> point) override;
    // A picture given with set_image is not one the spot composed: it stays.
    void reset_layout() override {
        if (!image_given_) image_.reset();
    }

    // Drops the loaded picture: the next draw loads the named one.
    void set_image_name(const std::string& name);
    const std::string& image_name() const { return image_name_; }
    void set_image(std::shared_ptr<Sexy::Image> image) {
        image_ = std::move(image);
        image_given_ = image_ != nullptr;
    }
    // The picture, loaded first when needed.
    const std::shared_ptr<Sexy::Image>& loaded_image();
    // The position moved by the alignments within the rectangle.
    math::Point2<int> draw_position();
    math::Dimensions2<int> rect_size() const { return rect_.dimensions(); }
    const popcap::PropertySpotHolder& rect_holder() const { return *rect_holder_; }

private:
    DialogResources* resources_;
    bool design_mode_;
    popcap::BasicSpot rect_;
    std::uint32_t die_on_page_ = 1;
    bool common_resource_ = false;
    bool unload_resource_on_die_ = false;
    std::string h_align_ = "left";
    std::string v_align_ = "top";
    bool fit_in_rect_ = false;
    math::Point2<int> draw_position_{0, 0};
    std::unique_ptr<popcap::PropertySpotHolder> rect_holder_;
    std::unique_ptr<popcap::PopCapPropertyHolder> holder_;
    std::string image_name_;
    std::shared_ptr<Sexy::Image> image_;
    bool image_given_ = false;
};

// A spot with a rectangle bound to its node's "position" and "dimensions"
// for the editor, and the keys "die_on_page", "deep_level" and "position".
class DialogPageRectSpot : public DialogPageSpot {
public:
    ~DialogPageRectSpot() override;
    std::uint32_t die_on_page() const override { return die_on_page_; }
    const popcap::BasicSpot& rect() const { return rect_; }

protected:
    DialogPageRectSpot(DialogControl* control, const std::string& path, const std::string& manager_id);
    void read_die_on_page();
    void read_deep_level();
    void read_position();

    popcap::BasicSpot rect_;
    std::uint32_t die_on_page_ = 1;
    std::unique_ptr<popcap::PropertySpotHolder> rect_holder_;
};

// A filled rectangle, by default half-transparent black, dimming what lies
// behind a dialog.
class DialogPageColorSpot : public DialogPageRectSpot {
public:
    DialogPageColorSpot(DialogResources* resources, DialogControl* control, const std::string& path,
                        const std::string& manager_id, bool design_mode);
    ~DialogPageColorSpot() override;

    // The colour's alpha scaled by the spot's; the graphics keep their colour.
    void on_draw(Sexy::Graphics& g) override;
    bool hit_test(math::Point2<int> point) override;
    const Sexy::Color& color() const { return color_; }

private:
    Sexy::Color color_{0, 0, 0, 150};
};

} // namespace orvex::popcap_game::gui
