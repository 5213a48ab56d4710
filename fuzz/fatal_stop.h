// The fatal stop of the fuzzing build. FatalStop throws FuzzFatalStop instead
// of ending the process, so a harness ends the current input and the
// fuzzer goes on with the next one.
#pragma once

#include <string>

struct FuzzFatalStop {
  std::string message;  // the text the programs would print on standard error
};
