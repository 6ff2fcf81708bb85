/*
 * Keeps an action list in step with a property node: each text the "actions" property delivers is
 * parsed by enum_actions into the list.
 */
#include "orvex/brisvale/BoundActions.h"

#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/properties/ValueUpdater.h>

namespace orvex::brisvale {

BoundActions::~BoundActions() = default;

void BoundActions::bind(const std::string& node, const std::string& manager_id, const std::string& reader_manager_id) {
    holder = std::make_shared<popcap::PopCapPropertyHolder>(node, manager_id);
    const std::string prefix = holder->properties_name().empty() ? node : holder->properties_name();
    // The updater keeps a bare pointer into this object, which must therefore stay in place while
    // the holder lives.
    ActionVector* list = &actions;
    holder->property("actions", "",
                     properties::make_property_value_updater<std::string>(
                         [list, prefix, reader_manager_id](const std::string& text) {
                             enum_actions(text, prefix, reader_manager_id, *list);
                         }));
}

void BoundActions::release() { holder.reset(); }

} // namespace orvex::brisvale
