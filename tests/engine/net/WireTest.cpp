#include <gtest/gtest.h>
#include "engine/net/FixedText32.h"
using namespace Engine;
TEST(Wire, Placeholder) { EXPECT_EQ(FixedText32::Fit("abc"), "abc"); }
