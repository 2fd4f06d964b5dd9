// IPv4 and hardware addresses: text forms, parsing and classification.
#include <gtest/gtest.h>

#include <string>

#include "dataio/DIOFactory.h"
#include "dataio/DIOIP.h"
#include "dataio/DIOMAC.h"

namespace
{

// Keeps only the low byte of each XCHAR and stops at the terminating zero. That is enough for the
// ASCII text these tests compare.
std::string Narrow(const XSTRING& text)
{
  std::string out;
  for(const XCHAR* c = text.Get(); *c; c++) out += (char)*c;
  return out;
}

}  // namespace

// Set accepts char, XSTRING and char16_t text. GetXString writes through either a reference or a
// pointer.
TEST(DIOIP, DottedTextRoundTrip)
{
  DIOIP ip;
  EXPECT_TRUE(ip.IsEmpty());
  EXPECT_TRUE(ip.Set("192.168.1.10"));
  EXPECT_EQ(ip.Get()[0], 192);
  EXPECT_EQ(ip.Get()[1], 168);
  EXPECT_EQ(ip.Get()[2], 1);
  EXPECT_EQ(ip.Get()[3], 10);
  XSTRING text;
  EXPECT_TRUE(ip.GetXString(text));
  EXPECT_EQ(Narrow(text), "192.168.1.10");

  XSTRING wide(u"0.0.0.255");
  EXPECT_TRUE(ip.Set(wide));
  EXPECT_TRUE(ip.GetXString(&text));
  EXPECT_EQ(Narrow(text), "0.0.0.255");
  EXPECT_TRUE(ip.Set(u"255.255.255.255"));
  EXPECT_TRUE(ip.GetXString(text));
  EXPECT_EQ(Narrow(text), "255.255.255.255");
}

TEST(DIOIP, MalformedTextIsRefusedAndLeavesTheAddress)
{
  const char* bad[] = {"",        "1.2.3",    "1.2.3.4.5", "1.2.3.a",  "-1.2.3.4", "+1.2.3.4", "1..2.3",
                       ".1.2.3",  "1.2.3.",   "256.1.1.1", "1.2.3.300", "1 .2.3.4", "0001.2.3.4", "1.2.3.4 "};
  for(const char* text : bad)
  {
    DIOIP ip;
    ip.Set(9, 8, 7, 6);
    EXPECT_FALSE(ip.Set(text)) << text;
    EXPECT_EQ(ip.Get()[0], 9) << text;
    EXPECT_EQ(ip.Get()[3], 6) << text;
  }
  DIOIP ip;
  EXPECT_FALSE(ip.Set((const char*)nullptr));
  EXPECT_FALSE(ip.Set((const XCHAR*)nullptr));
}

TEST(DIOIP, LocalAddresses)
{
  struct CASE
  {
    const char* ip;
    bool local;
  } cases[] = {
    {"10.1.2.3", true},     {"172.16.0.1", true},  {"172.31.255.255", true}, {"192.168.0.1", true},
    {"169.254.1.1", true},  {"127.0.0.1", true},   {"172.15.0.1", false},    {"172.32.0.1", false},
    {"127.0.0.2", false},   {"8.8.8.8", false},    {"0.0.0.0", false},       {"192.169.0.1", false},
  };
  for(const CASE& test : cases)
  {
    DIOIP ip;
    ASSERT_TRUE(ip.Set(test.ip));
    EXPECT_EQ(ip.IsLocal(), test.local) << test.ip;
  }
}

TEST(DIOIP, EmptyAddressTextAndComparison)
{
  DIOIP empty;
  XSTRING text(u"old");
  EXPECT_FALSE(empty.GetXString(text));
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_TRUE(empty.GetXString(&text));
  EXPECT_EQ(Narrow(text), "0.0.0.0");
  EXPECT_FALSE(empty.GetXString((XSTRING*)nullptr));

  DIOIP a, b;
  const uint8_t bytes[4] = {1, 2, 3, 4};
  a.Set(bytes);
  b.Set(1, 2, 3, 4);
  // Compare returns true when all four bytes match. Changing the last byte makes it false.
  EXPECT_TRUE(a.Compare(b));
  b.Set(1, 2, 3, 5);
  EXPECT_FALSE(a.Compare(b));
}

TEST(DIOMAC, NumbersAndText)
{
  DIOMAC mac;
  const uint8_t bytes[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  EXPECT_TRUE(mac.Set(bytes));
  // The first three bytes come back as one number, and GetLongNumber packs all six with the first
  // byte highest.
  EXPECT_EQ(mac.GetManufactured(), 0x001A2Bu);
  EXPECT_EQ(mac.GetLongNumber(), 0x001A2B3C4D5EULL);
  XSTRING text;
  EXPECT_TRUE(mac.GetXString(text));
  // The text form is six uppercase two-digit hex groups joined by colons.
  EXPECT_EQ(Narrow(text), "00:1A:2B:3C:4D:5E");

  DIOMAC back;
  EXPECT_TRUE(back.Set(text));
  EXPECT_EQ(back.GetLongNumber(), 0x001A2B3C4D5EULL);
  // Parsing also takes one-digit and lowercase groups, so "e" becomes 0E.
  EXPECT_TRUE(back.Set("ff:e:0:1:AB:cd"));
  EXPECT_EQ(back.GetLongNumber(), 0xFF0E0001ABCDULL);
}

TEST(DIOMAC, MalformedTextIsRefused)
{
  // Refused here: too few or too many groups, a non-hex digit, a four-digit group, an empty group
  // and dash separators. Each one leaves the earlier value unchanged.
  for(const char* text : {"", "00:1A:2B:3C:4D", "00:1A:2B:3C:4D:5E:6F", "00:1A:2B:3C:4D:5G", "001A:2B:3C:4D:5E:6F",
                          "00::2B:3C:4D:5E", "00-1A-2B-3C-4D-5E"})
  {
    DIOMAC mac;
    const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    mac.Set(bytes);
    EXPECT_FALSE(mac.Set(text)) << text;
    EXPECT_EQ(mac.GetLongNumber(), 0x010203040506ULL) << text;
  }
}

// The base factory creates nothing and refuses to delete null. The instance is global, so it is
// cleared at the end; other tests assert that no instance is installed.
TEST(DIOFACTORY, BaseMakesNothingAndHasNoInstanceByDefault)
{
  EXPECT_EQ(DIOFACTORY::GetInstance(), nullptr);
  DIOFACTORY factory;
  EXPECT_EQ(factory.CreateURL(), nullptr);
  EXPECT_FALSE(factory.DeleteURL(nullptr));
  EXPECT_EQ(factory.CreateStreamEnumDevices(DIOSTREAMENUMTYPE_IP_LOCAL), nullptr);
  EXPECT_FALSE(factory.DeleteStreamEnumDevices(nullptr));
  EXPECT_EQ(factory.CreateStreamIO(nullptr), nullptr);
  EXPECT_FALSE(factory.DeleteStreamIO(nullptr));
  DIOFACTORY::SetInstance(&factory);
  EXPECT_EQ(DIOFACTORY::GetInstance(), &factory);
  DIOFACTORY::SetInstance(nullptr);
}
