// Reading every file of a 50 MB package, beside reading the same bytes from
// files on the disk; probing missing companion names in a folder of 400
// pictures, beside a plain stat of each name (the floor: "vs_stat").
#include "paklib/PakInterface.h"
#include "paklib/PakWriter.h"

#include <BestTime.h>

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int file_count = 200;
constexpr std::size_t file_size = 250 * 1024; // 200 files: 50 MB

// The input shared by the package benchmarks: the same random bytes once as loose files and once
// packed. It stays on the disk until the object is destroyed.
struct Data {
    fs::path folder;
    std::string package;
    std::vector<std::string> names;

    Data() {
        // The process id keeps two runs at the same time out of each other's folder.
        folder = fs::temp_directory_path() / ("bv_pak_bench_" + std::to_string(::getpid()));
        fs::create_directories(folder / "data");
        // A fixed seed gives the same bytes in each run, which keeps results comparable.
        std::mt19937 random(7);
        std::vector<char> bytes(file_size);
        for (int i = 0; i < file_count; ++i) {
            for (char& b : bytes) b = static_cast<char>(random());
            // The "data/" prefix matches the one given to collect_folder below, so one name serves
            // for the package and, joined to folder, for the disk.
            const std::string name = "data/file_" + std::to_string(i) + ".bin";
            std::ofstream(folder / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            names.push_back(name);
        }
        package = (folder / "bench.pak").string();
        std::string error;
        if (!paklib::write_package(package, paklib::collect_folder((folder / "data").string(), "data"),
                                   paklib::scramble_key(), &error))
            std::fprintf(stderr, "cannot build the package: %s\n", error.c_str());
    }
    ~Data() {
        // The error_code form does not throw on a file system error, which would end the program
        // if it left a destructor.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

Data& data() {
    // Built on first use, so a run filtered to the probing benchmark does not write the files or
    // the package.
    static Data d;
    return d;
}

void BM_ReadAllFromPackage(benchmark::State& state) {
    Data& d = data();
    // pak_open finds the package through this instance, so it must live as long as the loop.
    paklib::PakInterface pak;
    pak.add_pak_file(d.package);
    std::vector<char> buffer(file_size);
    for (auto _ : state) {
        for (const std::string& name : d.names) {
            paklib::PackageFile* f = pak_open(name.c_str(), "rb");
            // The buffer is exactly one file long, so a single call fetches the whole file.
            benchmark::DoNotOptimize(pak_read(buffer.data(), 1, buffer.size(), f));
            pak_close(f);
        }
        benchmark::ClobberMemory();
    }
    // Each iteration reads 200 * 256000 = 51,200,000 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_count * file_size));
}
BENCHMARK(BM_ReadAllFromPackage)->Unit(benchmark::kMillisecond);

void BM_ReadAllFromDisk(benchmark::State& state) {
    Data& d = data();
    std::vector<char> buffer(file_size);
    for (auto _ : state) {
        for (const std::string& name : d.names) {
            std::FILE* f = std::fopen((d.folder / name).c_str(), "rb");
            benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), f));
            std::fclose(f);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_count * file_size));
}
BENCHMARK(BM_ReadAllFromDisk)->Unit(benchmark::kMillisecond);

void BM_MountPackage(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        // Made anew each time, so the figure covers construction, mounting and destruction, and no
        // entries pile up from earlier rounds.
        paklib::PakInterface pak;
        benchmark::DoNotOptimize(pak.add_pak_file(d.package));
    }
}
BENCHMARK(BM_MountPackage)->Unit(benchmark::kMicrosecond);

// A picture's loader asks for names that are not there ("p_.png", ".jpg",
// ...): each miss resolves letter case against the folder.
void BM_ProbeMissingNamesInAFolderOf400(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / ("bv_pak_probe_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::vector<std::string> probes;
    for (int i = 0; i < 400; ++i) {
        const std::string stem = (folder / ("picture_" + std::to_string(i))).string();
        std::ofstream(stem + ".png") << "x";
        // Only the ".png" exists, so the four names per picture make 1600 probes that all miss.
        for (const char* suffix : {"_.png", ".jpg", ".tga", ".webp"}) probes.push_back(stem + suffix);
    }
    const auto probe = [&] {
        for (const std::string& name : probes) benchmark::DoNotOptimize(paklib::disk_path(name));
    };
    const auto plain = [&] {
        struct stat st {};
        for (const std::string& name : probes) benchmark::DoNotOptimize(::stat(name.c_str(), &st));
    };
    for (auto _ : state) probe();
    // The stat time divided by the probe time: 1 means as fast as a plain stat, 0.5 twice as slow.
    // Both measurements still need the folder, so it is removed only afterwards.
    state.counters["vs_stat"] = benchkit::best_seconds(plain) / benchkit::best_seconds(probe);
    std::error_code ec;
    fs::remove_all(folder, ec);
}
BENCHMARK(BM_ProbeMissingNamesInAFolderOf400)->Unit(benchmark::kMillisecond);

} // namespace
