// The one way both tools stop on a fatal error. A fuzzing build links
// another definition that ends the current input instead of the process.
#pragma once

// Prints the formatted message on standard error and ends the process with
// exit status 1.
[[noreturn]] void FatalStop(const char* format, ...) __attribute__((format(printf, 1, 2)));
