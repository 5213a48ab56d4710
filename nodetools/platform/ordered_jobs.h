// Runs jobs on worker threads and hands their results to the caller in job
// order, keeping only a bounded window of finished results in memory.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/usable_threads.h"

namespace nodetools {

// Calls work(i) for i in [0, count) on up to `threads` threads and
// consume(i, result) on the calling thread in increasing i. No more threads
// than the hardware has are started: more would only add jobs in memory at
// once, not speed. At most 2 * threads results wait. When no thread can be
// started, the calling thread does the work itself.
template <typename Result>
void RunOrdered(std::size_t count, std::size_t threads, const std::function<Result(std::size_t)>& work,
                const std::function<void(std::size_t, Result&)>& consume) {
  threads = std::min<std::size_t>(threads, UsableThreads());
  if (threads <= 1 || count <= 1) {  // nothing to overlap: no thread to start
    for (std::size_t i = 0; i < count; i++) {
      Result result = work(i);
      consume(i, result);
    }
    return;
  }
  const std::size_t window = 2 * threads;
  std::mutex mutex;
  std::condition_variable changed;
  std::map<std::size_t, Result> done;
  std::size_t next_job = 0;
  std::size_t next_out = 0;

  auto worker = [&] {
    for (;;) {
      std::size_t job = 0;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return next_job >= count || next_job < next_out + window; });
        if (next_job >= count) return;
        job = next_job++;
      }
      Result result = work(job);
      std::lock_guard lock(mutex);
      done.emplace(job, std::move(result));
      changed.notify_all();
    }
  };
  std::vector<std::thread> pool;
  try {
    for (std::size_t t = 0; t < std::min(threads, count); t++) pool.emplace_back(worker);
  } catch (const std::system_error&) {
    // No thread to be had (a process limit): fewer workers, or none.
  }
  if (pool.empty()) {
    RunOrdered<Result>(count, 1, work, consume);
    return;
  }
  for (; next_out < count;) {
    Result result;
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return done.count(next_out) != 0; });
      result = std::move(done.at(next_out));
      done.erase(next_out);
    }
    consume(next_out, result);
    std::lock_guard lock(mutex);
    next_out++;
    changed.notify_all();
  }
  for (std::thread& thread : pool) thread.join();
}

}  // namespace nodetools
