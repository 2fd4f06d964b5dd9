/*
 * Checks XCHAR is two bytes and XDELETE nulls the freed pointer.
 */
#include <gtest/gtest.h>

#include "XBase.h"

TEST(XBase, CharIsSixteenBits)
{
  static_assert(sizeof(XCHAR) == 2);
  int* p = new int(3);
  XDELETE(p);
  EXPECT_EQ(p, nullptr);
}
