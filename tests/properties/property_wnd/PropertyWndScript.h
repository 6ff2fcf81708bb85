// What the property window test library records and answers; a test hands
// one to it through the developer-library hook.
#pragma once

#include <string>
#include <vector>

namespace devlib_test {

struct PropertyWndScript {
    std::vector<std::string> log;
    // Read when the library loads: its entry then answers no window.
    bool answer_null = false;
};

} // namespace devlib_test
