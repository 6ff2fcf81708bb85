// A fake pipes host over in-memory pictures, and square test pictures of
// pipes turned a quarter at a time into the picture table, as the pipes
// scene object fills it.
#pragma once

#include "popcap/gui/GuiTestSupport.h"

#include "orvex/brisvale/PipesMiniGameControl.h"

#include <sexy/MemoryImage.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pipes_test {

namespace bv = orvex::brisvale;

// A size x size picture (size even): a two-pixel bar from the centre to
// each open side, transparent elsewhere; a quarter turn about the centre
// maps it onto the picture of the turned codes.
inline std::shared_ptr<Sexy::MemoryImage> pipe_picture(std::array<int, 4> codes, int size) {
    auto image = std::make_shared<Sexy::MemoryImage>(size, size);
    image->Fill(0);
    std::uint32_t* bits = image->GetBits();
    const int c = size / 2;
    for (int i = 0; i < size; ++i)
        for (int w = c - 1; w <= c; ++w) {
            if ((codes[0] && i <= c) || (codes[2] && i >= c - 1)) bits[i * size + w] = 0xFF00C000u;
            if ((codes[1] && i >= c - 1) || (codes[3] && i <= c)) bits[w * size + i] = 0xFF00C000u;
        }
    image->BitsChanged();
    return image;
}

// The picture turned a quarter turn clockwise.
inline std::shared_ptr<Sexy::MemoryImage> turned(const Sexy::MemoryImage& image) {
    const int n = image.GetWidth();
    auto out = std::make_shared<Sexy::MemoryImage>(n, n);
    const std::uint32_t* in = const_cast<Sexy::MemoryImage&>(image).GetBits();
    std::uint32_t* bits = out->GetBits();
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            bits[x * n + (n - 1 - y)] = in[y * n + x];
    out->BitsChanged();
    return out;
}

inline bv::PipeCell cell_of(std::array<int, 4> codes) {
    bv::PipeCell cell;
    for (std::uint8_t d = 0; d < 4; ++d)
        cell.set_side(bv::PipeDirection(d), codes[d]);
    return cell;
}

// The table of a pipes mini-game from its "lr", "rb", "lrb" and "ltrb"
// pictures: every further copy a quarter turn on, under the turned codes.
inline void fill_table(bv::PipePictureTable& table, int size) {
    table.clear();
    const std::pair<std::array<int, 4>, int> pieces[] = {
        {{0, 1, 0, 1}, 2}, {{0, 1, 1, 0}, 4}, {{0, 1, 1, 1}, 4}, {{1, 1, 1, 1}, 1}};
    for (const auto& [codes, copies] : pieces) {
        bv::PipeCell cell = cell_of(codes);
        auto picture = pipe_picture(codes, size);
        for (int i = 0; i < copies; ++i) {
            table.set(cell, picture);
            cell.rotate(1);
            picture = turned(*picture);
        }
    }
}

class FakePipesHost : public bv::PipesBoardHost {
public:
    std::string board_properties_name() const override { return "root/scenes/hall/mini_games/pipes"; }
    std::string board_property_manager_id() const override { return "hall"; }
    orvex::popcap_game::ImagePtr scene_image(const std::string& name) override {
        const auto found = scene_images.find(name);
        return found == scene_images.end() ? nullptr : found->second;
    }
    orvex::popcap_game::ImagePtr game_image(const std::string& name) override {
        const auto found = game_images.find(name);
        return found == game_images.end() ? nullptr : found->second;
    }
    void play_sound(const std::string& name) override { sounds.push_back(name); }
    bv::PipesBoard& pipes_board() override { return board; }
    const bv::PipePictureTable& pipe_pictures() const override { return table; }
    void submit() override {
        ++submits;
        solved = board.all_chains_connected();
    }

    std::map<std::string, orvex::popcap_game::ImagePtr> scene_images, game_images;
    std::vector<std::string> sounds;
    bv::PipesBoard board;
    bv::PipePictureTable table;
    int submits = 0;
    bool solved = false;
};

} // namespace pipes_test
