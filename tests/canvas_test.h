// A test fixture for tests that draw: frees the canvas afterwards, whatever
// the test left, so that the leak checkers stay quiet.
#pragma once

#include <gtest/gtest.h>

#include "bitmap.h"

class CanvasTest : public testing::Test {
 protected:
  void TearDown() override { FreeCanvas(); }
};
