// The few coroutine names the step sequences use, from whichever header the standard library has.
//
// g++ 12's library has <coroutine>; the web build's (libc++ 13, with clang 14) has only
// <experimental/coroutine>, which clang accepts under -std=c++20. Code says co::coroutine_handle
// and co::suspend_always and builds for both.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace velmora::co {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace velmora::co
#else
#include <experimental/coroutine>
namespace velmora::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace velmora::co
#endif
