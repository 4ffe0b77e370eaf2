// The one place that names the coroutine header: the browser build's libc++ 13 still has it
// under <experimental/coroutine>.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
} // namespace engine::coro
#else
// Clang 14 warns at every coroutine that std::experimental is deprecated; it is all libc++ 13
// has, so that one warning is off wherever this branch is taken (the browser build), and
// -Werror stays on for everything else.
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace engine::coro
#endif
