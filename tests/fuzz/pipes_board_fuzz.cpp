// The pipes board record as a saved puzzle keeps it: a record it takes is
// within the limits, is written, read again and gives the same bytes; a
// record it refuses leaves the board as it was.
#include "fuzz_support.h"

#include "orvex/brisvale/PipesBoard.h"

#include <sstream>

namespace {

using orvex::brisvale::PipesBoard;

std::string record_of(const PipesBoard& board) {
    std::stringbuf buf(std::ios_base::out | std::ios_base::binary);
    orvex::io::OStream os(&buf);
    board.write(os);
    return buf.str();
}

bool read_bytes(PipesBoard& board, const std::string& bytes) {
    std::stringbuf buf(bytes, std::ios_base::in | std::ios_base::binary);
    orvex::io::IStream is(&buf);
    return board.read(is);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PipesBoard board;
    board.resize(2, 1);
    const std::string before = record_of(board);
    if (!read_bytes(board, std::string(bv::fuzz::bytes_of(data, size)))) {
        BV_FUZZ_CHECK(record_of(board) == before);
        return 0;
    }
    BV_FUZZ_CHECK(board.width() <= PipesBoard::max_side && board.height() <= PipesBoard::max_side);
    BV_FUZZ_CHECK(board.chains().size() <= PipesBoard::max_chains);
    const std::string written = record_of(board);
    PipesBoard again;
    BV_FUZZ_CHECK(read_bytes(again, written));
    BV_FUZZ_CHECK(record_of(again) == written);
    return 0;
}

void bv::fuzz::write_seeds(const std::string& folder) {
    PipesBoard board;
    board.resize(2, 1);
    board.cell(0, 0).set_side(orvex::brisvale::pipe_right, 1);
    board.cell(1, 0).set_side(orvex::brisvale::pipe_left, 1);
    board.add_chain({1, {0, 0}, {1, 0}});
    write_seed(folder, "two_cells_one_chain", record_of(board));
}
