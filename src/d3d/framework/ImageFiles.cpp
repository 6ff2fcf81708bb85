#include "d3d/framework/ImageFiles.h"

#include "sexy/FileHooks.h"

#include <array>
#include <cctype>

namespace ImageLib {
namespace {

using Loader = ImagePtr (*)(const std::string&);

struct Format {
    const char* extension;
    Loader load;
};

const std::array<Format, 6> kFormats = {{
    {".tga", GetTGAImage},
    {".jpg", GetJPEGImage},
    {".gif", GetGIFImage},
    {".png", GetPNGImage},
    {".webp", load_webp_image},
    {".wep", load_webp_image},
}};

bool iequals(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != static_cast<unsigned char>(b[i]))
            return false;
    return i == a.size() && !b[i];
}

size_t last_separator(const std::string& path) { return path.find_last_of("/\\"); }

// Splits off the extension: from the last '.' that follows every separator.
void split(const std::string& path, std::string& base, std::string& extension) {
    const size_t dot = path.rfind('.');
    const size_t sep = last_separator(path);
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) {
        base = path;
        extension.clear();
        return;
    }
    base = path.substr(0, dot);
    extension = path.substr(dot);
}

// Calls visit(file, format) for every file the path may name, in order,
// until visit returns true.
template <typename Visit>
bool for_each_candidate(const std::string& path, Visit visit) {
    std::string base, extension;
    split(path, base, extension);
    for (const Format& format : kFormats) {
        if (extension.empty()) {
            if (visit(base + format.extension, format)) return true;
        } else if (iequals(extension, format.extension)) {
            // The path as given first (a disk file keeps the case of its
            // extension), then with the extension as listed.
            const std::string listed = base + format.extension;
            return visit(path, format) || (listed != path && visit(listed, format));
        }
    }
    return false;
}

ImagePtr load_plain(const std::string& path) {
    ImagePtr image;
    for_each_candidate(path, [&](const std::string& file, const Format& format) {
        image = format.load(file);
        return image != nullptr;
    });
    return image;
}

std::string resolve_plain(const std::string& path) {
    std::string found;
    Sexy::FileHooks& hooks = Sexy::GetFileHooks();
    for_each_candidate(path, [&](const std::string& file, const Format&) {
        if (!hooks.Exists(file.c_str())) return false;
        found = file;
        return true;
    });
    return found;
}

// The two names an alpha picture may have: "dir/_name.ext", then "dir/base_".
std::array<std::string, 2> alpha_names(const std::string& path) {
    const size_t sep = last_separator(path);
    const size_t nameStart = sep == std::string::npos ? 0 : sep + 1;
    std::string base, extension;
    split(path, base, extension);
    return {path.substr(0, nameStart) + "_" + path.substr(nameStart), base + "_"};
}

} // namespace

ImagePtr load_webp_image(const std::string& path) { return GetWebPImage(path); }

namespace {

// The picture with the alpha picture's blue channel as its alpha (alpha
// alone: the compose colour with that alpha); either may be null.
ImagePtr merge_alpha(ImagePtr image, ImagePtr alpha) {
    if (!alpha) return image;
    if (image) {
        if (image->mWidth == alpha->mWidth && image->mHeight == alpha->mHeight) {
            for (size_t i = 0, n = image->PixelCount(); i < n; ++i)
                image->mBits[i] = (image->mBits[i] & 0x00FFFFFFu) | (alpha->mBits[i] << 24);
        }
        return image;
    }
    const uint32_t color = AlphaComposeColor() & 0x00FFFFFFu;
    for (size_t i = 0, n = alpha->PixelCount(); i < n; ++i)
        alpha->mBits[i] = (alpha->mBits[i] << 24) | color;
    return alpha;
}

// Decodes one file by the format its extension names; null when none does.
ImagePtr load_file(const std::string& file) {
    std::string base, extension;
    split(file, base, extension);
    for (const Format& format : kFormats)
        if (iequals(extension, format.extension)) return format.load(file);
    return nullptr;
}

} // namespace

ImagePtr get_image(const std::string& path, bool lookForAlpha) {
    ImagePtr image = load_plain(path);
    if (!AutoLoadAlpha() || !lookForAlpha) return image;

    ImagePtr alpha;
    for (const std::string& name : alpha_names(path))
        if ((alpha = load_plain(name))) break;
    return merge_alpha(std::move(image), std::move(alpha));
}

ImagePtr get_image_of_files(const std::string& path, const std::pair<std::string, std::string>& files,
                            bool lookForAlpha) {
    ImagePtr image = files.first.empty() ? nullptr : load_file(files.first);
    ImagePtr alpha = files.second.empty() ? nullptr : load_file(files.second);
    // A listed file that does not decode: the whole search, which goes on
    // to the next name.
    if ((!files.first.empty() && !image) || (!files.second.empty() && !alpha))
        return get_image(path, lookForAlpha);
    return merge_alpha(std::move(image), std::move(alpha));
}

void install_picture_loader() {
    SetPictureLoader([](const std::string& name) { return get_image(name, true); });
}

std::pair<std::string, std::string> resolve_image_files(const std::string& path,
                                                        bool lookForAlpha) {
    std::pair<std::string, std::string> files{resolve_plain(path), {}};
    if (AutoLoadAlpha() && lookForAlpha) {
        for (const std::string& name : alpha_names(path))
            if (!(files.second = resolve_plain(name)).empty()) break;
    }
    return files;
}

} // namespace ImageLib
