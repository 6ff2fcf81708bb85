#include "orvex/popcap/ScreenSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using orvex::popcap::screens::Screen;
using orvex::popcap::screens::ScreenSystem;

// Records what happens to it in a shared journal.
class JournalScreen : public Screen {
public:
    JournalScreen(std::string name, std::vector<std::string>& journal) : name_(std::move(name)), journal_(journal) {}
    void on_pushed() override { journal_.push_back("push " + name_); }
    void on_popped() override { journal_.push_back("pop " + name_); }
    void calculate() override {
        journal_.push_back("calc " + name_);
        if (on_calculate) on_calculate();
    }
    std::function<void()> on_calculate;

private:
    std::string name_;
    std::vector<std::string>& journal_;
};

TEST(ScreenSystem, PushesAndPopsWaitForTheNextCalculate) {
    std::vector<std::string> journal;
    ScreenSystem system;
    auto a = std::make_shared<JournalScreen>("a", journal);
    auto b = std::make_shared<JournalScreen>("b", journal);
    system.push(a);
    system.push(b);
    EXPECT_TRUE(system.empty());
    EXPECT_EQ(a->system(), &system);
    system.calculate();
    EXPECT_EQ(journal, (std::vector<std::string>{"push a", "push b", "calc a", "calc b"}));
    EXPECT_TRUE(b->is_top());
    EXPECT_FALSE(a->is_top());
    journal.clear();
    system.pop(a.get()); // not the top: nothing happens
    system.pop();
    system.calculate();
    EXPECT_EQ(journal, (std::vector<std::string>{"pop b", "calc a"}));
    EXPECT_TRUE(a->is_top());
}

TEST(ScreenSystem, CommandsQueuedWhileCalculatingRunInTheNextFrame) {
    std::vector<std::string> journal;
    ScreenSystem system;
    auto a = std::make_shared<JournalScreen>("a", journal);
    auto b = std::make_shared<JournalScreen>("b", journal);
    a->on_calculate = [&] {
        if (system.stack().size() == 1) system.push(b);
    };
    system.push(a);
    system.calculate();
    EXPECT_EQ(system.stack().size(), 1u);
    EXPECT_TRUE(system.has_queued_commands());
    system.calculate();
    EXPECT_EQ(system.top(), b.get());
}

TEST(ScreenSystem, ClearDropsQueuedCommandsAndPopsTheStackFromTheTop) {
    std::vector<std::string> journal;
    ScreenSystem system;
    system.push(std::make_shared<JournalScreen>("a", journal));
    system.push(std::make_shared<JournalScreen>("b", journal));
    system.calculate();
    system.push(std::make_shared<JournalScreen>("c", journal));
    journal.clear();
    system.clear();
    EXPECT_EQ(journal, (std::vector<std::string>{"pop b", "pop a"}));
    EXPECT_TRUE(system.empty());
    EXPECT_FALSE(system.has_queued_commands());
    system.calculate();
    EXPECT_TRUE(system.empty());
}

} // namespace
