// The spots that show text: the balloon (a framed box with a pointer around
// a wrapped, marked-up text, aimed at a point of the page) and the text spot
// (a text centred in a rectangle, optionally rotated). Each draws one cached
// off-screen picture, dropped by every change that affects it.
#pragma once

#include "orvex/popcap_game/gui/DialogPageSpot.h"

#include <orvex/popcap/ResourceLoaders.h>
#include <orvex/popcap/TextMarkup.h>

#include <sexy/Color.h>

namespace Sexy {
class MemoryImage;
}

namespace orvex::popcap {
class StaticTextMarkup;
class TextSpotProp;
} // namespace orvex::popcap

namespace orvex::popcap_game::gui {

// Fonts of markup tags from the dialog's resources.
class DialogResourcesTextMarkupFontLoader : public popcap::TextMarkup::FontLoader {
public:
    DialogResourcesTextMarkupFontLoader(DialogResources* resources, bool common)
        : resources_(resources), common_(common) {}
    std::shared_ptr<Sexy::Font> load(const std::string& name) override {
        return resources_ ? resources_->font(name, common_) : nullptr;
    }

private:
    DialogResources* resources_;
    bool common_;
};

class DialogPageBaloonSpot;

// The design-mode text fake's fonts: common fonts; each load drops the
// balloon's picture.
class DialogPageBaloonSpotFontLoader : public popcap::FontLoader {
public:
    DialogPageBaloonSpotFontLoader(DialogResources* resources, DialogPageBaloonSpot* balloon)
        : resources_(resources), balloon_(balloon) {}
    std::shared_ptr<Sexy::Font> load(const std::string& name) override;

private:
    DialogResources* resources_;
    DialogPageBaloonSpot* balloon_;
};

// What the balloon and the text spot share: the dialog's resources, the
// rectangle published for editing, the keys "die_on_page", "common_resource",
// "deep_level" and the language keys "font" and "color", the text key, the
// design-mode text fake and the cached picture.
class DialogPageTextPictureSpot : public DialogPageSpot {
public:
    ~DialogPageTextPictureSpot() override;

    std::uint32_t die_on_page() const override { return die_on_page_; }
    void reset_layout() override { drop_picture(); }

    void set_text_key(const std::string& key);
    const std::string& text_key() const { return text_key_; }
    void drop_picture() { picture_.reset(); }
    // The picture, built when none is cached.
    const std::shared_ptr<Sexy::MemoryImage>& picture();
    const popcap::BasicSpot& rect() const { return rect_; }
    popcap::TextSpotProp* text_fake() const { return text_fake_.get(); }

protected:
    // The fake follows the spot's font and colour when look_to_fake is set.
    DialogPageTextPictureSpot(DialogResources* resources, DialogControl* control, const std::string& path,
                              const std::string& manager_id, bool design_mode, popcap::FontLoaderPtr fake_fonts,
                              bool look_to_fake);
    virtual std::shared_ptr<Sexy::MemoryImage> build_picture() = 0;

    DialogResources* resources_;
    bool design_mode_;
    popcap::BasicSpot rect_;
    std::shared_ptr<Sexy::Font> font_;
    Sexy::Color color_{0, 0, 0, 255};
    std::string text_key_;
    std::uint32_t die_on_page_ = 1;
    bool common_resource_ = true;
    std::unique_ptr<popcap::PropertySpotHolder> rect_holder_;
    std::unique_ptr<popcap::PopCapPropertyHolder> holder_;
    std::unique_ptr<popcap::PopCapPropertyHolder> look_holder_;
    std::unique_ptr<popcap::TextSpotProp> text_fake_;
    std::shared_ptr<Sexy::MemoryImage> picture_;
};

class DialogPageBaloonSpot : public DialogPageTextPictureSpot {
public:
    DialogPageBaloonSpot(DialogResources* resources, DialogControl* control, const std::string& path,
                         const std::string& manager_id, bool design_mode);
    ~DialogPageBaloonSpot() override;

    void on_draw(Sexy::Graphics& g) override;
    bool hit_test(math::Point2<int> point) override;
    std::string balloon_text_key() const override { return text_key_; }

    // Added below the laid-out text before the frame is sized around it.
    virtual void decorate_content(popcap::StaticTextMarkup& content);

    // Aims the pointer at a point: flips to stay within the application.
    void point_to(math::Point2<int> target);

    math::Point2<int> draw_position() const { return draw_position_; }
    math::Dimensions2<int> frame_size() const { return frame_size_; }
    math::Point2<int> content_position() const { return content_position_; }
    bool flip_horizontal() const { return flip_horizontal_; }
    bool flip_vertical() const { return flip_vertical_; }

protected:
    const std::string& path() const { return path_; }
    const std::string& manager_id() const { return manager_id_; }
    DialogControl* control() const { return control_; }

    // Empty without "tooltip_base".
    std::shared_ptr<Sexy::MemoryImage> build_picture() override;

private:
    void update_drawing_position();
    math::Point2<int> anchor() const;

    DialogControl* control_;
    std::string path_;
    std::string manager_id_;
    int min_width_ = 200;
    int max_width_ = 200;
    int line_offset_ = 0;
    math::Vector2<int> pointer_offset_{0, 0};
    bool flip_horizontal_ = false;
    bool flip_vertical_ = false;
    math::Dimensions2<int> frame_size_{0, 0};
    math::Point2<int> content_position_{0, 0};
    math::Point2<int> draw_position_{0, 0};
    std::string tooltip_base_;
};

class DialogPageTextSpot : public DialogPageTextPictureSpot {
public:
    DialogPageTextSpot(DialogResources* resources, DialogControl* control, const std::string& path,
                       const std::string& manager_id, bool design_mode);
    ~DialogPageTextSpot() override;

    void on_draw(Sexy::Graphics& g) override;
    // Ignores the angle.
    bool hit_test(math::Point2<int> point) override;
    float angle() const { return angle_; }

protected:
    std::shared_ptr<Sexy::MemoryImage> build_picture() override;

private:
    int line_offset_ = 0;
    float angle_ = 0;
};

// The design-mode text fake of a text spot: "for_remove/" + path + "/text_fake"
// in the language manager, its holders' sets marked modified.
std::unique_ptr<popcap::TextSpotProp> make_text_fake(DialogControl* control, const std::string& path,
                                                     popcap::FontLoaderPtr font_loader, const std::string& text_key,
                                                     std::function<void()> on_change);

} // namespace orvex::popcap_game::gui
