// The command line of nodetools' programs: parses it, runs the chosen
// subcommand and turns help, version, usage errors and any exception the
// command lets out into exit statuses.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "stdout_check.h"

namespace nodetools {

// The title of nodetools' help, the same in every program behind it.
inline constexpr const char* NODETOOLS_SUMMARY =
    "nodetools: find, draw and explore the defects of navigation-node files (.tzk)";

// What `nodetools --help` says of draw, the same in both programs.
inline constexpr const char* DRAW_SUMMARY = "Draw a node file with its links, depths and defects (PNG, SVG, PDF)";

// "nodetools draw" when a subcommand was chosen, else "nodetools".
inline std::string CommandName(const CLI::App& app) {
  const auto chosen = app.get_subcommands();
  return chosen.empty() ? app.get_name() : app.get_name() + " " + chosen.front()->get_name();
}

// The message of an exception that ended a command: printable ASCII only
// (a library may quote any bytes it read) and at most one short line.
inline std::string ExceptionMessage(const std::exception_ptr& thrown) {
  try {
    std::rethrow_exception(thrown);
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::exception& error) {
    std::string text = error.what();
    if (text.size() > 200) text = text.substr(0, 197) + "...";
    for (char& c : text) {
      if (c < 0x20 || c > 0x7e) c = '?';
    }
    return "stopped by an unexpected error: " + text;
  } catch (...) {
    return "stopped by an unexpected error";
  }
}

// The last resort when an exception cannot reach RunCommandLine's catch (one
// thrown on a worker thread, or by a destructor while another unwinds, as
// nlohmann-json's may when memory runs out): the message, then exit status
// 1 instead of an abort. It builds no string of its own, since memory may
// be gone.
[[noreturn]] inline void EndOnUncaughtException() {
  const auto say = [](const char* text) { std::fputs(text, stderr); };
  say("nodetools: ");
  try {
    if (const std::exception_ptr thrown = std::current_exception()) std::rethrow_exception(thrown);
    say("stopped by an unexpected error");
  } catch (const std::bad_alloc&) {
    say("out of memory");
  } catch (const std::exception& error) {
    say("stopped by an unexpected error: ");
    const char* text = error.what();
    for (std::size_t i = 0; text[i] != '\0' && i < 200; i++) {
      const char c = text[i];
      std::fputc(c >= 0x20 && c < 0x7f ? c : '?', stderr);
    }
  } catch (...) {
    say("stopped by an unexpected error");
  }
  say("\n");
  std::_Exit(1);
}

#ifdef NODETOOLS_TEST_FAULTS
// Test builds only: NODETOOLS_TEST_FAULT=bad_alloc, error or other makes the
// chosen subcommand throw as it starts (thread: throw on a thread of its own), so that the tests can prove what a
// program does with an exception nothing else catches.
inline void InjectTestFault(CLI::App& app) {
  const char* fault = std::getenv("NODETOOLS_TEST_FAULT");
  if (fault == nullptr) return;
  const std::string kind = fault;
  for (CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
    command->preparse_callback([kind](std::size_t) {
      if (kind == "bad_alloc") throw std::bad_alloc();
      if (kind == "error") throw std::runtime_error("injected\nfault \x1b[31m");
      if (kind == "thread") std::thread([] { throw std::bad_alloc(); }).join();
      throw 42;
    });
  }
}
#endif

// Parses argv into `app` (running the chosen subcommand) and returns the
// exit status: the subcommand's, 0 after help or the version (1 when it
// could not be written), 1 on a usage error ("nodetools CMD: what"), and 1 with a message naming
// the command when the command ends by an exception (out of memory, a
// library's error), which would otherwise abort the program.
inline int RunCommandLine(CLI::App& app, int argc, char** argv, const int& exit_status) {
  std::set_terminate(EndOnUncaughtException);
#ifdef NODETOOLS_TEST_FAULTS
  InjectTestFault(app);
#endif
  // A usage error names the command as every other message does.
  app.failure_message([](const CLI::App* root, const CLI::Error& error) {
    return CommandName(*root) + ": " + CLI::FailureMessage::simple(root, error);
  });
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {  // help or the version: fails when the text did not get out
    app.exit(e);
    return FinishOutput();
  } catch (const CLI::ParseError& e) {
    // A mistyped command or option is not "no command": name the word.
    if (app.get_subcommands().empty() && !app.remaining().empty()) {
      const std::string word = app.remaining().front();
      std::fprintf(stderr, "%s: '%s' is not %s (see %s --help)\n", app.get_name().c_str(), word.c_str(),
                   word.rfind('-', 0) == 0 ? "an option" : "a command", app.get_name().c_str());
      return 1;
    }
    app.exit(e);
    return 1;
  } catch (...) {
    try {
      const std::string message = ExceptionMessage(std::current_exception());
      std::fprintf(stderr, "%s: %s\n", CommandName(app).c_str(), message.c_str());
    } catch (...) {  // no memory even for the message
      std::fputs("nodetools: out of memory\n", stderr);
    }
    return 1;
  }
  return exit_status;
}

}  // namespace nodetools
