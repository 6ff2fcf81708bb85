// System libraries opened by name when first needed.

#include <m/system_library.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A library that does not open and a function that is not in it look alike to the caller: f stays
// null and ok() is false.
TEST(SystemLibrary, GivesTheFunctionsOfALibraryAndSaysWhatIsMissing) {
    struct Case {
        const char* library;
        const char* function;
        bool found;
    };
    const Case cases[] = {
        {"libm.so.6", "cos", true},
        {"libm.so.6", "no_such_function_here", false},
        {"libno-such-library.so.9", "cos", false},
    };
    for (const Case& c : cases) {
        orvex::SystemLibrary library(c.library, "a test");
        double (*f)(double) = nullptr;
        library.get(f, c.function);
        EXPECT_EQ(library.ok(), c.found) << c.library << " " << c.function;
        EXPECT_EQ(f != nullptr, c.found) << c.library << " " << c.function;
        // Calling through the pointer shows that it is the real function, since cos(0) is exactly
        // 1.
        if (f) EXPECT_EQ(f(0.0), 1.0);
    }
    // One missing function leaves the library not ok, though others are there.
    orvex::SystemLibrary m("libm.so.6", "a test");
    double (*cosine)(double) = nullptr;
    double (*missing)(double) = nullptr;
    // The missing function is asked for first, so the later success must not set ok() back to
    // true.
    m.get(missing, "no_such_function_here");
    m.get(cosine, "cos");
    EXPECT_NE(cosine, nullptr);
    EXPECT_FALSE(m.ok());
}

} // namespace
