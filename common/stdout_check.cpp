// Final check of standard output.
#include "stdout_check.h"

#include <cstdio>

int FinishOutput() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("Error writing standard output\n", stderr);
    return 1;
  }
  return 0;
}
