#pragma once

#include "Application.h"
#include "Exception.h"

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

// Handler boundaries. No exception may cross Qt's event dispatch: every slot,
// action handler and event override runs its body through RunGuarded (or is
// connected through Guard), which swallows the silent abort and hands every
// other exception to Application().HandleException.

template <class F>
void RunGuarded(F&& body) noexcept
{
    try {
        std::forward<F>(body)();
    } catch (const EAbort&) {
    } catch (...) {
        Application().HandleCurrentException();
    }
}

// A callable for connect(): calls `f` with as many of the signal's arguments
// as it takes, guarded.
template <class F>
class GuardedCall {
public:
    explicit GuardedCall(F f) : m_f(std::move(f)) {}

    template <class... A>
        requires std::invocable<F&, A...>
    void operator()(A&&... args) noexcept
    {
        RunGuarded([&] { std::invoke(m_f, std::forward<A>(args)...); });
    }

private:
    F m_f;
};

template <class F>
GuardedCall<std::decay_t<F>> Guard(F&& f)
{
    return GuardedCall<std::decay_t<F>>(std::forward<F>(f));
}
