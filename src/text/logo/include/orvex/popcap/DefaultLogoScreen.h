// The start-up logos: the splash pictures "fsdata/splash2" and
// "fsdata/splash1", then the logo folders "publisher/logo" and "data/logo"
// (their files are pictures, their sub-folders hold a3d logos). One logo is
// loaded at a time, just before it shows; skipping waits until every group
// the screen waits for has loaded.
#pragma once

#include "orvex/popcap/LogoFaderScreen.h"

#include <memory>
#include <set>
#include <string>

namespace orvex::popcap {

class DefaultLogoScreen : public LogoFaderScreen {
public:
    // The screen's own group "default_logo_screen" is requested at level 3.
    DefaultLogoScreen();
    ~DefaultLogoScreen() override;

    void on_start() override;
    void calculate() override;
    // Loads the next pending logo that loads.
    void on_empty() override;

    // A group the logos wait for before they can be skipped.
    void add_group(const std::string& name);
    const std::set<std::string>& groups() const;
    // The logos not loaded yet: (0 picture / 1 a3d, path).
    std::size_t pending_count() const;

    static const char* group_name() { return "default_logo_screen"; }

protected:
    // Pictures from a folder's files, a3d logos from its sub-folders.
    void collect_logo_files(const std::string& folder, bool a3d_only);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace orvex::popcap
