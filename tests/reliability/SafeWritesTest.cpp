// Every writer of player and designer data replaces its file crash-safely:
// a failing write, fsync, close or rename at any point is reported to the
// caller and leaves the previous file whole (for a game save: the newest
// readable of the save and its backups), and a writer killed at any
// moment leaves the old or the new file, never a damaged one.
#include "core_test_support.h"
#include "file_fault_support.h"

#include "orvex/brisvale/BrisvaleGameSession.h"
#include "orvex/brisvale/HighScores.h"
#include "orvex/popcap/Config.h"
#include "orvex/popcap/PSD.h"
#include "orvex/popcap/PopCapPropertyManager.h"
#include "orvex/popcap/paths/AppPaths.h"
#include "orvex/popcap/xml/Document.h"
#include "orvex/popcap_game/GameFolders.h"
#include "orvex/popcap_game/logic/Users.h"
#include "orvex/properties/Properties.h"
#include "resources/GroupResourceManager.h"
#include "sexy/SexyAppBase.h"

#include <win/registry.h>

#include <m/error_report.h>
#include <m/factory.h>
#include <m/log.h>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>

namespace orvex::reliability {

// The profile object the tests save: a number and a text made from it, so a
// mix of two versions cannot pass for either.
class VersionProfile : public popcap_game::logic::BaseProfileObject {
public:
    // "version" is also the name profile_kind looks the object up by, so the two strings have to
    // stay the same.
    VersionProfile() : BaseProfileObject("version") {}
    void write(io::OStream& os) const override {
        io::write_version(os, 0);
        io::write_value(os, version);
        os.write_string(text);
    }
    // Takes the fields in the order write puts them out: version mark, number, text. The 0 matches
    // the mark given to write_version.
    void read(io::IStream& is) override {
        io::read_version(is, 0, "VersionProfile");
        io::read_value(is, version);
        is.read_string(text);
    }
    std::int32_t version = 0;
    std::string text;
};

// The game the tests save: a number and its text after the game's objects.
class VersionGame : public popcap_game::logic::BaseGame {
public:
    // The base part goes first and read takes it first; a field added to one side needs its
    // partner at the same place in the other.
    void write(io::OStream& os) const override {
        BaseGame::write(os);
        io::write_value(os, version);
        os.write_string(text);
    }
    void read(io::IStream& is) override {
        BaseGame::read(is);
        io::read_value(is, version);
        is.read_string(text);
    }
    std::int32_t version = 0;
    std::string text;
};

} // namespace orvex::reliability

// The readers cast what they load back to these two types, so loading has to be able to create
// them. The macros stand at global scope, hence the namespace is closed above and opened again
// below.
ORVEX_REGISTER_CLASS(orvex::reliability::VersionProfile);
ORVEX_REGISTER_CLASS_N(orvex::reliability::VersionGame, 2);

namespace orvex::reliability {
namespace {

namespace fs = std::filesystem;
using popcap_game::logic::User;
using popcap_game::logic::Users;
using test::FileCall;
using test::FileFaults;

// The game's profiles folder (saved games, high scores) lies in it too.
const fs::path work_dir = [] {
    // This initializer runs during static initialization, ahead of the test bodies, so the data
    // home and path postfix are set before a test asks for a game folder.
    const fs::path dir = test::enter_fresh_work_dir("reliability");
    ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    popcap::set_path_postfix("BrisvaleTest");
    return dir;
}();

// A text that only version v gives, long enough to need several writes.
std::string text_of(int v) { return std::string(300 + v % 7, static_cast<char>('a' + v % 26)) + std::to_string(v); }

// One kind of save: it writes version v and says whether it did; read gives
// the version found, or -1 when the file is missing or damaged.
struct SaveKind {
    const char* name;
    // The result is the writer's own report, not a check of the file; the tests compare it with
    // what read finds.
    std::function<bool(int v)> save;
    std::function<int()> read;
};

// Works on an empty folder and on one that already holds Ann, since the kill test calls it again
// and again on the same folder.
SaveKind profile_kind(const fs::path& dir) {
    auto users = std::make_shared<Users>(dir.string());
    boost::shared_ptr<User> user = users->exists(L"Ann") ? users->load_user(L"Ann") : users->create_new_user(L"Ann");
    if (!user) user = users->create_new_user(L"Ann");
    // An object that came with the loaded profile is used again, so the user does not get a second
    // one under the same name.
    auto object = boost::dynamic_pointer_cast<VersionProfile>(user->find_profile_object("version"));
    if (!object) {
        object = boost::make_shared<VersionProfile>();
        user->add_profile_object(object);
    }
    // The save lambda holds shared pointers to all three, which keeps them alive after this
    // function returns.
    return {"profile",
            [users, user, object](int v) {
                object->version = v;
                // For v = 30 the text is 300 + 30 % 7 = 302 times 'e' (30 % 26 = 4), then "30".
                // Neighbouring versions differ in both length and letter.
                object->text = text_of(v);
                return users->save_user(*user);
            },
            [dir] {
                // A Users of its own makes the answer come from disk: after a failed save the
                // captured object already carries the new version.
                Users again(dir.string());
                boost::shared_ptr<User> loaded = again.load_user(L"Ann");
                if (!loaded) return -1;
                auto* p = dynamic_cast<VersionProfile*>(loaded->find_profile_object("version").get());
                return p && p->text == text_of(p->version) ? p->version : -1;
            }};
}

SaveKind options_kind(const fs::path& dir) {
    const std::string path = (dir / "config_user.cfg.xml").string();
    return {"user options",
            [path](int v) {
                popcap::Config options;
                options.set("options/@version", v);
                options.set_text("options/@check", text_of(v));
                return options.save(path);
            },
            [path] {
                popcap::Config options;
                std::string damage;
                // A load that succeeds but tells of damage counts as damaged too; otherwise a
                // repaired or partly read file could pass.
                if (!options.load(path, &damage) || !damage.empty()) return -1;
                // With no version attribute v is -1, and both outcomes of the next line are then
                // -1.
                const int v = options.get("options/@version", -1);
                return options.get_text("options/@check") == text_of(v) ? v : -1;
            }};
}

SaveKind grm_kind(const fs::path& dir) {
    const std::string path = (dir / "grm.dat").string();
    return {"grm.dat",
            [path](int v) {
                resources::GroupResourceManager manager;
                // The last argument starts the manager without threads, so the save and its result
                // stay on the calling thread.
                manager.start(path, "", 0, false);
                manager.set_saved_load_time("version", static_cast<std::uint64_t>(v));
                // Here the text is the key, not the value: load times are numbers, so the check is
                // whether the key made from the stored version is there with time 1.
                manager.set_saved_load_time(text_of(v), 1);
                const bool saved = manager.save_state();
                manager.stop();
                return saved;
            },
            [path] {
                resources::GroupResourceManager manager;
                manager.start(path, "", 0, false);
                const int v = static_cast<int>(manager.saved_load_time("version"));
                const bool whole = manager.saved_load_time(text_of(v)) == 1;
                manager.stop();
                return fs::exists(path) && whole ? v : -1;
            }};
}

// The state "version:text" lies in one value, so one save writes it.
SaveKind registry_kind(const fs::path& dir) {
    const std::string path = (dir / "registry.txt").string();
    // RegCreateKeyExA opens the key when it exists and creates it when not, so save and read can
    // share this. Each caller closes the key it gets.
    auto open_key = [] {
        HKEY key = nullptr;
        RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Orvexworks\\CommonParam\\AppPos", 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr);
        return key;
    };
    return {"registry file",
            [path, open_key](int v) {
                // The registry file is a setting of the whole process, so save and read each
                // choose their own path before touching a key.
                win::set_registry_file(path);
                HKEY key = open_key();
                const std::string state = std::to_string(v) + ":" + text_of(v);
                // The size counts the closing zero, as REG_SZ data should. A state for version 30
                // is "30:" plus the 304 characters of its text.
                const bool ok = RegSetValueExA(key, "state", 0, REG_SZ, reinterpret_cast<const BYTE*>(state.c_str()),
                                               static_cast<DWORD>(state.size() + 1)) == ERROR_SUCCESS;
                RegCloseKey(key);
                return ok;
            },
            [path, open_key] {
                win::set_registry_file(path);
                // Drops what the process holds in memory; without it read would see the value just
                // set even when the file was never replaced.
                win::reload_registry();
                HKEY key = open_key();
                // The longest text is 306 letters plus the digits, so a state of the versions used
                // here fits with room to spare, and the zero fill keeps it terminated.
                char state[512] = {};
                DWORD type = 0, size = sizeof state;
                const bool ok = RegQueryValueExA(key, "state", nullptr, &type, reinterpret_cast<BYTE*>(state), &size) ==
                                ERROR_SUCCESS;
                RegCloseKey(key);
                // A failed query gives an empty text, which has no colon and so ends as -1.
                const std::string text = ok ? state : "";
                const std::size_t colon = text.find(':');
                if (colon == std::string::npos) return -1;
                const int v = std::stoi(text.substr(0, colon));
                return text.substr(colon + 1) == text_of(v) ? v : -1;
            }};
}

// Property saves report a failure in a message box.
int boxes_shown = 0;

SaveKind property_kind(const fs::path& dir) {
    const std::string path = (dir / "level.xml").string();
    return {"property file",
            [path](int v) {
                popcap::PopCapPropertyManager manager;
                properties::Properties* set = manager.create_properties("root/params");
                set->add_property(std::make_shared<properties::Property>("version", std::to_string(v)));
                set->add_property(std::make_shared<properties::Property>("check", text_of(v)));
                // The result is taken from the box counter: an unchanged count means success. This
                // needs the counting box function that SafeWrites::SetUp installs.
                const int boxes = boxes_shown;
                manager.save_file(path);
                return boxes_shown == boxes;
            },
            [path] {
                popcap::PopCapPropertyManager manager;
                // A missing or unreadable file that makes load_file throw is an expected outcome
                // here, so it becomes -1 instead of ending the test.
                try {
                    manager.load_file(path);
                } catch (const std::exception&) {
                    return -1;
                }
                properties::Properties* set = manager.find_properties("root/params");
                properties::Property* version = set ? set->property("version") : nullptr;
                properties::Property* check = set ? set->property("check") : nullptr;
                if (!version || !check) return -1;
                const int v = std::stoi(version->value());
                return check->value() == text_of(v) ? v : -1;
            }};
}

SaveKind publisher_kind(const fs::path& dir) {
    // Nothing here creates the "publisher" folder, yet the first save is expected to succeed, so
    // saving has to create it.
    const std::string path = (dir / "publisher/app.xml").string();
    return {"publisher file",
            [path](int v) {
                popcap::xml::Document document;
                popcap::xml::NodePtr app = document.add_node("app");
                popcap::xml::set_node_attribute(app, "publisher", std::to_string(v));
                popcap::xml::set_node_attribute(app, "check", text_of(v));
                return document.save(path);
            },
            [path] {
                popcap::xml::Document document;
                std::string v, check;
                // The order matters: the node is looked up only after the load has succeeded, and
                // v and check are used only when both attributes were found.
                if (!document.load(path) || !popcap::xml::get_attribute(document.find_node("app"), "publisher", v) ||
                    !popcap::xml::get_attribute(document.find_node("app"), "check", check))
                    return -1;
                return check == text_of(std::stoi(v)) ? std::stoi(v) : -1;
            }};
}

SaveKind demo_kind(const fs::path& dir) {
    const std::string path = (dir / "demo.dmo").string();
    return {"demo recording",
            [path](int v) {
                Sexy::SexyAppBase app;
                app.mRecordingDemoBuffer = true;
                app.mDemoFileName = path;
                // Number and text go out in one write_demo_file call, so a recording that mixes
                // two versions fails the comparison in read.
                app.mRecordedValues = {{"version", std::to_string(v)}, {"check", text_of(v)}};
                return app.write_demo_file();
            },
            [path] {
                Sexy::SexyAppBase app;
                app.mDemoFileName = path;
                std::string error;
                if (!app.read_demo_file(error)) return -1;
                const int v = std::stoi(app.mRecordedValues["version"]);
                return app.mRecordedValues["check"] == text_of(v) ? v : -1;
            }};
}

// Every run saves for a player of its own, so no backup of another run is
// found.
SaveKind game_save_kind(const fs::path& dir) {
    // The folder's name, such as "faults8", sets this run's player apart. Save and read share the
    // user, so read looks for exactly what save wrote.
    auto user = boost::make_shared<User>(L"Ann", dir.filename().string());
    return {"game save",
            [user](int v) {
                auto game = boost::make_shared<VersionGame>();
                game->version = v;
                game->text = text_of(v);
                return brisvale::save_game(game, user);
            },
            [user] {
                // The cast gives null both when nothing could be loaded and when the game is of
                // another type; either way read says -1.
                auto game = boost::dynamic_pointer_cast<VersionGame>(brisvale::load_game(user));
                return game && game->text == text_of(game->version) ? game->version : -1;
            }};
}

// One table kept while the test runs (it writes itself when it goes, after
// the faults): the newest version is the fastest row.
SaveKind high_scores_kind(const fs::path&) {
    // The scores file has one fixed place outside the run's folder, so rows of an earlier run are
    // removed before the table loads.
    fs::remove(popcap_game::high_scores_file());
    auto table = std::make_shared<brisvale::HighScores>();
    table->load();
    auto name_of = [](int v) {
        const std::string text = std::to_string(v) + ":" + text_of(v);
        // The text is plain ASCII, so widening it character by character, and narrowing it again
        // in read, loses nothing.
        return std::wstring(text.begin(), text.end());
    };
    return {"high scores",
            [table, name_of](int v) {
                bool written = false;
                // Version 3 gets the time 9997, version 4 gets 9996, so the newest row sorts to
                // the top, where read looks. Whole numbers of this size are exact in a float, so
                // read may compare with ==.
                table->insert({name_of(v), 10000.0f - static_cast<float>(v)}, &written);
                return written;
            },
            [name_of] {
                brisvale::HighScores read;
                read.load();
                if (read.size() == 0) return -1;
                const std::wstring& name = read.at(0).name;
                // stoi stops at the colon: "12:mmm..." gives 12.
                const int v = std::stoi(std::string(name.begin(), name.end()));
                return name == name_of(v) && read.at(0).time == 10000.0f - static_cast<float>(v) ? v : -1;
            }};
}

SaveKind psd_kind(const fs::path& dir) {
    const std::string path = (dir / "layers.psd").string();
    const std::string check = (dir / "check.psd").string();
    // The version is a group's name; read compares the whole file with a fresh one of that version.
    auto write = [](int v, const std::string& file) {
        popcap::PSDLayerRecord divider, folder;
        divider.divider = true;
        folder.folder = true;
        // The semicolon ends the digits, so the number read back cannot run on into the bytes that
        // follow the name.
        divider.name = folder.name = "version=" + std::to_string(v) + ";";
        return popcap::write_psd(2, 2, {divider, folder}, file);
    };
    auto bytes = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    return {"layered picture",
            [write, path](int v) { return write(v, path); },
            [write, bytes, path, check] {
                const std::string found = bytes(path);
                const std::size_t at = found.find("version=");
                if (at == std::string::npos) return -1;
                // 8 is the length of "version=". Both layers carry the same name, so the first
                // match is enough.
                const int v = std::atoi(found.c_str() + at + 8);
                // The comparison file is written by the same function, so read must run with no
                // fault set. Comparing all bytes also finds damage far from the name.
                return write(v, check) && bytes(check) == found ? v : -1;
            }};
}

struct Writer {
    // Becomes part of the test's name, where gtest allows no spaces; SaveKind::name is the
    // readable one for messages.
    const char* name;
    // A function rather than a finished SaveKind: parameters are made before any test runs, while
    // a kind needs its test's folder.
    SaveKind (*make)(const fs::path& dir);
};

// gtest finds this by its name and prints the writer's name instead of the raw bytes of the
// struct.
void PrintTo(const Writer& writer, std::ostream* os) { *os << writer.name; }

class SafeWrites : public ::testing::TestWithParam<Writer> {
protected:
    void SetUp() override {
        global_log_settings().suspension = 1;
        // The replacement shows nothing and answers 1 at once, so a failing save cannot stop the
        // run at a dialog; it only counts.
        previous_box_ = set_message_box_function([](const std::string&, const std::string&, int) {
            ++boxes_shown;
            return 1;
        });
    }
    void TearDown() override {
        set_message_box_function(previous_box_);
        global_log_settings().suspension = 0;
    }
    MessageBoxFunction previous_box_;
};

TEST_P(SafeWrites, EveryFailingCallIsReportedAndKeepsThePreviousFile) {
    static int serial = 0;
    const fs::path dir = test::fresh_folder(work_dir, "faults" + std::to_string(++serial));
    const SaveKind kind = GetParam().make(dir);
    // Declared after kind so that it is destroyed first: the high scores table writes itself when
    // kind goes, and that write must meet no faults.
    FileFaults faults;
    ASSERT_TRUE(kind.save(1)) << kind.name;
    ASSERT_EQ(kind.read(), 1) << kind.name;
    // The number rises with every save, failed ones included, so no two saves write the same
    // content and read can tell exactly which one it found.
    int version = 1, failures = 0;
    for (FileCall call : {FileCall::open, FileCall::write, FileCall::fsync, FileCall::close, FileCall::rename}) {
        faults.reset();
        // A clean save, made only to count how often this writer makes the call; the loop below
        // then fails each of them in turn.
        ASSERT_TRUE(kind.save(++version)) << kind.name;
        const int calls = faults.count(call);
        // Demands that the call occurs at all: a writer that never syncs its file, for one, stops
        // here.
        ASSERT_GT(calls, 0) << kind.name << " " << file_call_name(call);
        for (int n = 1; n <= calls; ++n) {
            faults.reset();
            // Puts a known good file in place before each fault. In the first round version 2 is
            // the counting save, 3 is saved here, 4 fails, and read should find 3.
            ASSERT_TRUE(kind.save(++version)) << kind.name;
            const int old_version = version;
            faults.fail_at(call, n);
            EXPECT_FALSE(kind.save(++version)) << kind.name << ": " << file_call_name(call) << " " << n;
            // Shows that the fault was really reached, so the failure reported above comes from it
            // and not from something else.
            ASSERT_TRUE(faults.failed());
            // Only the folder's sync comes after the rename: the new file is then in place.
            const bool renamed = call != FileCall::rename && faults.count(FileCall::rename) > 0;
            // Ends the fault before reading, or read's own file calls could be hit. The rename
            // count is taken first because this clears it.
            faults.reset();
            EXPECT_EQ(kind.read(), renamed ? version : old_version)
                << kind.name << ": " << file_call_name(call) << " " << n;
            ++failures;
        }
    }
    // Five kinds of call with at least one failure each.
    EXPECT_GE(failures, 5);
}

INSTANTIATE_TEST_SUITE_P(Writers, SafeWrites,
                         ::testing::Values(Writer{"Profile", &profile_kind}, Writer{"UserOptions", &options_kind},
                                           Writer{"GrmDat", &grm_kind}, Writer{"RegistryFile", &registry_kind},
                                           Writer{"PropertyFile", &property_kind},
                                           Writer{"PublisherFile", &publisher_kind},
                                           Writer{"DemoRecording", &demo_kind},
                                           Writer{"GameSave", &game_save_kind},
                                           Writer{"HighScores", &high_scores_kind},
                                           Writer{"LayeredPicture", &psd_kind}),
                         [](const ::testing::TestParamInfo<Writer>& info) { return std::string(info.param.name); });

// A child saves a profile and the user options in a loop and is killed at
// a random moment after its first save: each time both files read back
// whole, never older than before the kill.
TEST(KilledWriter, LeavesTheOldOrTheNewFileWhole) {
    // This test does not use the SafeWrites fixture, so it suspends the log and resumes it by
    // itself.
    global_log_settings().suspension = 1;
    const fs::path dir = test::fresh_folder(work_dir, "kill");
    // The fixed seed repeats the same waits of 0 to 20 ms in every run; where the kill lands in
    // the writer still depends on scheduling.
    std::mt19937 random(20261227);
    std::uniform_int_distribution<int> wait_us(0, 20000);
    int profile = 0, options = 0;
    // Version 0 of both files exists before the first child starts, so -1 is never a right answer
    // later.
    ASSERT_TRUE(profile_kind(dir).save(0));
    ASSERT_TRUE(options_kind(dir).save(0));
    for (int kill = 0; kill < 50; ++kill) {
        // Starts above both files, which may differ by one when the kill fell between the two
        // saves: with profile 8 and options 7 the next child starts at 9.
        const int start = std::max(profile, options) + 1;
        // The child sends one byte through this pipe once its first pair is saved; the parent does
        // not start the wait before the kill until then.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            const SaveKind p = profile_kind(dir), o = options_kind(dir);
            // Has no end of its own: the child leaves by the kill or through _exit. _exit skips
            // destructors and exit handlers, so the copied test program does not carry on in the
            // child.
            for (int v = start;; ++v) {
                if (!p.save(v) || !o.save(v)) ::_exit(3);
                // The first pair is whole on disk: the kill may come from now on.
                if (v == start && ::write(ready[1], "x", 1) != 1) ::_exit(4);
            }
        }
        ::close(ready[1]);
        char byte = 0;
        // Blocks until the byte comes. If the child ends first, read returns 0, but only because
        // the parent has closed its own writing end above.
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the writer stopped before its first save";
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(wait_us(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that left through _exit(3) or _exit(4) was not ended by a signal and fails here,
        // so a save that reports failure is noticed too.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself at kill " << kill;
        // Built anew after the child is gone, so both answers come from the files it left.
        const int found_profile = profile_kind(dir).read(), found_options = options_kind(dir).read();
        // Also catches a damaged or missing file: read then gives -1, and the last version is at
        // least 0.
        ASSERT_GE(found_profile, profile) << "kill " << kill;
        ASSERT_GE(found_options, options) << "kill " << kill;
        profile = found_profile;
        options = found_options;
    }
    // Each child saves at least start, which is above the last profile version, before it is
    // killed. So 50 rounds from 0 raise it to 50 or more.
    EXPECT_GE(profile, 50);
    global_log_settings().suspension = 0;
}

} // namespace
} // namespace orvex::reliability
