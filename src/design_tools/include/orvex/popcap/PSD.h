// A layered Photoshop file of framework pictures: a tree of layers and
// layer groups, flattened bottom first into layer records, written with a
// flattened preview.
#pragma once

#include <m/geometry.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Sexy {
class MemoryImage;
}

namespace orvex::popcap {

class BasePSDLayer {
public:
    explicit BasePSDLayer(std::string name = {}) : name_(std::move(name)) {}
    virtual ~BasePSDLayer() = default;
    const std::string& name() const { return name_; }

protected:
    std::string name_;
};
using BasePSDLayerPtr = boost::shared_ptr<BasePSDLayer>;
using PSDImagePtr = std::shared_ptr<Sexy::MemoryImage>;

class PSDLayer : public BasePSDLayer {
public:
    void set_name(std::string name) { name_ = std::move(name); }
    void set_image(PSDImagePtr image) { image_ = std::move(image); }
    const PSDImagePtr& image() const { return image_; }
    void set_position(math::Point2<int> position) { position_ = position; }
    math::Point2<int> position() const { return position_; }
    void set_visible(bool visible) { visible_ = visible; }
    bool visible() const { return visible_; }
    void set_opacity(std::uint8_t opacity) { opacity_ = opacity; }
    std::uint8_t opacity() const { return opacity_; }

private:
    PSDImagePtr image_;
    math::Point2<int> position_{0, 0};
    bool visible_ = true;
    std::uint8_t opacity_ = 255;
};

class PSDLayersGroup : public BasePSDLayer {
public:
    explicit PSDLayersGroup(std::string name) : BasePSDLayer(std::move(name)) {}
    void set_visible(bool visible) { visible_ = visible; }
    bool visible() const { return visible_; }
    void add(BasePSDLayerPtr child) { children_.push_back(std::move(child)); }
    const std::vector<BasePSDLayerPtr>& children() const { return children_; }

private:
    bool visible_ = true;
    std::vector<BasePSDLayerPtr> children_;
};

// One layer of the file: a picture layer, or the start (divider) or end
// (folder) of a group.
struct PSDLayerRecord {
    std::string name;
    PSDImagePtr image;
    math::Point2<int> position{0, 0};
    bool visible = true;
    std::uint8_t opacity = 255;
    bool folder = false;
    bool divider = false;
};

// The records of the tree, bottom layer first: a group is its divider, its
// children, then its folder. Empty names become "Unnamed"; a name over 255
// bytes is cut at a character boundary.
std::vector<PSDLayerRecord> flatten_psd_layers(const std::vector<BasePSDLayerPtr>& layers);
// Writes the records as an RGB file of the canvas size through a temporary
// file renamed over the target, so a failure leaves the previous file whole;
// false, with the reason logged, when it cannot be written.
bool write_psd(int width, int height, const std::vector<PSDLayerRecord>& records, const std::string& file);
// Flattens and writes; whether the file was written (nothing is written for
// a tree without records).
bool save_psd(int width, int height, const std::vector<BasePSDLayerPtr>& layers, const std::string& file);

} // namespace orvex::popcap
