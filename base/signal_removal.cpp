#include "signal_removal.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>

#include <unistd.h>

namespace {

// The handler reads the slots while other threads arm and disarm them, so a
// slot holds its path in place (no allocation) and says by an atomic state
// whether the path is complete.
enum SlotState : int { kFree, kFilling, kArmed };

struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX]{};
};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the states without locks");

std::array<Slot, kMaxFilesRemovedOnSignal> slots;

// SIGPIPE: the reader of standard output went (`| head`), which ends the
// program in the midst of a write as the others do.
constexpr std::array<int, 4> kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

extern "C" void removeArmedAndEnd(int signal)
{
    const int savedErrno = errno;
    for (Slot& slot : slots)
        if (slot.state.load() == kArmed)
            ::unlink(slot.path);
    // SA_RESETHAND has restored the default action; the signal, blocked while
    // this runs, ends the process as soon as the handler returns.
    ::raise(signal);
    errno = savedErrno;
}

// Installs the handler for each signal whose action is still the default.
void installHandler()
{
    for (const int signal : kEndingSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0
            || current.sa_handler != SIG_DFL)
            continue;
        struct sigaction handler {};
        handler.sa_handler = removeArmedAndEnd;
        sigemptyset(&handler.sa_mask);
        for (const int other : kEndingSignals)
            sigaddset(&handler.sa_mask, other);  // one removal at a time
        handler.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &handler, nullptr);
    }
}

std::once_flag handlerInstalled;

}  // namespace

RemovedOnSignal::RemovedOnSignal(const std::filesystem::path& path)
{
    std::call_once(handlerInstalled, installHandler);
    const std::string& text = path.native();
    if (text.size() >= PATH_MAX)
        return;
    for (int s = 0; s < kMaxFilesRemovedOnSignal; ++s) {
        int expected = kFree;
        Slot& slot = slots[static_cast<std::size_t>(s)];
        if (!slot.state.compare_exchange_strong(expected, kFilling))
            continue;
        std::memcpy(slot.path, text.c_str(), text.size() + 1);
        slot.state.store(kArmed);
        slot_ = s;
        return;
    }
}

RemovedOnSignal::~RemovedOnSignal()
{
    if (slot_ >= 0)
        slots[static_cast<std::size_t>(slot_)].state.store(kFree);
}
