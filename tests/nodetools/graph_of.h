// The graph model of a test's node file, decoded as every command decodes
// it; a refused file fails the test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>

#include "model/node_graph.h"
#include "test_support.h"

inline nodetools::NodeGraph GraphOf(const NodeFile& file, const std::string& path = "m.tzk") {
  const std::string bytes = file.Bytes();
  auto loaded = nodetools::DecodeNodeGraph(path, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  if (auto* refusal = std::get_if<std::string>(&loaded)) ADD_FAILURE() << *refusal;
  return std::get<nodetools::NodeGraph>(std::move(loaded));
}
