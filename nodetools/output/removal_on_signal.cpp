// The table of temporaries to remove on a stopping signal, and its handler.
#include "output/removal_on_signal.h"

#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace nodetools {

namespace {

constexpr int STOPPING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

// A slot is free (0), being filled or emptied (1), or holds a name (2).
struct Slot {
  std::atomic<int> state{0};
  char name[PATH_MAX];
};

Slot slots[8];

// Removes every name held, then lets the signal do what it would have done.
void RemoveAndStop(int signal_number) {
  for (Slot& slot : slots) {
    if (slot.state.load() == 2) unlink(slot.name);
  }
  std::signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// Catches the stopping signals that are not ignored (nohup ignores SIGHUP).
void InstallHandler() {
  for (const int signal_number : STOPPING_SIGNALS) {
    struct sigaction current {};
    sigaction(signal_number, nullptr, &current);
    if (current.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = RemoveAndStop;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace

bool RemoveOnSignal(const std::string& name) {
  static std::once_flag installed;
  std::call_once(installed, InstallHandler);
  if (name.size() >= PATH_MAX) return false;
  for (Slot& slot : slots) {
    int free = 0;
    if (!slot.state.compare_exchange_strong(free, 1)) continue;
    std::memcpy(slot.name, name.c_str(), name.size() + 1);
    slot.state.store(2);
    return true;
  }
  return false;
}

void ForgetOnSignal(const std::string& name) {
  for (Slot& slot : slots) {
    int held = 2;
    if (slot.state.load() != 2 || name != slot.name) continue;
    if (slot.state.compare_exchange_strong(held, 1)) slot.state.store(0);
    return;
  }
}

SignalsHeld::SignalsHeld() {
  sigset_t stopping;
  sigemptyset(&stopping);
  for (const int signal_number : STOPPING_SIGNALS) sigaddset(&stopping, signal_number);
  pthread_sigmask(SIG_BLOCK, &stopping, &previous_);
}

SignalsHeld::~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace nodetools
