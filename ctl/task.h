#pragma once

// A command's steps that wait for a unit, written as coroutines: each runs at once up to its first wait and
// goes on from the event loop when what it waits for has come. Many units are then served on one thread,
// each waiting on its own, and a single command waits with the only event loop there is.

#include "ctl/console.h"
#include "link/request_run.h"
#include "link/transaction_engine.h"

#include <QEventLoop>
#include <QMetaObject>
#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace qrm::ctl {

template <typename T> class [[nodiscard]] Task {
public:
    struct promise_type {
        std::optional<T> value;
        std::coroutine_handle<> awaiting; // the task that awaits this one
        std::function<void()> ended;      // or the top level that waits for it

        Task get_return_object() { return Task{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        struct Final {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                promise_type& p = h.promise();
                if (p.awaiting)
                    return p.awaiting;
                if (p.ended)
                    p.ended();
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        Final final_suspend() noexcept { return {}; }
        void return_value(T v) { value = std::move(v); }
        void unhandled_exception() { std::terminate(); }
    };

    explicit Task(std::coroutine_handle<promise_type> h) : h_(h) {}
    Task(Task&& other) noexcept : h_(std::exchange(other.h_, {})) {}
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    Task& operator=(Task&&) = delete;
    ~Task() {
        if (h_)
            h_.destroy();
    }

    bool done() const { return h_.done(); }
    // Once done.
    T& result() { return *h_.promise().value; }
    // Runs when the task ends, unless it has already (see done()).
    void whenEnded(std::function<void()> f) { h_.promise().ended = std::move(f); }

    bool await_ready() const { return h_.done(); }
    void await_suspend(std::coroutine_handle<> caller) { h_.promise().awaiting = caller; }
    T await_resume() { return std::move(*h_.promise().value); }

private:
    std::coroutine_handle<promise_type> h_;
};

// Waits for a task with an event loop: for a command of one unit, which has no loop of its own running.
template <typename T> T waitFor(Task<T> task) {
    if (!task.done()) {
        QEventLoop loop;
        task.whenEnded([&loop] { loop.quit(); });
        loop.exec();
    }
    return std::move(task.result());
}

// Goes on with a suspended step from the event loop, telling what it tells to the unit it works for.
inline void resumeFor(UnitCapture* capture, std::coroutine_handle<> step, QObject* context) {
    QMetaObject::invokeMethod(
        context,
        [capture, step] {
            const CaptureScope scope(capture);
            step.resume();
        },
        Qt::QueuedConnection);
}

// co_await OutcomeOf(engine, request): sends the request, goes on with its outcome.
struct OutcomeOf {
    link::TransactionEngine& engine;
    protocol::Request request;
    link::Outcome outcome{};

    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> step) {
        // From the event loop, not from inside the receive pump that told the outcome.
        engine.start(request, [this, step, capture = threadCapture()](const link::Outcome& o) {
            outcome = o;
            resumeFor(capture, step, &engine);
        });
    }
    link::Outcome await_resume() const { return outcome; }
};

// OutcomeOf may be awaited as a temporary: GCC 12 destroys a temporary awaiter once more with the step's
// frame, which only an awaiter without a destructor survives.
static_assert(std::is_trivially_destructible_v<OutcomeOf>);

// EndOf end{engine, start}; co_await end: starts a run that goes on by itself, goes on with its result.
// It holds a function and a result, so it is awaited only as a named local (see above); awaiting a
// temporary does not compile.
struct EndOf {
    link::TransactionEngine& engine;
    std::function<void(link::RequestRun::Done)> start;
    Result<> result{};

    EndOf& operator co_await() & { return *this; }
    void operator co_await() && = delete;

    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> step) {
        start([this, step, capture = threadCapture()](const Result<>& r) {
            result = r;
            resumeFor(capture, step, &engine);
        });
    }
    Result<> await_resume() const { return result; }
};

} // namespace qrm::ctl
