// Demo recordings ("-play"): read as playback starts, then the recorded input
// played as the loop does (the due records, then the step's update). What
// plays is recorded again and must read and play to the same markers, files,
// values, update steps and messages.
#include "fuzz_support.h"

#include "sexy/DemoFile.h"
#include "sexy/SexyAppBase.h"

namespace {

// One replayed record: an update step (its milliseconds in wParam) or a
// message, with the update count it came at.
struct Played {
    int update = 0;
    bool step = false;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool operator==(const Played&) const = default;
};

struct Demo {
    std::vector<std::pair<std::string, int>> markers;
    std::map<std::string, std::vector<std::uint8_t>> files;
    std::map<std::string, std::string> values;
    int length = 0;
    std::vector<Played> played;
    bool operator==(const Demo&) const = default;
};

// No window: replayed messages reach HandleMessage, which keeps them.
struct Player : Sexy::SexyAppBase {
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        played.push_back({mUpdateCount, false, message, wParam, lParam});
        return 0;
    }
    void DoFatalError(const std::string&) override { invalid = true; }

    // Plays the recorded input to its end as the main loop does.
    void play() {
        mShutdown = false;
        mUpdateCount = 0;
        mPlayingDemoBuffer = true;
        while (mPlayingDemoBuffer && !mShutdown) {
            ProcessDemo();
            // A record due after updates that no step brings never plays.
            if (!mPlayingDemoBuffer || mShutdown || mDemoPendingStep < 0) break;
            if (mDemoLength > 0 && mUpdateCount >= mDemoLength) break;
            played.push_back({mUpdateCount, true, 0, WPARAM(uint32_t(mDemoPendingStep)), 0});
            mDemoPendingStep = -1;
            UpdateFrames();
        }
        mPlayingDemoBuffer = false;
    }

    void record(const Demo& demo) {
        mRecordingDemoBuffer = true;
        mDemoBuffer.Clear();
        mLastDemoUpdateCnt = 0;
        for (const Played& p : demo.played) {
            mUpdateCount = p.update;
            if (p.step) {
                WriteDemoTimingBlock();
                WriteDemoCommand(Sexy::DEMO_UPDATE_STEP);
                mDemoBuffer.WriteNumBits(uint32_t(p.wParam), 32);
            } else {
                RecordMessage(p.message, p.wParam, p.lParam);
            }
        }
        mUpdateCount = demo.length;
    }

    std::vector<Played> played;
    bool invalid = false;
};

Player& app() {
    static Player* instance = new Player();
    return *instance;
}

bool read(const std::string& path, Demo& demo) {
    Player& a = app();
    a.mDemoFileName = path;
    a.mRecordingDemoBuffer = false;
    std::string error;
    if (!a.read_demo_file(error)) return false;
    demo = Demo{a.mDemoMarkers, a.mRecordedFiles, a.mRecordedValues, a.mDemoLength, {}};
    a.played.clear();
    a.invalid = false;
    a.play();
    if (a.invalid) return false;
    demo.played = a.played;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = bv::fuzz::scratch_file("input.dmo", bv::fuzz::bytes_of(data, size));
    Demo first;
    if (!read(path, first)) return 0;
    Player& a = app();
    a.record(first);
    a.mDemoFileName = bv::fuzz::scratch() + "/again.dmo";
    BV_FUZZ_CHECK(a.write_demo_file());
    a.mRecordingDemoBuffer = false;
    Demo again;
    BV_FUZZ_CHECK(read(bv::fuzz::scratch() + "/again.dmo", again));
    BV_FUZZ_CHECK(again == first);
    return 0;
}

void bv::fuzz::write_seeds(const std::string& folder) {
    Player& a = app();
    a.mDemoMarkers = {{"start", 0}, {"menu", 12}};
    a.mRecordedFiles = {{"any_file0", {1, 2, 3}}, {"any_file1", {}}};
    a.mRecordedValues = {{"app/@dt", "0.01"}, {"app/@dt_fixed", "true"}};
    // Steps with input between them: every kind of record.
    Demo session;
    session.length = 30;
    const std::vector<std::pair<UINT, WPARAM>> messages = {
        {WM_MOUSEMOVE, 0}, {WM_LBUTTONDOWN, 0}, {WM_LBUTTONUP, 0},   {WM_RBUTTONDBLCLK, 0},
        {WM_MOUSEWHEEL, WPARAM(MAKELONG(0, -120))},                   {WM_KEYDOWN, 'A'},
        {WM_KEYUP, 'A'},  {WM_CHAR, 0x416},      {WM_SETFOCUS, 0},    {WM_KILLFOCUS, 0},
        {WM_NCMOUSEMOVE, 0}, {WM_MOUSEHOVER, 0}, {WM_MOUSELEAVE, 0}, {WM_CLOSE, 0}};
    for (int update = 0; update < 20; ++update) {
        session.played.push_back({update, true, 0, WPARAM(update % 3 == 0 ? 16 : 17), 0});
        if (std::size_t(update) < messages.size()) {
            const auto [message, wParam] = messages[std::size_t(update)];
            session.played.push_back({update + 1, false, message, wParam, MakePointLParam(10 * update, 600 - update)});
        }
    }
    a.record(session);
    a.mDemoFileName = folder + "/session.dmo";
    a.write_demo_file();
    a.mRecordingDemoBuffer = false;
}
