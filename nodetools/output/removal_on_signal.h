// Named temporary files removed when SIGINT, SIGTERM or SIGHUP stops the
// process, for file systems that cannot make a temporary without a name.
// A signal handler can reach nothing but process-wide state, so this table
// is the one piece of it in nodetools; it holds a few names at a time.
#pragma once

#include <csignal>
#include <string>

namespace nodetools {

// Removes `name` if one of those signals stops the process before Forget;
// false when the table is full or the name too long (it is then not removed).
bool RemoveOnSignal(const std::string& name);
void ForgetOnSignal(const std::string& name);

// Holds those signals back on this thread while it lives, so that a rename
// and the name's removal from the table happen together or not at all.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace nodetools
