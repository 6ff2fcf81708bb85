// The diary: the pages the story hands the player, how far the player has
// leafed through them, the interface button that opens the diary window and
// plays an animation when a page arrives; and the two kinds of element a
// page side is drawn from, a picture and a marked-up text.
#pragma once

#include <orvex/popcap/ResourceLoaders.h>
#include <orvex/popcap/TextMarkup.h>
#include <orvex/popcap_game/logic/Objects.h>

#include <sexy/Color.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Sexy {
class Graphics;
class Image;
} // namespace Sexy

namespace orvex::popcap {
class Animation3dButtonProp;
class StaticAnimation3D;
namespace a3d {
class Animation;
}
} // namespace orvex::popcap

namespace orvex::brisvale {

class DiaryControl;

// One element of a diary page side.
class DiarySpot {
public:
    virtual ~DiarySpot() = default;
    // Draws it with its top-left corner at (x, y).
    virtual void draw(Sexy::Graphics& g, int x, int y) = 0;
    virtual math::Dimensions2<int> dimensions() = 0;
};

using DiarySpotPtr = std::shared_ptr<DiarySpot>;

class ImageDiarySpot : public DiarySpot {
public:
    void draw(Sexy::Graphics& g, int x, int y) override;
    // The image's size; 0 by 0 without one.
    math::Dimensions2<int> dimensions() override;
    void set_image(std::shared_ptr<Sexy::Image> image) { image_ = std::move(image); }
    const std::shared_ptr<Sexy::Image>& image() const { return image_; }

private:
    std::shared_ptr<Sexy::Image> image_;
};

class TextDiarySpot : public DiarySpot {
public:
    // The markup finds its fonts through the loader.
    explicit TextDiarySpot(popcap::FontLoaderPtr fonts);

    void draw(Sexy::Graphics& g, int x, int y) override;
    // The laid-out text's size.
    math::Dimensions2<int> dimensions() override;

    void set_font(const std::string& name);
    void set_color(const Sexy::Color& colour) { markup_.set_color(colour); }
    void set_line_spacing(std::int32_t spacing) { markup_.set_line_spacing(spacing); }
    void set_max_width(std::int32_t width) { markup_.set_max_width(width); }
    void set_text(const std::wstring& text) { markup_.set_text(text); }
    popcap::TextMarkup& markup() { return markup_; }

private:
    popcap::TextMarkup markup_;
};

class DiaryGameObject : public popcap_game::logic::BaseGameObject {
public:
    static constexpr const char* records_node = "root/gui/diary/records";
    static constexpr const char* button_node = "root/gui/interface/diary/button";

    DiaryGameObject();
    ~DiaryGameObject() override;

    // u32 1, the record names, furthest_side, current_side.
    void write(io::OStream& os) const override;
    // Version 0 has no current side: it opens at the furthest spread.
    void read(io::IStream& is) override;

    void on_update(float seconds) override;
    void on_game_attached() override;
    void on_game_detached() override;

    // The records the window shows: the received ones, or with
    // "debug/@show_all_diary_records" every record node.
    std::uint32_t record_count() const;
    // Throws std::out_of_range past the end.
    const std::string& record_at(std::uint32_t index) const;
    std::int32_t furthest_side() const { return furthest_side_; }
    void set_furthest_side(std::int32_t side) { furthest_side_ = side; }
    std::int32_t current_side() const { return current_side_; }
    void set_current_side(std::int32_t side) { current_side_ = side; }

    // The button's click: a new window on the screen.
    void open_diary();
    // "make_app_window" and "custom_action" ("add_diary_record").
    void on_action(const popcap_game::logic::BaseAction& action);

    // The received records, in the order received.
    const std::vector<std::string>& records() const { return records_; }
    const std::shared_ptr<popcap::Animation3dButtonProp>& button() const { return button_; }
    const std::shared_ptr<popcap::StaticAnimation3D>& effect() const { return effect_; }
    const std::shared_ptr<popcap::a3d::Animation>& effect_animation() const { return effect_animation_; }
    const std::shared_ptr<DiaryControl>& diary() const { return diary_; }

protected:
    // The game resources' a3d animation of that name; none when missing.
    virtual std::shared_ptr<popcap::a3d::Animation> find_animation(const std::string& name);

private:
    void build_button();
    void start_effect();
    const std::vector<std::string>& shown_records() const;

    std::vector<std::string> records_;
    // Every record node, while the debug switch shows them all.
    std::vector<std::string> all_records_;
    bool show_all_ = false;
    std::int32_t furthest_side_ = -1;
    std::int32_t current_side_ = -1;
    std::shared_ptr<popcap::a3d::Animation> effect_animation_;
    std::shared_ptr<popcap::StaticAnimation3D> effect_;
    std::shared_ptr<popcap::Animation3dButtonProp> button_;
    std::shared_ptr<DiaryControl> diary_;
    popcap_game::logic::PacketActionRegistratorPtr registrator_;
};

} // namespace orvex::brisvale
