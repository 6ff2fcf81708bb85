/*
 * Runs a game session on top of the screen stack and turns the session's actions into screen,
 * pause and cursor changes. initialise() creates the session and subscribes on_action() to its
 * dispatcher; from then on after_calculate() updates the session once per step unless it is
 * paused. Attaching a game creates the game screen and may push it, while detaching pops it and
 * leaves the last reference held here to after_calculate(). The session has to outlive the
 * registrator, which holds the address of its dispatcher.
 */
#include "orvex/popcap_game/gui/GameScreenSystem.h"

#include "orvex/lua_debug_wnd/DebugLuaWndCallback.h"
#include "orvex/popcap/App.h"
#include "orvex/popcap/utils.h"
#include "orvex/popcap_game/GameResources.h"
#include "orvex/popcap_game/gui/BaseGameScreen.h"
#include "orvex/popcap_game/logic/Events.h"

#include <d3d/framework/CursorImageDrawer.h>
#include <sexy/SexyAppBase.h>

namespace orvex::popcap_game::gui {

namespace {

constexpr UINT key_down_message = 256;
constexpr WPARAM f8_key = 119;

} // namespace

GameScreenSystem::GameScreenSystem(popcap::App* app)
    : popcap::ScreenSystem(app ? app->mWidgetManager : nullptr, app ? app->mResourceManager : nullptr),
      app_(app) {}

GameScreenSystem::~GameScreenSystem() {
    // Every subscription goes while the session's dispatcher exists; the
    // stack goes before the session too, so no screen left on it outlives
    // the dispatcher it subscribed to.
    registrator_.reset();
    clear();
    // game_screen_ is a reference of its own beside the stack's, so clear() alone would not free
    // the game screen.
    game_screen_.reset();
    session_.reset();
}

// A name other than these three, the empty one included, counts as custom and is looked up as a
// resource by change_cursor().
int cursor_kind(const std::string& name) {
    if (name == "normal") return Sexy::CURSOR_POINTER;
    if (name == "none") return Sexy::CURSOR_NONE;
    if (name == "hand") return Sexy::CURSOR_HAND;
    return Sexy::CURSOR_CUSTOM;
}

void GameScreenSystem::initialise() {
    session_ = create_game_session();
    // A null session is replaced here because the registrator takes the dispatcher's address on
    // the next line.
    if (!session_) session_.reset(new logic::BaseGameSession());
    registrator_ = std::make_unique<logic::PacketActionRegistrator>(&session_->action_dispatcher());
    // The handler captures this, so the subscriptions must not outlast the object; the destructor
    // drops the registrator first.
    const logic::ActionHandler handler = [this](const logic::BaseAction& action) { on_action(action); };
    namespace ev = logic::events;
    for (const logic::ActionId& id :
         {ev::attach_game, ev::detach_game, ev::pause, ev::resume, ev::set_cursor, ev::survey_screen_pushing})
        registrator_->register_action(id, handler);
}

// The static casts trust the id: an action sent as attach_game must be an AttachGameAction, and
// one sent as set_cursor a SetCursorAction.
void GameScreenSystem::on_action(const logic::BaseAction& action) {
    namespace ev = logic::events;
    if (action.id == ev::attach_game) {
        const auto& attach = static_cast<const logic::AttachGameAction&>(action);
        game_screen_ = create_game_screen();
        // Just the low byte decides: 1 pushes the screen now, while 0 or 0x100 keeps it ready in
        // game_screen_ without pushing it.
        if (attach.argument & 0xFF)
            push_game_screen();
        else
            screen_not_pushed_ = true;
        game_attached_ = true;
    } else if (action.id == ev::detach_game) {
        // A screen that was never pushed must not be popped, or another screen would leave the
        // stack in its place. pop_top() takes whatever is on top, so the game screen has to be
        // there.
        if (!screen_not_pushed_) {
            if (game_screen_) game_screen_->detach_game();
            pop_top();
        }
        game_attached_ = false;
        screen_not_pushed_ = false;
    } else if (action.id == ev::pause) {
        // Pauses nest: after two pause actions the session stays still until two resume actions
        // bring the level back to 0.
        ++pause_level_;
    } else if (action.id == ev::resume) {
        --pause_level_;
    } else if (action.id == ev::set_cursor) {
        change_cursor(static_cast<const logic::SetCursorAction&>(action).cursor);
    } else if (action.id == ev::survey_screen_pushing) {
        if (session_) session_->detach_game();
    }
}

void GameScreenSystem::push_game_screen() {
    if (!game_screen_) return;
    // The screen goes on the stack before it is attached, so attach_game() runs on a screen that
    // has already been pushed.
    push(game_screen_);
    game_screen_->attach_game(this);
}

void GameScreenSystem::after_calculate() {
    popcap::ScreenSystem::after_calculate();
    if (pause_level_ == 0 && session_) session_->update(frame_seconds());
    // The detach action only clears game_attached_; the reference goes here, after the session's
    // update, so on_action() does not destroy the screen while handling the action.
    if (!game_attached_ && game_screen_) game_screen_.reset();
}

float GameScreenSystem::frame_seconds() const {
    return app_ ? static_cast<float>(app_->step_time_ms()) / 1000.0f : 0.0f;
}

void GameScreenSystem::on_window_message(UINT message, WPARAM wParam, LPARAM) {
    if (message != key_down_message || wParam != f8_key) return;
    lua_debug_wnd::DebugLuaWndCallback& window = lua_debug_wnd::DebugLuaWndCallback::instance();
    if (window.is_shown())
        window.hide();
    else
        window.show();
}

int GameScreenSystem::map_cursor(int cursor) { return cursor; }

// An image wins over an animation of the same name. The name "sword" is looked up as
// "cursors/sword"; an empty pointer means there is no session, no resources or no such resource.
std::shared_ptr<Sexy::BaseCursorDrawer> GameScreenSystem::custom_cursor_drawer(const std::string& name) {
    GameResources* resources = session_ ? session_->resources().get() : nullptr;
    if (!resources) return {};
    const std::string resource = "cursors/" + name;
    if (ImagePtr image = resources->get_image(resource)) return std::make_shared<Sexy::CursorImageDrawer>(image);
    if (AnimationPtr animation = resources->get_animation(resource))
        return std::make_shared<popcap::A3DCursorDrawer>(animation);
    return {};
}

void GameScreenSystem::change_cursor(const std::string& name) {
    int cursor = map_cursor(cursor_kind(name));
    Sexy::SexyAppBase* base = app_ ? app_ : Sexy::gSexyAppBase;
    if (cursor == Sexy::CURSOR_CUSTOM) {
        if (std::shared_ptr<Sexy::BaseCursorDrawer> drawer = custom_cursor_drawer(name)) {
            // The drawer is installed before SetCursor() selects the custom kind below, so the new
            // cursor does not start with the previous drawer. With no drawer to be had, the hand
            // is used instead.
            if (base) base->SetCursorDrawer(Sexy::CURSOR_CUSTOM, std::move(drawer));
        } else {
            cursor = Sexy::CURSOR_HAND;
        }
    }
    if (base) base->SetCursor(cursor);
}

boost::shared_ptr<logic::BaseGameSession> GameScreenSystem::create_game_session() {
    return boost::shared_ptr<logic::BaseGameSession>(new logic::BaseGameSession());
}

std::shared_ptr<BaseGameScreen> GameScreenSystem::create_game_screen() {
    return std::make_shared<BaseGameScreen>(this);
}

} // namespace orvex::popcap_game::gui
