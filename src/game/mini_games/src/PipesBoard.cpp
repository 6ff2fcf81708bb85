/*
 * Models a pipe puzzle: a grid of cells whose four sides carry codes, and chains whose two ends
 * must be joined through the grid. Neighbouring cells connect when the sides that touch carry the
 * same nonzero code. all_chains_connected searches for a path for one chain after another, so its
 * answer follows from the current rotation of the cells and is not stored. The grid is kept by
 * column, as cells_[x][y], with y growing downwards. Loading fills a separate board first and
 * replaces this one only when the whole record is readable and has an even shape.
 */
#include "orvex/brisvale/PipesBoard.h"

#include <m/log.h>
#include <m/stream.h>

#include <deque>
#include <stdexcept>

namespace orvex::brisvale {

namespace {

LogChannel& pipes_channel() {
    static LogChannel channel("pipes", log_warning);
    return channel;
}

// Bytes a cell record takes at least (version and entry count), one side
// entry, one chain.
constexpr std::size_t min_cell_bytes = 8;
// One byte of direction, four of version and four of code.
constexpr std::size_t side_entry_bytes = 9;
// Four bytes of version, four of type, and two points of twelve bytes, each with its own version.
constexpr std::size_t chain_bytes = 32;

void write_point(io::OStream& os, math::Point2<int> p) {
    io::write_version(os, 0);
    io::write_value(os, std::int32_t(p.x));
    io::write_value(os, std::int32_t(p.y));
}

// Fills p only after all three values were read, so a failed read leaves it unchanged.
bool read_point(io::IStream& is, math::Point2<int>& p) {
    std::uint32_t version = 0;
    std::int32_t x = 0, y = 0;
    if (!io::read_value(is, version) || !io::read_value(is, x) || !io::read_value(is, y))
        return false;
    p = {x, y};
    return true;
}

// The number is read past and not compared with anything, so records of any version are taken to
// have this layout.
bool skip_version(io::IStream& is) {
    std::uint32_t version = 0;
    return io::read_value(is, version);
}

} // namespace

// Starting with all four sides present makes a new cell save four entries, even where a side is 0.
PipeCell::PipeCell() {
    for (std::uint8_t d = 0; d < 4; ++d)
        sides_[PipeDirection(d)] = 0;
}

// A loaded cell holds only the sides its record listed; an absent one reads as 0, the same as no
// pipe.
std::int32_t PipeCell::side(PipeDirection direction) const {
    const auto found = sides_.find(direction);
    return found == sides_.end() ? 0 : found->second;
}

// Positive steps turn clockwise. With up, right, down, left at 1, 2, 3, 4, one step gives 4, 1, 2,
// 3 and minus one step gives 2, 3, 4, 1.
void PipeCell::rotate(std::int32_t steps) {
    if (steps > 0) {
        // Four steps bring the cell back, so only the remainder counts: 5 steps turn once and 4
        // not at all.
        for (std::uint32_t n = std::uint32_t(steps) & 3; n > 0; --n) {
            const std::int32_t left = side(pipe_left);
            set_side(pipe_left, side(pipe_down));
            set_side(pipe_down, side(pipe_right));
            set_side(pipe_right, side(pipe_up));
            set_side(pipe_up, left);
        }
    } else if (steps < 0) {
        // Negating in unsigned arithmetic avoids the overflow that the lowest 32-bit value would
        // cause as a signed number.
        for (std::uint32_t n = (0u - std::uint32_t(steps)) & 3; n > 0; --n) {
            const std::int32_t up = side(pipe_up);
            set_side(pipe_up, side(pipe_right));
            set_side(pipe_right, side(pipe_down));
            set_side(pipe_down, side(pipe_left));
            set_side(pipe_left, up);
        }
    }
}

// This order is the key of PipePictureTable, so the table's entries must list their codes the same
// way.
std::array<std::int32_t, 4> PipeCell::codes() const {
    return {side(pipe_up), side(pipe_right), side(pipe_down), side(pipe_left)};
}

void PipeCell::write(io::OStream& os) const {
    io::write_version(os, 0);
    io::write_value(os, std::uint32_t(sides_.size()));
    for (const auto& [direction, code] : sides_) {
        io::write_value(os, std::uint8_t(direction));
        io::write_version(os, 0);
        io::write_value(os, code);
    }
}

bool PipeCell::read(io::IStream& is) {
    // Old sides go first, so a failed read leaves the cell partly filled; PipesBoard::read reads
    // into a scratch board for that reason. If a direction occurs twice, the later code wins.
    sides_.clear();
    std::uint32_t count = 0;
    if (!skip_version(is) || !io::read_count(is, count, true, side_entry_bytes))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t direction = 0;
        std::int32_t code = 0;
        if (!io::read_value(is, direction) || !skip_version(is) || !io::read_value(is, code))
            return false;
        if (direction > pipe_left) {
            ORVEX_LOG(pipes_channel()) << "data warning: pipe cell side " << int(direction)
                                       << " is not a direction" << std::endl;
            return false;
        }
        sides_[PipeDirection(direction)] = code;
    }
    return true;
}

// Positions outside the grid throw std::out_of_range, so callers check their coordinates first.
PipeCell& PipesBoard::cell(std::uint32_t x, std::uint32_t y) { return cells_.at(x).at(y); }

const PipeCell& PipesBoard::cell(std::uint32_t x, std::uint32_t y) const { return cells_.at(x).at(y); }

void PipesBoard::resize(std::uint32_t width, std::uint32_t height) {
    cells_.resize(width);
    for (auto& column : cells_)
        column.resize(height);
}

bool PipesBoard::is_chain_end(math::Point2<int> position) const {
    for (const auto& chain : chains_)
        if (chain.start == position || chain.end == position)
            return true;
    return false;
}

bool PipesBoard::are_connected(math::Point2<int> a, math::Point2<int> b) const {
    const std::uint32_t w = width(), h = height();
    // As an unsigned number a negative coordinate becomes very large, so one comparison per value
    // rejects both ends of the range.
    if (std::uint32_t(a.x) >= w || std::uint32_t(b.x) >= w || std::uint32_t(a.y) >= h || std::uint32_t(b.y) >= h)
        return false;
    // For a = (2, 1) and b = (1, 1) the difference in x is 1, so the left side of a is compared
    // with the right side of b. Equal, diagonal and distant positions fall through to false.
    PipeDirection from, to;
    if (a.y == b.y && a.x - b.x == 1)
        from = pipe_left, to = pipe_right;
    else if (a.y == b.y && a.x - b.x == -1)
        from = pipe_right, to = pipe_left;
    else if (a.x == b.x && a.y - b.y == 1)
        from = pipe_up, to = pipe_down;
    else if (a.x == b.x && a.y - b.y == -1)
        from = pipe_down, to = pipe_up;
    else
        return false;
    const std::int32_t code = cells_[std::size_t(a.x)][std::size_t(a.y)].side(from);
    return code != 0 && code == cells_[std::size_t(b.x)][std::size_t(b.y)].side(to);
}

bool PipesBoard::path_exists(math::Point2<int> start, math::Point2<int> end) const {
    // Breadth first over connected neighbours; the end counts when it is a
    // connected neighbour of a reached cell, so start = end needs a neighbour.
    // Only cells inside the board are queued after the start (a connection
    // needs both cells inside), so they are marked by their index.
    const std::size_t w = width();
    // The marks are laid out by row, y * w + x, unlike the cells, which are stored by column.
    std::vector<char> seen(w * height(), 0);
    auto index = [w](math::Point2<int> p) { return std::size_t(p.y) * w + std::size_t(p.x); };
    // A start outside the board gets no mark. It has no connections either, so the search ends at
    // once with false.
    if (std::uint32_t(start.x) < w && std::uint32_t(start.y) < height())
        seen[index(start)] = 1;
    std::deque<math::Point2<int>> queue{start};
    while (!queue.empty()) {
        const math::Point2<int> p = queue.front();
        queue.pop_front();
        const math::Point2<int> neighbours[] = {{p.x - 1, p.y}, {p.x + 1, p.y}, {p.x, p.y - 1}, {p.x, p.y + 1}};
        for (const auto& n : neighbours) {
            if (!are_connected(p, n))
                continue;
            // Tested before the marks: when start and end are the same cell it is marked already,
            // and a neighbour must still be able to lead back to it.
            if (n == end)
                return true;
            if (!seen[index(n)]) {
                seen[index(n)] = 1;
                queue.push_back(n);
            }
        }
    }
    return false;
}

// A board without chains counts as connected.
bool PipesBoard::all_chains_connected() const {
    for (const auto& chain : chains_)
        if (!path_exists(chain.start, chain.end))
            return false;
    return true;
}

void PipesBoard::write(io::OStream& os) const {
    // Two versions open the record, and read() skips both.
    io::write_version(os, 0);
    io::write_version(os, 0);
    io::write_value(os, std::uint32_t(cells_.size()));
    for (const auto& column : cells_) {
        io::write_value(os, std::uint32_t(column.size()));
        for (const auto& cell : column)
            cell.write(os);
    }
    io::write_value(os, std::uint32_t(chains_.size()));
    for (const auto& chain : chains_) {
        io::write_version(os, 0);
        io::write_value(os, chain.type);
        write_point(os, chain.start);
        write_point(os, chain.end);
    }
}

bool PipesBoard::read(io::IStream& is) {
    PipesBoard scratch;
    if (!skip_version(is) || !skip_version(is))
        return false;
    auto read_column = [](io::IStream& in, std::vector<PipeCell>& column) {
        io::read_sequence(
            in, column, [](io::IStream& s, PipeCell& cell) {
                // A bad direction makes the cell fail while the stream itself is still good, so
                // the failure is put on the stream, where the sequence reader can see it.
                if (!cell.read(s))
                    s.setstate(io::Stream::failbit);
            },
            true, min_cell_bytes);
    };
    auto read_chain = [](io::IStream& in, TargetChain& chain) {
        if (!skip_version(in) || !io::read_value(in, chain.type) || !read_point(in, chain.start))
            return;
        read_point(in, chain.end);
    };
    if (!io::read_sequence(is, scratch.cells_, read_column, true, 4) ||
        !io::read_sequence(is, scratch.chains_, read_chain, true, chain_bytes)) {
        ORVEX_LOG(pipes_channel()) << "data warning: damaged pipes board record; the level's board is kept"
                                   << std::endl;
        return false;
    }
    // The searches use one height for all columns, so a column of another length would be indexed
    // past its end. Chain ends need no check here, as are_connected turns down positions outside.
    bool fits = scratch.width() <= max_side && scratch.height() <= max_side && scratch.chains_.size() <= max_chains;
    for (const auto& column : scratch.cells_)
        fits = fits && column.size() == scratch.height();
    if (!fits) {
        ORVEX_LOG(pipes_channel()) << "data warning: saved pipes board of " << scratch.width() << " columns, "
                                   << scratch.chains_.size()
                                   << " chains is uneven or too large; the level's board is kept" << std::endl;
        return false;
    }
    *this = std::move(scratch);
    return true;
}

// All four codes must match exactly and no rotation is tried, so each orientation needs an entry
// of its own. Without one the result is null.
popcap_game::ImagePtr PipePictureTable::find(const PipeCell& sides) const {
    const auto found = pictures_.find(sides.codes());
    return found == pictures_.end() ? popcap_game::ImagePtr() : found->second;
}

} // namespace orvex::brisvale
