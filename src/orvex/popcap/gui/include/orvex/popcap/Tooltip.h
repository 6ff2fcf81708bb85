// A framed box around one content control: the frame is a nine-piece cut of
// one skin image (corners kept, edges stretched, centre filling the rest),
// built in memory as an a3d animation of nine textured quads and drawn with
// one matrix that can mirror it either way. The screen system shows it as a
// pop-up near a resting cursor; frames, balloons and zoom windows use it as a
// plain box.
#pragma once

#include "orvex/popcap/Control.h"

#include <m/geometry.h>
#include <m/matrix.h>

#include <memory>
#include <string>

namespace Sexy {
class Image;
}

namespace orvex::popcap::a3d {
class Animation;
}

namespace orvex::popcap {

class Tooltip : public Control {
public:
    // One cell of the frame image, in its pixels.
    struct Cell {
        float x = 0, y = 0, width = 0, height = 0;
    };
    // Pieces in the order of the frame's objects.
    enum Piece { left, top, right, bottom, center, left_top, right_top, left_bottom, right_bottom, piece_count };
    static const char* piece_name(int piece);

    // The frame image is the skin's image at the skin path; the insets and
    // paddings are read from the skin path + "/border" and + "/padding".
    Tooltip(const std::string& skin_path, const std::string& property_manager_id);
    Tooltip(const std::string& skin_path, std::shared_ptr<Control> content, const std::string& property_manager_id);
    ~Tooltip() override;

    void on_draw(Sexy::Graphics* g) override;
    // The screen system took the tooltip away.
    virtual void on_hide() {}

    // Makes the control a child, keeps it and lays out.
    void set_content(std::shared_ptr<Control> content);
    const std::shared_ptr<Control>& content() const;
    // Replaces the frame image and rebuilds the frame; empty: no frame.
    void set_frame_image(std::shared_ptr<Sexy::Image> image);
    const std::shared_ptr<Sexy::Image>& frame_image() const;
    const std::string& skin_path() const;

    // Mirroring swaps the paddings of the axis.
    void flip_horizontally();
    void flip_vertically();
    bool is_flipped_horizontally() const;
    bool is_flipped_vertically() const;

    float border_left() const;
    float border_top() const;
    float border_right() const;
    float border_bottom() const;
    int padding_left() const;
    int padding_top() const;
    int padding_right() const;
    int padding_bottom() const;

    // Content at the top-left padding; the size is the larger of the padded
    // content and the rounded inset sums.
    void layout();
    math::Dimensions2<int> padded_content_size() const;

    // Subtracted from the place the screen system computes.
    math::Point2<int> offset() const { return offset_; }
    void set_offset(math::Point2<int> offset) { offset_ = offset; }
    // For frames with a pointer at the bottom right, inset pixels in from
    // the right edge: the top-left corner relative to the pointer's tip.
    math::Point2<int> anchor_offset(int inset) const;
    void move_anchor_to(math::Point2<int> point, int inset);

    // Shown as its widget manager's pop-up command widget.
    bool is_shown() const;
    // Asks the widget manager to remove its pop-up command widget.
    void hide();

    // Before each draw: rebuild, follow the content, lay out, mirror, place
    // the pieces.
    void update_frame();
    void update_transform();
    const std::shared_ptr<a3d::Animation>& frame_animation() const;
    const math::Matrix4& frame_transform() const;
    const Cell& cell(int piece) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    math::Point2<int> offset_;
    math::Point2<int> last_content_position_;
    math::Dimensions2<int> last_content_size_;
};

using TooltipPtr = std::shared_ptr<Tooltip>;

} // namespace orvex::popcap
