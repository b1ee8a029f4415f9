#pragma once
// Runs a piece of a test on a thread with a small stack, so that code which takes a stack frame
// per level of a deep structure overflows it for certain, however small its frames are, while a
// loop with a list of its own passes.

#include <pthread.h>

#include <cstddef>
#include <functional>

namespace testsupport {

/// The stack of `onSmallStack`: 512 KiB, about 10 bytes per level of a structure 50,000 deep.
inline constexpr std::size_t smallStack = 512 * 1024;

/// Runs `f` to its end on a thread whose stack holds `smallStack` bytes; false when the thread
/// could not be made.
inline bool onSmallStack(std::function<void()> f) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return false;
    pthread_t thread;
    bool const made = pthread_attr_setstacksize(&attr, smallStack) == 0 &&
                      pthread_create(
                          &thread, &attr,
                          [](void* p) -> void* {
                              (*static_cast<std::function<void()>*>(p))();
                              return nullptr;
                          },
                          &f) == 0;
    pthread_attr_destroy(&attr);
    if (made)
        pthread_join(thread, nullptr);
    return made;
}

} // namespace testsupport
