// Writing and reading an object stream of 100,000 small objects, in memory
// and through an object-stream file; in memory beside Boost.Serialization's
// binary archive storing the same objects through polymorphic shared
// pointers. Counter x_peer: Boost's time over ours (above 1: we are faster).
#include <benchmark/benchmark.h>

#include "BestTime.h"
#include "../kit/ScratchFolder.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "m/log.h"
#include "m/ptr.h"
#include "m/stream.h"
#include "m/stream_file.h"

namespace orvex::bench {

// The fields are read in the order they are written, behind a version number. With label and
// weight at their defaults, the objects differ only in id.
struct Small : io::Object {
    std::int32_t id = 0;
    float weight = 0.5f;
    std::string label = "item";

    void write(io::OStream& os) const override {
        io::write_version(os, 1);
        io::write_value(os, id);
        io::write_value(os, weight);
        os.write_string(label);
    }
    void read(io::IStream& is) override {
        io::read_version(is, 1, "Small");
        io::read_value(is, id);
        io::read_value(is, weight);
        is.read_string(label);
    }
};

// The peer's objects: the same fields behind a polymorphic base.
struct PeerBase {
    // The virtual function makes the type polymorphic, which Boost needs to find the real class
    // behind a base pointer.
    virtual ~PeerBase() = default;
    // Stores nothing, but must exist because PeerSmall serializes its base.
    template <class Archive> void serialize(Archive&, unsigned) {}
};

// One function serves both directions: the & operator writes or reads depending on the archive
// type.
struct PeerSmall : PeerBase {
    std::int32_t id = 0;
    float weight = 0.5f;
    std::string label = "item";

    template <class Archive> void serialize(Archive& ar, unsigned) {
        // Going through base_object also tells Boost how the two classes are related, which it
        // needs to convert between pointers to them.
        ar& boost::serialization::base_object<PeerBase>(*this);
        ar& id;
        ar& weight;
        ar& label;
    }
};

} // namespace orvex::bench

ORVEX_REGISTER_CLASS(orvex::bench::Small);
// Lets the archives included above store a PeerSmall through a PeerBase pointer; without it,
// saving would throw for an unregistered class.
BOOST_CLASS_EXPORT(orvex::bench::PeerSmall)

namespace {

using orvex::Ptr;
using orvex::bench::Small;
using namespace orvex::io;

// Shared by all the benchmarks, so their items per second can be compared directly.
constexpr int object_count = 100000;

// As in the game, whose entry closes every log limit: the object trace costs
// only its filter.
const bool logs_closed = [] {
    // Runs during static initialisation, so the limits are in place before the first benchmark.
    // The bool only gives the call somewhere to run.
    orvex::limit_log_levels(orvex::log_all_levels, -2147483647);
    return true;
}();

// Every object has a single owner, so each one is stored in full and none as a reference back to
// an earlier one. The ids run from 0 to 99999.
std::vector<Ptr<Small>> make_objects() {
    std::vector<Ptr<Small>> objects;
    objects.reserve(object_count);
    for (int i = 0; i < object_count; ++i) {
        objects.emplace_back(new Small);
        objects.back()->id = i;
    }
    return objects;
}

// The number of objects goes first as a 32-bit value, because read_all needs it to size its vector
// before reading the pointers.
void write_all(OStream& os, const std::vector<Ptr<Small>>& objects) {
    write_value(os, static_cast<std::uint32_t>(objects.size()));
    for (const auto& p : objects)
        write_ptr(os, p);
}

void read_all(IStream& is, std::vector<Ptr<Small>>& objects) {
    std::uint32_t count = 0;
    read_value(is, count);
    // Frees the objects of the previous round, and the resize then supplies empty pointers to read
    // into. peer_read clears its vector as well, so both sides pay for this in their measured
    // time.
    objects.clear();
    objects.resize(count);
    for (auto& p : objects)
        read_ptr(is, p);
}

// Returns a copy of the buffer. That copy is part of the time measured, here as in peer_stream.
std::string memory_stream(const std::vector<Ptr<Small>>& objects) {
    std::stringbuf buf(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
    OStream os(&buf);
    os.open();
    write_all(os, objects);
    return buf.str();
}

// Returns the stream's state after the last object, which is how BM_ReadMemory notices a failed
// read.
bool read_memory(const std::string& data, std::vector<Ptr<Small>>& objects) {
    std::stringbuf buf(data, std::ios_base::in | std::ios_base::binary);
    IStream is(&buf);
    is.open();
    read_all(is, objects);
    return is.good();
}

using PeerObjects = std::vector<boost::shared_ptr<orvex::bench::PeerBase>>;

PeerObjects make_peer_objects() {
    PeerObjects objects;
    objects.reserve(object_count);
    for (int i = 0; i < object_count; ++i) {
        auto p = boost::shared_ptr<orvex::bench::PeerSmall>(new orvex::bench::PeerSmall);
        p->id = i;
        // Stored as a pointer to the base, so the archive has to record the real class of each
        // object, as the other stream does.
        objects.push_back(p);
    }
    return objects;
}

std::string peer_stream(const PeerObjects& objects) {
    std::stringbuf buf(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
    {
        // The archive is destroyed before the buffer is copied, so that everything it still holds
        // has been flushed into it.
        boost::archive::binary_oarchive ar(buf);
        ar << objects;
    }
    return buf.str();
}

void peer_read(const std::string& data, PeerObjects& objects) {
    std::stringbuf buf(data, std::ios_base::in | std::ios_base::binary);
    boost::archive::binary_iarchive ar(buf);
    objects.clear();
    ar >> objects;
}

double best_seconds(const std::function<void()>& f) { return benchkit::best_seconds(f, 3, 600); }

// The library times the loop; the comparison is measured separately afterwards, one side after the
// other by the same helper, and does not affect the loop's figures.
void BM_WriteMemory(benchmark::State& state) {
    const auto objects = make_objects();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string data = memory_stream(objects);
        // The same objects are written each round, so the size from the last one holds for all of
        // them when the throughput is worked out.
        bytes = data.size();
        benchmark::DoNotOptimize(data.data());
    }
    // Each iteration handles the whole set: 50 iterations count as 5000000 items.
    state.SetItemsProcessed(state.iterations() * object_count);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    const auto peer_objects = make_peer_objects();
    const double mine = best_seconds([&] { benchmark::DoNotOptimize(memory_stream(objects).size()); });
    const double peer = best_seconds([&] { benchmark::DoNotOptimize(peer_stream(peer_objects).size()); });
    // If Boost needs 30 ms and our stream 10 ms, the counter shows 3.
    state.counters["x_peer"] = peer / mine;
}
BENCHMARK(BM_WriteMemory)->Unit(benchmark::kMillisecond);

void BM_ReadMemory(benchmark::State& state) {
    // Written once before the loop, so only reading is timed.
    const std::string data = memory_stream(make_objects());
    // Kept across iterations: from the second round on, the time includes freeing the objects read
    // before.
    std::vector<Ptr<Small>> objects;
    for (auto _ : state) {
        if (!read_memory(data, objects))
            state.SkipWithError("read failed");
    }
    state.SetItemsProcessed(state.iterations() * object_count);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
    const std::string peer_data = peer_stream(make_peer_objects());
    PeerObjects peer_objects;
    const double mine = best_seconds([&] { read_memory(data, objects); });
    const double peer = best_seconds([&] { peer_read(peer_data, peer_objects); });
    state.counters["x_peer"] = peer / mine;
}
BENCHMARK(BM_ReadMemory)->Unit(benchmark::kMillisecond);

// The peer alone, for its absolute times.
void BM_PeerWriteMemory(benchmark::State& state) {
    const auto objects = make_peer_objects();
    for (auto _ : state)
        benchmark::DoNotOptimize(peer_stream(objects).size());
    state.SetItemsProcessed(state.iterations() * object_count);
}
BENCHMARK(BM_PeerWriteMemory)->Unit(benchmark::kMillisecond);

void BM_PeerReadMemory(benchmark::State& state) {
    const std::string data = peer_stream(make_peer_objects());
    // Reused in the same way as in BM_ReadMemory, so the absolute times of the two cover the same
    // work.
    PeerObjects objects;
    for (auto _ : state)
        peer_read(data, objects);
    state.SetItemsProcessed(state.iterations() * object_count);
}
BENCHMARK(BM_PeerReadMemory)->Unit(benchmark::kMillisecond);

// In a scratch folder of the process, made at the first use.
const std::string& bench_file() {
    // The folder is constructed before the path made from it and destroyed after it. Being static,
    // the returned reference stays valid for all the benchmarks.
    static const test_kit::ScratchFolder folder("stream_bench");
    static const std::string file = folder / "stream_bench.sav";
    return file;
}

void BM_WriteFile(benchmark::State& state) {
    const auto objects = make_objects();
    for (auto _ : state) {
        OFStream os(bench_file());
        write_all(os, objects);
        // Closing inside the loop puts the end of the write into the measured time, along with
        // opening the file.
        os.close();
    }
    state.SetItemsProcessed(state.iterations() * object_count);
    // The library may call this function several times while it settles the number of iterations;
    // each call leaves no file behind.
    std::remove(bench_file().c_str());
}
BENCHMARK(BM_WriteFile)->Unit(benchmark::kMillisecond);

void BM_ReadFile(benchmark::State& state) {
    {
        // The block destroys this stream, and so finishes the file, before the first read opens
        // it.
        OFStream os(bench_file());
        write_all(os, make_objects());
    }
    std::vector<Ptr<Small>> objects;
    for (auto _ : state) {
        // A fresh stream each round starts again at the beginning of the file, so opening it is
        // part of the time.
        IFStream is(bench_file());
        read_all(is, objects);
    }
    state.SetItemsProcessed(state.iterations() * object_count);
    std::remove(bench_file().c_str());
}
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond);

} // namespace
