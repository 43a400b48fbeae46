/*
 * Steps a bare stage by 0.1 s and expects six frames.
 */
#include <gtest/gtest.h>
#include "core/Stage.h"
TEST(Smoke, Builds) { ts::Stage s; s.Step(0.1f); EXPECT_EQ(s.clock().frameCount(), 6); }
