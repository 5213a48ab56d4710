// FatalStop for the fuzz targets: formats the message as the programs do,
// then throws it to the harness instead of exiting.
#include <cstdarg>
#include <cstdio>

#include "fatal.h"
#include "fatal_stop.h"

void FatalStop(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  FuzzFatalStop stop;
  if (length > 0) {
    stop.message.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(stop.message.data(), stop.message.size(), format, again);
    stop.message.pop_back();
  }
  va_end(again);
  throw stop;
}
