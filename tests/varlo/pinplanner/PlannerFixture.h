#pragma once
// The pin-planner world as a GoogleTest fixture.

#include "PlannerWorld.h"

#include <gtest/gtest.h>

class PlannerTest : public ::testing::Test, public PlannerWorld
{
};
