// Fatal stop of the programs: message on standard error, exit status 1.
#include "fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void FatalStop(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::exit(1);
}
