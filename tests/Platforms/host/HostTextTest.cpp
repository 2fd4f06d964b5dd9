/*
 * Checks that text converts between UTF-16 and UTF-8 without loss for empty, accented, euro and
 * non-BMP text, that null input gives an empty string, and that a lone surrogate or a bad or cut
 * UTF-8 byte becomes U+FFFD.
 */
#include <gtest/gtest.h>

#include "host/HostText.h"

TEST(HostText, RoundTripsAndRepairs)
{
  const char16_t* texts[] = {u"", u"plain", u"año ñ €", u"\U0001F600 smile"};
  for (const char16_t* t : texts)
    EXPECT_EQ(host::FromUTF8(host::ToUTF8(t).c_str()), std::u16string(t));
  EXPECT_EQ(host::ToUTF8(u"ñ"), "\xC3\xB1");
  EXPECT_EQ(host::ToUTF8(nullptr), "");
  const char16_t lone[] = {u'a', 0xD800, u'b', 0};
  EXPECT_EQ(host::ToUTF8(lone), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(host::FromUTF8("x\xC3"), u"x\uFFFD");
  EXPECT_EQ(host::FromUTF8("\xFF"), u"\uFFFD");
  EXPECT_EQ(host::FromUTF8(nullptr), u"");
}
