#pragma once
// Image files as the game names them: a path with or without extension is
// tried with the extensions ".tga", ".jpg", ".gif", ".png", ".webp" and
// ".wep" in that order, and may get its alpha from a separate grey picture
// ("dir/_name.ext", or else "dir/name_" with any extension) whose blue
// channel becomes the alpha.

#include "sexy/ImageLib.h"

#include <string>
#include <utility>

namespace Sexy {
class Image;
}

namespace ImageLib {

// Decodes the picture of a path, merging its alpha picture when lookForAlpha
// and the automatic-alpha setting are on. Null when nothing decodes.
ImagePtr get_image(const std::string& path, bool lookForAlpha);

// Makes get_image, looking for alpha, the framework's loader of pictures by
// name (ImageLib::SetPictureLoader), so image fonts read their sheets by
// these rules.
void install_picture_loader();

// The files get_image would read for the path: {picture file, alpha file},
// each empty when there is none. Existence is asked of the file hooks.
std::pair<std::string, std::string> resolve_image_files(const std::string& path,
                                                        bool lookForAlpha);

// get_image for files resolve_image_files gave for the path (with the same
// lookForAlpha): only those are read; when one of them does not decode, the
// path is searched as get_image does.
ImagePtr get_image_of_files(const std::string& path, const std::pair<std::string, std::string>& files,
                            bool lookForAlpha);

// Reads a whole WebP file through the file hooks and decodes it; null on failure.
ImagePtr load_webp_image(const std::string& path);

// Saves any framework image as an 8-bit RGBA PNG file through an image lock,
// creating the path's missing folders. False when nothing could be written.
bool write_image_png(Sexy::Image& image, const std::string& path);

} // namespace ImageLib
