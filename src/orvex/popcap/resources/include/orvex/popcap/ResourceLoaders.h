// Loader interfaces through which controls, texts and menus take their
// pictures, fonts and animations from whatever source they were given.
#pragma once

#include <memory>
#include <string>

namespace Sexy {
class Font;
class Image;
} // namespace Sexy

namespace orvex::popcap::a3d {
class Animation;
}

namespace orvex::popcap {

class ImageLoader {
public:
    virtual ~ImageLoader() = default;
    virtual std::shared_ptr<Sexy::Image> load(const std::string& name) = 0;
};

class FontLoader {
public:
    virtual ~FontLoader() = default;
    virtual std::shared_ptr<Sexy::Font> load(const std::string& name) = 0;
};

class Animation3dLoader {
public:
    virtual ~Animation3dLoader() = default;
    virtual std::shared_ptr<a3d::Animation> load(const std::string& name) = 0;
};

using ImageLoaderPtr = std::shared_ptr<ImageLoader>;
using FontLoaderPtr = std::shared_ptr<FontLoader>;
using Animation3dLoaderPtr = std::shared_ptr<Animation3dLoader>;

} // namespace orvex::popcap
