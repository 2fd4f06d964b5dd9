// Time base of the animation system.

#include "GRPAnimation.h"

#include <cmath>

double GRPANIMATION_GetFrameRate(int timemode)
{
  switch (timemode)
  {
    case 1: return 120.0;
    case 2: return 100.0;
    case 3: return 60.0;
    case 4: return 50.0;
    case 5: return 48.0;
    case 10: return 25.0;
    case 11: return 24.0;
    case 13: return static_cast<double>(23.976f);
    default: return 30.0;
  }
}

int64_t GRPANIMATION_TruncateToInt64(double value)
{
  if (std::isnan(value)) return 0;
  // 2^63 is exactly representable; everything from there on saturates.
  if (value >= 9223372036854775808.0) return INT64_MAX;
  // -2^63 is INT64_MIN itself, so including it in the saturating branch gives the same result the
  // cast would.
  if (value <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(value);
}

int GRPANIMATION_TruncateToInt(double value)
{
  if (std::isnan(value)) return 0;
  // 2147483647.0 is exact in double, and anything between it and 2^31 would truncate to INT32_MAX
  // anyway.
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int>(value);
}

int64_t GRPANIMATION_AddTicks(int64_t a, int64_t b)
{
  int64_t result;
  // A sum can overflow only in the direction of b's sign, so b picks the limit; e.g. INT64_MAX + 1
  // gives INT64_MAX.
  if (__builtin_add_overflow(a, b, &result)) return (b > 0) ? INT64_MAX : INT64_MIN;
  return result;
}

int64_t GRPANIMATION_SubtractTicks(int64_t a, int64_t b)
{
  int64_t result;
  // Subtracting a negative b can only overflow upward, and subtracting a positive b only downward.
  if (__builtin_sub_overflow(a, b, &result)) return (b < 0) ? INT64_MAX : INT64_MIN;
  return result;
}

int64_t GRPANIMATION_ScaleTicks(int64_t ticks, float speed)
{
  // Single precision keeps 24 significant bits, and one millisecond (46,186,158 ticks) is already
  // past 2^24, so the count is rounded before the multiply.
  float scaled = static_cast<float>(static_cast<double>(ticks)) * speed;
  return GRPANIMATION_TruncateToInt64(scaled);
}
