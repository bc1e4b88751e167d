#pragma once
// Timed routines: C++20 coroutines that run on the main thread of their device and wait between
// steps. A member function returning Routine is started with Component::StartRoutine; its first
// step runs inside that call. Inside, wait with
//   co_await NextFrame{};              resumes after the Updates of a later frame
//   co_await EndOfFrame{};             resumes at the end of this frame (after rendering)
//   co_await WaitForSeconds{s};        game time (scaled)
//   co_await WaitForRealSeconds{s};    real time
//   co_await WaitUntil{[]{...}};       checked once per frame after the Updates
//   co_await WaitForRoutine{handle};   until another routine has ended
//   co_await OtherRoutine();           runs a nested routine to its end
// A routine ends when it returns, when it is stopped, or when its component is destroyed or its
// object deactivated. An exception escaping a routine is logged and ends that routine.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Engine {

class Component;
class Device;
struct Time;
struct RoutineState;
class RoutineScheduler;

class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(uint64_t id) : id_(id) {}
    uint64_t id() const { return id_; }
    /// True while the routine has neither ended nor been stopped (on the current device).
    bool IsRunning() const;
    explicit operator bool() const { return id_ != 0; }
    bool operator==(const RoutineHandle&) const = default;

private:
    uint64_t id_ = 0;
};

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<> continuation;  ///< the routine awaiting this one, if nested
        std::exception_ptr exception;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }
    };

    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    /// Awaiting a routine runs it as a nested step of the awaiting one.
    struct NestedAwaiter {
        Handle child;
        bool await_ready() noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume();
    };
    NestedAwaiter operator co_await() && noexcept { return NestedAwaiter{handle_}; }

    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

enum class WaitKind { None, NextFrame, EndOfFrame, Seconds, RealSeconds, Until };

struct NextFrame {
    bool await_ready() noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() noexcept {}
};
struct EndOfFrame {
    bool await_ready() noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() noexcept {}
};
struct WaitForSeconds {
    float seconds;  ///< [Units: s of game time]
    bool await_ready() noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() noexcept {}
};
struct WaitForRealSeconds {
    float seconds;  ///< [Units: s of real time]
    bool await_ready() noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() noexcept {}
};
/// Registers `condition` as the wait of the routine `h` belongs to (used by WaitUntil).
void RegisterUntil(Routine::Handle h, std::function<bool()> condition);

/// Waits until `condition()` is true, checked once per frame after the Updates.
/// Written as a temporary (`co_await WaitUntil{[this] { ... }}`) the condition must capture only
/// references, pointers and plain values: g++ 12 destroys the temporaries of a co_await
/// expression twice, so a capture that owns memory would be freed twice. Name the awaiter first
/// (`WaitUntil w{...}; co_await w;`) to capture anything else.
template <class F>
struct WaitUntil {
    F condition;
    WaitUntil& operator co_await() & { return *this; }
    WaitUntil& operator co_await() && {
        static_assert(std::is_trivially_destructible_v<F>,
                      "WaitUntil as a temporary: capture only references, pointers and plain values");
        return *this;
    }
    bool await_ready() { return false; }
    void await_suspend(Routine::Handle h) { RegisterUntil(h, std::function<bool()>(condition)); }
    void await_resume() noexcept {}
};
template <class F>
WaitUntil(F) -> WaitUntil<F>;
struct WaitForRoutine {
    RoutineHandle routine;
    bool await_ready() { return !routine.IsRunning(); }
    void await_suspend(Routine::Handle h);
    void await_resume() noexcept {}
};

struct RoutineState {
    uint64_t id = 0;
    Component* owner = nullptr;
    Routine::Handle root;
    std::coroutine_handle<> leaf;  ///< the innermost routine, which the wait resumes
    WaitKind wait = WaitKind::None;
    double deadline = 0;
    std::function<bool()> until;
    uint64_t frameRegistered = 0;
    bool running = false;
    bool finished = false;  ///< ended or stopped; the frame is gone or about to go
    bool listed = false;    ///< sits in one of the scheduler's wait lists
};

/// The routines of one device, resumed by the frame loop at its two routine phases.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time) : time_(time) {}
    ~RoutineScheduler();

    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const Component* owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t RunningCount() const;

    void ResumeAfterUpdate();   ///< frames, seconds, conditions
    void ResumeAtEndOfFrame();  ///< end-of-frame waits

    void Register(RoutineState& state, std::coroutine_handle<> leaf, WaitKind kind, double deadline,
                  std::function<bool()> until);

    /// The scheduler of the current device.
    static RoutineScheduler& Current();

private:
    void Resume(RoutineState& state);
    void Finish(RoutineState& state);
    /// Ends a routine without reaping (a stop from inside its own step waits for it to suspend).
    void StopOne(uint64_t id);
    bool Ready(const RoutineState& state) const;
    void Reap();

    const Time& time_;
    uint64_t lastId_ = 0;
    std::unordered_map<uint64_t, std::unique_ptr<RoutineState>> states_;
    std::unordered_map<const Component*, std::unordered_set<uint64_t>> byOwner_;
    std::vector<RoutineState*> afterUpdate_;
    std::vector<RoutineState*> endOfFrame_;
    std::vector<uint64_t> finished_;
};

}  // namespace Engine
