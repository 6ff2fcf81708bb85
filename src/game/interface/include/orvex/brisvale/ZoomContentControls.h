// Contents of zoomed close-ups: a picture with a text, and the keypad of
// the quest code.
#pragma once

#include "orvex/brisvale/ImageWithTextControl.h"

#include <orvex/popcap/BasicStatic.h>
#include <orvex/popcap/Control.h>

#include <boost/weak_ptr.hpp>

#include <functional>
#include <string>

namespace orvex::brisvale {

class SceneResourcesObject;

// Takes typed digits; once as many as the code has were typed, calls the
// success callback when they are the code and starts again otherwise. Its
// picture is the path's "image" in the scene's resources.
class EnterQuestPasswordControl : public popcap::StaticImage {
public:
    EnterQuestPasswordControl(const std::string& path, std::string code, boost::weak_ptr<SceneResourcesObject> resources,
                              const std::string& manager_id);
    ~EnterQuestPasswordControl() override;

    popcap::EventFilterResult filter_event(const popcap::events::Event& event) override;
    popcap::EventProcessResult process_event(const popcap::events::Event& event) override;

    // One typed character; anything but a digit is ignored.
    void type(char character);
    void set_on_success(std::function<void()> callback) { on_success_ = std::move(callback); }
    const std::string& path() const { return path_; }
    const std::string& code() const { return code_; }
    const std::string& typed() const { return typed_; }

private:
    std::string path_;
    std::string code_;
    std::string typed_;
    std::function<void()> on_success_;
};

} // namespace orvex::brisvale
