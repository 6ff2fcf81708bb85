/*
 * Checks how ResourceManager picks a loader by type name, which paths it hands to that loader, and
 * when it throws ResourceError. FakeLoader records each path it is asked for, so the tests compare
 * the sequence of attempts as well as the result. The localizing cases are rows of a table run
 * through one parameterized test, with PrefixLocalizer supplying a predictable changed path.
 */
#include "ResourceTestSupport.h"

using restest::FakeLoader;

namespace {

class PrefixLocalizer : public resources::PathLocalizer {
public:
    explicit PrefixLocalizer(std::string prefix) : prefix_(std::move(prefix)) {}
    std::string localize(const std::string& path) override { return prefix_ + path; }

private:
    std::string prefix_;
};

TEST(ResourceManager, UnknownTypeThrowsAndCreatesNothing) {
    resources::ResourceManager manager;
    auto loader = std::make_shared<FakeLoader>();
    manager.add_loader("sexy::image", loader);
    // A try block is used instead of EXPECT_THROW because the message is compared too. FAIL
    // returns from the test, so the loader check below runs only after the expected exception.
    try {
        manager.do_load("sexy::font", "a.txt", "");
        FAIL() << "no exception";
    } catch (const resources::ResourceError& e) {
        EXPECT_STREQ("no loader for typesexy::font", e.what());
    }
    EXPECT_TRUE(loader->call_list().empty());
}

struct LocalizeCase {
    // Becomes the suffix of the generated test name, so it must be unique among the rows and hold
    // only characters GoogleTest accepts there.
    const char* name;
    std::string prefix;              // localizer prefix ("" = unchanged)
    std::set<std::string> files;     // files the loader finds
    std::vector<std::string> calls;  // expected loads
    std::string loaded_from;         // the result's path
    bool empty;
};

// GoogleTest finds this through the argument's namespace and prints the case name rather than the
// raw bytes of the struct.
void PrintTo(const LocalizeCase& c, std::ostream* os) { *os << c.name; }

class LocalizeRetry : public ::testing::TestWithParam<LocalizeCase> {};

TEST_P(LocalizeRetry, LoadsLocalizedFirstAndRetriesTheRequestedPath) {
    const LocalizeCase& c = GetParam();
    resources::ResourceManager manager;
    auto loader = std::make_shared<FakeLoader>();
    // With the default of true the first attempt would succeed in every row, and the retry would
    // never run.
    loader->all_exist = false;
    loader->files = c.files;
    manager.add_loader("t", loader);
    manager.set_localizer(std::make_unique<PrefixLocalizer>(c.prefix));
    auto result = manager.do_load("t", "data/a.png", "");
    ASSERT_TRUE(result);
    EXPECT_EQ(c.calls, loader->call_list());
    EXPECT_EQ(c.loaded_from, result->path());
    EXPECT_EQ(c.empty, result->is_empty());
}

// In "Neither" both attempts give empty resources and the second is returned, so the path is the
// requested one. With the empty prefix the localized path equals the requested one, and a retry
// would only repeat the same load.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalizeRetry,
    ::testing::Values(
        LocalizeCase{"OnlyUnlocalized", "de/", {"data/a.png"}, {"de/data/a.png", "data/a.png"}, "data/a.png", false},
        LocalizeCase{"Both", "de/", {"data/a.png", "de/data/a.png"}, {"de/data/a.png"}, "de/data/a.png", false},
        LocalizeCase{"Neither", "de/", {}, {"de/data/a.png", "data/a.png"}, "data/a.png", true},
        LocalizeCase{"UnchangedPathLoadsOnce", "", {}, {"data/a.png"}, "data/a.png", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResourceManager, SecondLoaderReplacesFirst) {
    resources::ResourceManager manager;
    auto first = std::make_shared<FakeLoader>();
    auto second = std::make_shared<FakeLoader>();
    manager.add_loader("t", first);
    manager.add_loader("t", second);
    manager.do_load("t", "x", "");
    EXPECT_TRUE(first->call_list().empty());
    EXPECT_EQ(1u, second->call_list().size());
}

// A null pointer is different from an empty resource: the latter is a valid result in the cases
// above, the former throws.
TEST(ResourceManager, LoaderThatReturnsNothingIsAnError) {
    struct NullLoader : resources::ResourceLoader {
        resources::ResourcePtr load(const std::string&, const std::string&) override { return {}; }
    };
    resources::ResourceManager manager;
    manager.add_loader("t", std::make_shared<NullLoader>());
    EXPECT_THROW(manager.do_load("t", "x", ""), resources::ResourceError);
}

} // namespace
