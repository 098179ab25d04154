/*
 * Implements the worker's sleep on an epoll set that holds an eventfd for wake-ups, a one-shot
 * timerfd and the descriptors of watched calls. wake bumps the eventfd. watch adds a descriptor
 * and arms the timer unless it is already armed. sleep blocks until any of these is readable, then
 * drains the eventfd and the timer. If any descriptor cannot be set up, all of them are closed and
 * sleep falls back to short fixed naps.
 */
#include "WorkerWait.h"

#include <cerrno>
#include <cstdint>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <thread>
#include <unistd.h>

namespace {

bool add(int set, int descriptor) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = descriptor;
    return ::epoll_ctl(set, EPOLL_CTL_ADD, descriptor, &event) == 0;
}

void drain(int descriptor) {
    uint64_t count = 0;
    // Reads the 8-byte counter to clear readiness and retries only on EINTR. The descriptors are
    // non-blocking, so a counter that is already zero returns at once.
    while (::read(descriptor, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

} // namespace

WorkerWait::WorkerWait(std::chrono::milliseconds patience) : patience(patience) {
    events = ::epoll_create1(EPOLL_CLOEXEC);
    wakeUp = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (events >= 0 && wakeUp >= 0 && timer >= 0 && add(events, wakeUp) && add(events, timer))
        return;
    // Without descriptors the worker looks for work every few milliseconds instead.
    for (int* descriptor : {&events, &wakeUp, &timer}) {
        if (*descriptor >= 0)
            ::close(*descriptor);
        *descriptor = -1;
    }
}

WorkerWait::~WorkerWait() {
    for (int descriptor : {events, wakeUp, timer})
        if (descriptor >= 0)
            ::close(descriptor);
}

void WorkerWait::wake() {
    if (wakeUp < 0)
        return;
    const uint64_t one = 1;
    while (::write(wakeUp, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void WorkerWait::sleep() {
    if (events < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return;
    }
    epoll_event ready[4];
    // There is no timeout here because the timer supplies the limit. A failed or interrupted wait
    // gives a count below 1, and sleep returns at once.
    const int count = ::epoll_wait(events, ready, 4, -1);
    for (int i = 0; i < count; ++i) {
        if (ready[i].data.fd == wakeUp) {
            drain(wakeUp);
        } else if (ready[i].data.fd == timer) {
            drain(timer);
            // Before the worker takes the caller's lock: a watch that found the timer still
            // armed has then queued its call where the worker is about to look.
            timerArmed = false;
        }
    }
}

bool WorkerWait::watch(int descriptor) {
    if (descriptor < 0 || events < 0 || !add(events, descriptor))
        return false;
    // Only the first watch after the timer has fired arms it; later watches share that deadline.
    if (!timerArmed.exchange(true)) {
        itimerspec after{};
        after.it_value.tv_sec = patience.count() / 1000;
        // The default of 100 ms gives 0 s and 100,000,000 ns; 1500 ms would give 1 s and
        // 500,000,000 ns.
        after.it_value.tv_nsec = long(patience.count() % 1000) * 1'000'000;
        if (::timerfd_settime(timer, 0, &after, nullptr) != 0) {
            timerArmed = false;
            forget(descriptor);
            return false;
        }
    }
    return true;
}

void WorkerWait::forget(int descriptor) {
    if (events >= 0 && descriptor >= 0)
        ::epoll_ctl(events, EPOLL_CTL_DEL, descriptor, nullptr);
}
