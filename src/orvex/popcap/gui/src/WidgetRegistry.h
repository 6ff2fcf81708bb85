// A process-wide registry from framework widget ids to the toolkit's
// widgets: ids count from 1 and are never reused; one listener object serves
// every widget of the kind.
#pragma once

#include <map>

namespace orvex::popcap::impl {

template <class Widget, class ListenerT>
class WidgetRegistry {
public:
    // Created on first use, destroyed at exit.
    static WidgetRegistry& instance() {
        static WidgetRegistry registry;
        return registry;
    }
    int add(Widget* widget) {
        widgets_[++counter_] = widget;
        return counter_;
    }
    void remove(int id) { widgets_.erase(id); }
    Widget* find(int id) const {
        auto found = widgets_.find(id);
        return found == widgets_.end() ? nullptr : found->second;
    }
    ListenerT* listener() { return &listener_; }
    // The id the next widget gets.
    int next_id() const { return counter_ + 1; }

private:
    std::map<int, Widget*> widgets_;
    int counter_ = 0;
    ListenerT listener_;
};

} // namespace orvex::popcap::impl
