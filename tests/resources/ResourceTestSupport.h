// Fake resources and loaders, an injected clock and scratch folders for the
// resource manager tests.
#pragma once

#include "resources/GroupResourceManager.h"

#include "../orvex/popcap/DataTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace resources = orvex::resources;

namespace restest {

// A clock the test moves by hand.
struct ManualClock {
    std::shared_ptr<std::atomic<std::uint64_t>> now = std::make_shared<std::atomic<std::uint64_t>>(1000);
    resources::MsClock fn() const {
        auto n = now;
        return [n] { return n->load(); };
    }
    void advance(std::uint64_t ms) { *now += ms; }
};

class FakeResource : public orvex::resources::Resource {
public:
    FakeResource(const std::string& path, const std::string& data, std::uint32_t size, bool empty)
        : Resource(path, data), size_(size), empty_(empty) {}
    std::uint32_t size() const override { return size_; }
    bool is_empty() const override { return empty_; }
    bool is_in_use() const override { return in_use; }
    std::atomic<bool> in_use{false};

private:
    std::uint32_t size_;
    bool empty_;
};

// Loads every path it knows of; the others give empty resources. Sizes come
// from a table (1 byte by default); a hook runs inside each load.
class FakeLoader : public orvex::resources::ResourceLoader {
public:
    orvex::resources::ResourcePtr load(const std::string& path, const std::string& data) override {
        std::function<void(const std::string&)> hook;
        std::uint32_t size = 1;
        bool exists;
        {
            std::lock_guard lock(mutex);
            calls.push_back(path);
            hook = on_load;
            auto found = sizes.find(path);
            if (found != sizes.end()) size = found->second;
            exists = all_exist || files.count(path) != 0;
        }
        if (hook) hook(path);
        return std::make_shared<FakeResource>(path, data, size, !exists);
    }
    std::vector<std::string> call_list() {
        std::lock_guard lock(mutex);
        return calls;
    }

    std::mutex mutex;
    std::vector<std::string> calls;
    std::set<std::string> files;
    std::map<std::string, std::uint32_t> sizes;
    bool all_exist = true;
    std::function<void(const std::string&)> on_load;
};

using datatest::read_file;
using datatest::Scratch;
using datatest::write_file;

// A one-shot gate a loader waits at until the test opens it.
class Gate {
public:
    void open() {
        std::lock_guard lock(m_);
        open_ = true;
        cv_.notify_all();
    }
    void wait() {
        std::unique_lock lock(m_);
        cv_.wait(lock, [this] { return open_; });
    }
    void arrive() {
        std::lock_guard lock(m_);
        arrived_ = true;
        cv_.notify_all();
    }
    void wait_arrived() {
        std::unique_lock lock(m_);
        cv_.wait(lock, [this] { return arrived_; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
    bool arrived_ = false;
};

} // namespace restest

