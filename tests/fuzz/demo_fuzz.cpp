// Demo recordings ("-play"): read as playback starts; what reads is written
// as a recording and read again to the same markers, files and values.
#include "fuzz_support.h"

#include "sexy/SexyAppBase.h"

namespace {

struct Demo {
    std::vector<std::pair<std::string, int>> markers;
    std::map<std::string, std::vector<std::uint8_t>> files;
    std::map<std::string, std::string> values;
    int length = 0;
    bool operator==(const Demo&) const = default;
};

Sexy::SexyAppBase& app() {
    static Sexy::SexyAppBase* instance = new Sexy::SexyAppBase();
    return *instance;
}

bool read(const std::string& path, Demo& demo) {
    Sexy::SexyAppBase& a = app();
    a.mDemoFileName = path;
    a.mRecordingDemoBuffer = false;
    std::string error;
    if (!a.read_demo_file(error)) return false;
    demo = Demo{a.mDemoMarkers, a.mRecordedFiles, a.mRecordedValues, a.mDemoLength};
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = bv::fuzz::scratch_file("input.dmo", bv::fuzz::bytes_of(data, size));
    Demo first;
    if (!read(path, first)) return 0;
    Sexy::SexyAppBase& a = app();
    a.mRecordingDemoBuffer = true;
    a.mUpdateCount = first.length;
    a.mDemoFileName = bv::fuzz::scratch() + "/again.dmo";
    BV_FUZZ_CHECK(a.write_demo_file());
    Demo again;
    BV_FUZZ_CHECK(read(bv::fuzz::scratch() + "/again.dmo", again));
    BV_FUZZ_CHECK(again == first);
    return 0;
}

void bv::fuzz::write_seeds(const std::string& folder) {
    Sexy::SexyAppBase& a = app();
    a.mRecordingDemoBuffer = true;
    a.mDemoMarkers = {{"start", 0}, {"menu", 12}};
    a.mRecordedFiles = {{"any_file0", {1, 2, 3}}, {"any_file1", {}}};
    a.mRecordedValues = {{"app/@dt", "0.01"}, {"app/@dt_fixed", "true"}};
    a.mUpdateCount = 30;
    a.mDemoFileName = folder + "/two_markers.dmo";
    a.write_demo_file();
    a.mRecordingDemoBuffer = false;
}
