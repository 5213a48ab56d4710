// Runs independent jobs 0..count-1 on the threads this process may run.
#pragma once

#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/usable_threads.h"

namespace nodetools {

// Calls job(i) for every i below count, each once, on up to one thread per
// core (the calling thread alone when no thread can be started); returns
// when all are done.
template <typename Job>
void RunParallel(std::size_t count, const Job& job) {
  const std::size_t threads = std::min<std::size_t>(count, UsableThreads());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < count; i = next++) job(i);
  };
  std::vector<std::thread> helpers;
  try {
    for (std::size_t t = 1; t < threads; t++) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads to be had (a process limit): the ones started share the rest.
  }
  work();
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace nodetools
