/*
 * Hosts a game session on a screen: attaching a game stacks an input control and four layers under
 * the root control and subscribes to the session's action dispatcher. From then on, actions raised
 * by the game decide which renderables, controls and input handlers are put in or taken out. Frame
 * time flows from calculate to the layers unless the system is paused, while cursor and key events
 * reach the game's handlers through the input control. Controls attached to a layer carry a
 * priority, and their order among the layer's children is rebuilt on each attachment.
 */
#include "orvex/popcap_game/gui/BaseGameScreen.h"

#include "orvex/popcap/App.h"
#include "orvex/popcap_game/gui/GameScreenSystem.h"
#include "orvex/popcap_game/logic/Events.h"

#include <sexy/Graphics.h>
#include <sexy/SexyAppBase.h>
#include <sexy/Widget.h>

#include <algorithm>

namespace orvex::popcap_game::gui {

namespace {

// Falls back from the system's application to the global one, then to 1024 by 768, so attach_game
// has a size to lay out with even when no application exists.
math::Dimensions2<int> application_size(GameScreenSystem* system) {
    Sexy::SexyAppBase* app = system && system->app() ? system->app() : Sexy::gSexyAppBase;
    return app ? math::Dimensions2<int>(app->mWidth, app->mHeight) : math::Dimensions2<int>(1024, 768);
}

} // namespace

// ---------------------------------------------------------------- render layer control

RenderLayerControl::RenderLayerControl() = default;
RenderLayerControl::~RenderLayerControl() = default;

void RenderLayerControl::add_renderable(const BaseRenderablePtr& renderable, std::int32_t sub_layer) {
    layers_.add(renderable, sub_layer);
}

// A priority at this level is a depth inside layers_; the value is passed on unchanged.
void RenderLayerControl::set_min_priority(std::int32_t sub_layer, std::int32_t value) {
    layers_.set_min_depth(sub_layer, value);
}

// Spends the time gathered in pending_seconds_ and zeroes it first, so a second draw with no new
// time advances the layers by 0 seconds. With a null g the layers still advance and just aren't
// drawn.
void RenderLayerControl::on_draw(Sexy::Graphics* g) {
    const float seconds = pending_seconds_;
    pending_seconds_ = 0;
    layers_.update(seconds);
    if (g) layers_.draw(*g);
}

// ---------------------------------------------------------------- input control

BaseGameScreen::InputHandler::InputHandler(BaseGameScreen* screen) : screen_(screen) {}
BaseGameScreen::InputHandler::~InputHandler() = default;

popcap::EventFilterResult BaseGameScreen::InputHandler::filter_event(const popcap::events::Event& event) {
    return dynamic_cast<const popcap::events::CursorEvent*>(&event) ||
           dynamic_cast<const popcap::events::KeyboardEvent*>(&event);
}

// The new handler is told the last known cursor point at once, marked as handled, so it needn't
// wait for the next move. A handler attached twice is held twice, and each detach drops one entry.
void BaseGameScreen::InputHandler::attach(logic::BaseInputHandler* handler) {
    if (!handler) return;
    handlers_.push_back(handler);
    handler->set_position(last_point(), true);
}

void BaseGameScreen::InputHandler::detach(logic::BaseInputHandler* handler) {
    const auto found = std::find(handlers_.begin(), handlers_.end(), handler);
    // The null test matters during a walk: a search for nullptr would match a slot that was
    // already cleared.
    if (!handler || found == handlers_.end()) return;
    // Erasing during a walk would shift the later entries down and make the index loop in
    // send_position miss one, so the slot is emptied and Walk removes it afterwards.
    if (walking_)
        *found = nullptr;
    else
        handlers_.erase(found);
}

std::vector<logic::BaseInputHandler*> BaseGameScreen::InputHandler::handlers() const {
    std::vector<logic::BaseInputHandler*> live;
    for (logic::BaseInputHandler* handler : handlers_)
        if (handler) live.push_back(handler);
    return live;
}

namespace {

// Counts a walk over the handler vector; the last one to end drops the
// entries detached meanwhile.
struct Walk {
    Walk(int& depth, std::vector<logic::BaseInputHandler*>& handlers) : depth(depth), handlers(handlers) { ++depth; }
    ~Walk() {
        // Walks can nest when a handler causes another event. With two running, the inner end
        // brings depth from 2 to 1 and leaves the empty slots alone, because the outer loop still
        // indexes the vector; the outer end reaches 0 and compacts it, keeping the order of the
        // rest.
        if (--depth == 0) handlers.erase(std::remove(handlers.begin(), handlers.end(), nullptr), handlers.end());
    }
    int& depth;
    std::vector<logic::BaseInputHandler*>& handlers;
};

} // namespace

void BaseGameScreen::InputHandler::send_position(math::Point2<int> point, bool handled) {
    // Stored before the walk, so a handler attached from inside set_position is started with the
    // new point and not the old one.
    last_x_ = point.x;
    last_y_ = point.y;
    Walk walk(walking_, handlers_);
    // Indexing with the size read again each time survives an attach during the loop, which may
    // reallocate the vector; iterators would not.
    for (std::size_t i = 0; i < handlers_.size(); ++i)
        if (logic::BaseInputHandler* handler = handlers_[i]) handler->set_position(point, handled);
}

template <class F>
void BaseGameScreen::InputHandler::deliver(F call) {
    // Walks a copy, so a handler attached during the call doesn't receive the event that led to
    // its attachment. The copied pointer is compared by address before it is used.
    const std::vector<logic::BaseInputHandler*> copy = handlers();
    Walk walk(walking_, handlers_);
    for (logic::BaseInputHandler* handler : copy)
        // One detached meanwhile (and perhaps gone with its scene) is skipped.
        if (std::find(handlers_.begin(), handlers_.end(), handler) != handlers_.end()) call(handler);
}

// Returns false on every path, so the event is not claimed here and the handlers act as listeners.
// Without a session, or while its game isn't running, the event is dropped and the last point
// stays as it was.
popcap::EventProcessResult BaseGameScreen::InputHandler::process_event(const popcap::events::Event& event) {
    GameScreenSystem* system = screen_ ? screen_->screen_system() : nullptr;
    if (!system || !system->session()) return false;
    const logic::BaseGamePtr& game = system->session()->game();
    if (!game || !game->is_running()) return false;
    // Handlers are called even if a control has already taken the event; this flag lets them tell
    // the two cases apart.
    const bool handled = event.processing_control() != nullptr;
    const math::Point2<int> origin = absolute_position();
    if (auto* move = dynamic_cast<const popcap::PositionEvent*>(&event)) {
        const math::Point2<int> at = move->position();
        // Event positions are absolute and handlers get local ones: with the origin at (100, 50),
        // a cursor at (500, 300) is sent as (400, 250). Moves outside the screen's root control
        // are ignored.
        if (screen_->control()->inside(at)) send_position({at.x - origin.x, at.y - origin.y}, handled);
    } else if (auto* press = dynamic_cast<const popcap::SelectPressEvent*>(&event)) {
        const math::Point2<int> at = press->position();
        const math::Point2<int> point{at.x - origin.x, at.y - origin.y};
        // A press may come at a point no move has announced, so the position goes out first and
        // handlers see the press at the right place.
        if (point != last_point()) send_position(point, handled);
        deliver([handled](logic::BaseInputHandler* h) { h->on_select_press(handled); });
    } else if (dynamic_cast<const popcap::SelectReleaseEvent*>(&event)) {
        deliver([handled](logic::BaseInputHandler* h) { h->select_release(handled); });
    } else if (auto* key = dynamic_cast<const popcap::KeyPressEvent*>(&event)) {
        const int code = key->key_code();
        deliver([code](logic::BaseInputHandler* h) { h->key_press(code); });
    }
    return false;
}

// ---------------------------------------------------------------- screen

BaseGameScreen::BaseGameScreen(GameScreenSystem* system)
    : popcap::BasicScreen(std::string()), system_(system),
      input_control_(std::make_shared<InputHandler>(this)) {
    set_resource_group("game");
}

BaseGameScreen::~BaseGameScreen() {
    // The registered action handler captures this, so the registration is let go before the other
    // members are torn down.
    registrator_.reset();
    priorities_.clear();
}

void BaseGameScreen::on_activate() { popcap::BasicScreen::on_activate(); }

void BaseGameScreen::calculate() {
    popcap::BasicScreen::calculate();
    // The base class is still calculated during a pause; the layers just get no time.
    if (!system_ || system_->is_paused()) return;
    const float seconds = system_->frame_seconds();
    if (scene_layer_.is_enabled()) scene_layer_.update(seconds);
    if (interface_layer_.is_enabled()) interface_layer_.update(seconds);
    // Updated without an enabled test, unlike the two layers above, which freeze_control_layer can
    // stop.
    top_layer_.update(seconds);
}

// Can be called again: a null system keeps the current one, and the old registration is dropped
// before a new one is made, so an action isn't handled twice. Without a session the layers are
// placed but no action is listened for.
void BaseGameScreen::attach_game(GameScreenSystem* system) {
    if (system) system_ = system;
    popcap::Control* root = control();
    for (popcap::Control* child : std::initializer_list<popcap::Control*>{
             input_control_.get(), &scene_layer_, &interface_control_, &interface_layer_, &top_layer_})
        root->add_child(child);
    const math::Dimensions2<int> size = application_size(system_);
    // The input control is left out of the sizing; process_event tests positions against the
    // screen's root instead.
    for (popcap::Control* sized : std::initializer_list<popcap::Control*>{
             root, &scene_layer_, &interface_control_, &interface_layer_, &top_layer_})
        sized->resize(size);
    registrator_.reset();
    if (!system_ || !system_->session()) return;
    registrator_ = std::make_unique<logic::PacketActionRegistrator>(&system_->session()->action_dispatcher());
    const logic::ActionHandler handler = [this](const logic::BaseAction& action) { on_action(action); };
    namespace ev = logic::events;
    for (const logic::ActionId& id :
         {ev::add_renderable, ev::attach_control, ev::attach_input_handler, ev::detach_input_handler})
        registrator_->register_action(id, handler);
}

// Stops the actions first, then unhooks the layers. Their contents, the priorities and the
// attached input handlers are kept, and attach_game puts the same controls back.
void BaseGameScreen::detach_game() {
    registrator_.reset();
    for (popcap::Control* child : std::initializer_list<popcap::Control*>{
             input_control_.get(), &scene_layer_, &interface_control_, &interface_layer_, &top_layer_})
        child->remove_from_parent();
}

// The id alone decides the static_cast, so an action must carry the id that belongs to its type.
void BaseGameScreen::on_action(const logic::BaseAction& action) {
    namespace ev = logic::events;
    if (action.id == ev::add_renderable) {
        const auto& add = static_cast<const logic::AddRenderableAction&>(action);
        if (RenderLayerControl* layer = render_layer(add.layer_group))
            layer->add_renderable(add.renderable, add.layer_index);
    } else if (action.id == ev::attach_control) {
        const auto& attach = static_cast<const logic::AttachControlAction&>(action);
        attach_control(attach.control, attach.layer, attach.priority);
    } else if (action.id == ev::attach_input_handler) {
        input_control_->attach(static_cast<const logic::InputHandlerAction&>(action).handler);
    } else if (action.id == ev::detach_input_handler) {
        input_control_->detach(static_cast<const logic::InputHandlerAction&>(action).handler);
    }
}

// Numbered differently from render_layer: the interface layer is 2 here and 1 there, because this
// numbering also counts the plain interface control.
popcap::Control* BaseGameScreen::control_layer(std::int32_t index) {
    switch (index) {
    case 0: return &scene_layer_;
    case 1: return &interface_control_;
    case 2: return &interface_layer_;
    case 3: return &top_layer_;
    default: return nullptr;
    }
}

RenderLayerControl* BaseGameScreen::render_layer(std::int32_t index) {
    switch (index) {
    case 0: return &scene_layer_;
    case 1: return &interface_layer_;
    case 2: return &top_layer_;
    default: return nullptr;
    }
}

// Any index other than 0 or 1 means the interface layer, so the top layer can't be reached from
// here or from freeze_control_layer.
void BaseGameScreen::show_control_layer(std::int32_t index, bool visible) {
    popcap::Control* target = index == 0 ? static_cast<popcap::Control*>(&scene_layer_)
                              : index == 1 ? &interface_control_
                                           : &interface_layer_;
    target->set_visible(visible);
}

void BaseGameScreen::freeze_control_layer(std::int32_t index, bool frozen) {
    popcap::Control* target = index == 0 ? static_cast<popcap::Control*>(&scene_layer_)
                              : index == 1 ? &interface_control_
                                           : &interface_layer_;
    target->set_enabled(!frozen);
}

// The index follows render_layer's numbering, and an unknown one is ignored.
void BaseGameScreen::set_sub_layer_min_priority(std::int32_t index, std::int32_t sub_layer, std::int32_t value) {
    if (RenderLayerControl* layer = render_layer(index)) layer->set_min_priority(sub_layer, value);
}

void BaseGameScreen::attach_control(popcap::Control* control, std::int32_t layer, std::int32_t priority) {
    popcap::Control* parent = control_layer(layer);
    if (!parent || !control) return;
    parent->add_child(control);
    std::vector<Prioritised>& list = priorities_[parent];
    VitalityInformer* informer = control;
    // An earlier entry for the same control goes first, so attaching it again replaces its
    // priority and leaves one entry per control.
    std::erase_if(list, [informer](const Prioritised& p) { return p.control.informer() == informer; });
    list.push_back({control->token(), priority});
    reorder(parent);
}

// Rebuilds the list from the children the parent has now, which also drops entries for controls
// that have since left it. Children without an entry are not moved.
void BaseGameScreen::reorder(popcap::Control* parent) {
    std::vector<Prioritised>& list = priorities_[parent];
    std::vector<Prioritised> kept;
    std::vector<std::pair<popcap::Control*, std::int32_t>> collected;
    const Sexy::WidgetList children = parent->widget()->GetWidgets();
    for (Sexy::Widget* widget : children) {
        popcap::Control* child = popcap::control_of_widget(widget);
        if (!child) continue;
        VitalityInformer* informer = child;
        const auto found = std::find_if(list.begin(), list.end(),
                                        [informer](const Prioritised& p) { return p.control.informer() == informer; });
        if (found == list.end()) continue;
        collected.emplace_back(child, found->priority);
        kept.push_back(*found);
    }
    list = std::move(kept);
    // A stable sort keeps children of equal priority in their present order.
    std::stable_sort(collected.begin(), collected.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    // Relies on add_child moving a child it already has to the end. Children A, B and C with
    // priorities 5, 1 and 3 are added again as B, C, A, so the highest priority ends up last.
    for (const auto& [child, priority] : collected) parent->add_child(child);
}

// Leaves priority untouched when it returns false. Looking up with find avoids creating an empty
// list for an unknown parent.
bool BaseGameScreen::priority_of(popcap::Control* parent, popcap::Control* child, std::int32_t& priority) const {
    const auto list = priorities_.find(parent);
    if (list == priorities_.end() || !child) return false;
    const VitalityInformer* informer = child;
    for (const Prioritised& p : list->second)
        if (p.control.informer() == informer) {
            priority = p.priority;
            return true;
        }
    return false;
}

} // namespace orvex::popcap_game::gui
