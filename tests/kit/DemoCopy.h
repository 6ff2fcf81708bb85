// The demo's source folder copied as the build packs it: the pictures drawn
// as SVG lie in the copy as the PNGs the build renders, the drawings not at
// all (the resource walker lists every file of a scene's folder).
#pragma once

#include <filesystem>

namespace test_kit {

// Copies the demo's sources but their drawings into a folder, then the
// rendered pictures (BV_DEMO_PICTURES_DIR of the test program) over them.
inline void copy_demo(const std::filesystem::path& sources, const std::filesystem::path& pictures,
                      const std::filesystem::path& into) {
    namespace fs = std::filesystem;
    fs::create_directories(into);
    for (const auto& entry : fs::recursive_directory_iterator(sources)) {
        const fs::path target = into / fs::relative(entry.path(), sources);
        if (entry.is_directory())
            fs::create_directories(target);
        else if (entry.path().extension() != ".svg")
            fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
    }
    fs::copy(pictures, into, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

} // namespace test_kit
