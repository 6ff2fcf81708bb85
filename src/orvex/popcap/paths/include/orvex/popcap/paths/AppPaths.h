// Where the program's files are: the executable's folder, the per-user
// product folder, the language's resource folder and the path localizer.
#pragma once

#include "resources/ResourceManager.h"

#include <string>

namespace orvex::popcap {

// Stores the postfix (company/product/publisher) and computes the paths.
void set_path_postfix(const std::string& postfix);
// Computes the paths once; later calls change nothing.
void update_paths();
// The product folder followed by the name, or the executable's folder
// followed by the name when there is no product folder.
std::string product_path(const std::string& name);
// The executable's folder with its trailing separator.
std::string process_path();
// "data/" + language + the lower-cased path after its "data" folder.
std::string resource_local_path(const std::string& path);

// Loads a resource from the language's data folder in place of "data".
class PathLocalizer : public resources::PathLocalizer {
public:
    explicit PathLocalizer(const std::string& language);
    std::string localize(const std::string& path) override;
    const std::string& localized_folder() const { return folder_; }

private:
    std::string language_;
    std::string folder_;
};

namespace detail {
// Forgets the computed paths and the postfix; for tests.
void reset_paths();
} // namespace detail

} // namespace orvex::popcap
