// A text's mask comes from scene files (a locator's "UserMask") and formats
// an animated number. Whatever mask a text is given, setting it and showing
// an animated value must format at most that one number.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/XString.h"
#include "graphic/render/GRPTextBox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < sizeof(double) || size > 512 + sizeof(double)) return 0;
  double value;
  std::memcpy(&value, data, sizeof(value));
  XSTRING mask;
  mask.Set(data + sizeof(double), static_cast<int>(size - sizeof(double)));

  GRPTEXTELEMENT text;
  text.SetMask(mask.Get());
  text.SetAnimatedValue(21, 0, value, 0.0);
  // The value text is data too.
  text.SetValueText(mask);
  return 0;
}
