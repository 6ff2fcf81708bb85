// The pipes puzzle model: a grid of cells with a pipe code on each of their
// four sides, target chains whose two end cells must be joined through
// matching codes, the table of pictures by side codes, and the saved form.
#pragma once

#include <m/geometry.h>
#include <orvex/popcap_game/Renderables.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace orvex::io {
class IStream;
class OStream;
} // namespace orvex::io

namespace orvex::brisvale {

// Sides clockwise from the top; the opposite of d is (d + 2) mod 4.
enum PipeDirection : std::uint8_t { pipe_up = 0, pipe_right = 1, pipe_down = 2, pipe_left = 3 };

// Codes of a cell's sides: 0 closed, any other value a pipe end of that kind.
class PipeCell {
public:
    using Sides = std::map<PipeDirection, std::int32_t>;

    PipeCell();

    // 0 for a side the cell does not hold.
    std::int32_t side(PipeDirection direction) const;
    void set_side(PipeDirection direction, std::int32_t code) { sides_[direction] = code; }
    // Quarter turns, clockwise for positive steps; taken modulo 4.
    void rotate(std::int32_t steps);
    // The codes of directions 0 to 3.
    std::array<std::int32_t, 4> codes() const;

    const Sides& sides() const { return sides_; }
    void write(io::OStream& os) const;
    // Exactly the stored entries; false (board untouched by the caller) on a
    // stream failure or a direction above 3.
    bool read(io::IStream& is);

private:
    Sides sides_;
};

struct TargetChain {
    std::int32_t type = 0;
    math::Point2<int> start;
    math::Point2<int> end;
};

class PipesBoard {
public:
    // Largest board and chain count a saved record may bring.
    static constexpr std::uint32_t max_side = 20;
    static constexpr std::uint32_t max_chains = 5;

    std::uint32_t width() const { return std::uint32_t(cells_.size()); }
    // The first column's length; 0 without columns.
    std::uint32_t height() const { return cells_.empty() ? 0 : std::uint32_t(cells_.front().size()); }
    // Throws std::out_of_range outside the columns or the column's cells.
    PipeCell& cell(std::uint32_t x, std::uint32_t y);
    const PipeCell& cell(std::uint32_t x, std::uint32_t y) const;
    // Drops surplus columns and cells, appends closed ones.
    void resize(std::uint32_t width, std::uint32_t height);

    void add_chain(const TargetChain& chain) { chains_.push_back(chain); }
    void clear_chains() { chains_.clear(); }
    const std::vector<TargetChain>& chains() const { return chains_; }
    bool is_chain_end(math::Point2<int> position) const;

    // Edge neighbours inside the board whose facing codes are equal and not 0.
    bool are_connected(math::Point2<int> a, math::Point2<int> b) const;
    // Whether end is a connected neighbour of start or of a cell reached from it.
    bool path_exists(math::Point2<int> start, math::Point2<int> end) const;
    // True without chains.
    bool all_chains_connected() const;

    void write(io::OStream& os) const;
    // Reads into a scratch board and takes it only when whole and within the
    // limits (equal columns, at most max_side a side, max_chains chains);
    // otherwise logs a warning, keeps this board and answers false.
    bool read(io::IStream& is);

private:
    std::vector<std::vector<PipeCell>> cells_;
    std::vector<TargetChain> chains_;
};

// Pictures by a cell's four codes, ordered by the codes of directions 0 to 3.
class PipePictureTable {
public:
    void set(const PipeCell& sides, popcap_game::ImagePtr picture) { pictures_[sides.codes()] = std::move(picture); }
    // Empty when no picture is stored for exactly those codes.
    popcap_game::ImagePtr find(const PipeCell& sides) const;
    void clear() { pictures_.clear(); }
    std::size_t size() const { return pictures_.size(); }

private:
    std::map<std::array<std::int32_t, 4>, popcap_game::ImagePtr> pictures_;
};

} // namespace orvex::brisvale
