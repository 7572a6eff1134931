// Runs the C host of c_interface_test.c.
#include <gtest/gtest.h>

extern "C" int c_host_round_trip(void);

TEST(CInterface, ACHostCallsEveryFunction) { EXPECT_EQ(c_host_round_trip(), 0); }
