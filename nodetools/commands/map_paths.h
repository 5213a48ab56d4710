// Turns the PATH arguments of a command into the node files they name.
#pragma once

#include <string>
#include <vector>

namespace nodetools {

struct MapPaths {
  std::vector<std::string> files;   // in the order given; a directory's files sorted
  std::vector<std::string> errors;  // one line each: a folder that could not be read (its readable
                                    // neighbours still searched) or a directory with no node file
};

// A name as given, or with ".tzk" added when it does not exist and has no
// such suffix; a directory gives every *.tzk below it (directory links are
// not followed).
MapPaths ExpandMapPaths(const std::vector<std::string>& arguments);

// The node file one name stands for (no directory expansion); "-" stays
// "-", standard input for the commands that read it.
std::string NodeFileName(const std::string& argument);

// The files in their order, each once: the same file named twice (or
// through a directory and by name) stays at its first place. "-" is
// standard input, not a file of that name.
std::vector<std::string> DistinctFiles(const std::vector<std::string>& files);

}  // namespace nodetools
