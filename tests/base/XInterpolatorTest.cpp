/*
 * Tests XINTERPOLATOR, which moves a current value toward a target on each Update(elapsed)
 * according to its type and mode. The tests also cover its limits, its fixed 40-byte record and
 * its copy rules, plus the raw block writer XSERIALIZE. Each test sets up interpolators through
 * setters, drives Update, and checks the getters or the serialized bytes. Serialize writes the
 * record into an XBUFFER. Deserialize reads back the fields its serialization flags select, puts
 * target and current through the receiver's limits, and runs an update.
 */
#include <gtest/gtest.h>

#include "BigEndianBufferTest.h"

#include <cstring>
#include <string>
#include <vector>

#include "XBuffer.h"
#include "TraceRecorder.h"
#include "XInterpolator.h"

namespace
{
class XInterpolatorTest : public BIGENDIANBUFFERTEST
{
};

// Splits v into four bytes, most significant first: Big(0x01020304) gives 01 02 03 04, the order
// the record uses for its integer words.
std::vector<unsigned char> Big(unsigned int v)
{
  return {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
          static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
}

// Copies the float's bytes as the host stores them, because the record writes the factor in
// machine order rather than big-endian.
std::vector<unsigned char> Machine(float f)
{
  std::vector<unsigned char> bytes(4);
  memcpy(bytes.data(), &f, 4);
  return bytes;
}
}  // namespace

TEST_F(XInterpolatorTest, ImmediateKindOnlyComesDown)
{
  XINTERPOLATOR i(XINTERPOLATOR_TYPE_IMMEDIATE);
  // Current 10 above target 4: one update drops the current to the target and reports true.
  i.SetValues(10, 4, 0);
  EXPECT_TRUE(i.Update(100));
  EXPECT_EQ(i.GetCurrent(), 4u);
  // Current 2 below target 4 is left alone, so the immediate kind only lowers the value.
  i.SetValues(2, 4, 0);
  i.Update(100);
  EXPECT_EQ(i.GetCurrent(), 2u);

  // Type 0 does not move at all, even with a nonzero factor.
  XINTERPOLATOR frozen(0);
  frozen.SetValues(10, 4, 1);
  frozen.Update(100);
  EXPECT_EQ(frozen.GetCurrent(), 10u);
}

TEST_F(XInterpolatorTest, SteppedSequences)
{
  struct Case
  {
    unsigned int mode;
    unsigned int direction;
    float factor;
    unsigned int from;
    unsigned int to;
    unsigned long long elapsed;
    std::vector<unsigned int> values;
  };
  // At elapsed 100 each linear update moves by the factor. With 1.5 the running totals are 1.5,
  // 3.0, 4.5, so the current reads 1, 3, 4 with 0.5 held in the fraction, and the seventh total,
  // 10.5, stops at the target 10.
  const Case cases[] = {
      // The fraction carries the half units from one update to the next.
      {XINTERPOLATOR_MODE_LINEAR, XINTERPOLATOR_DIRECTION_RISING, 1.5f, 0, 10, 100, {1, 3, 4, 6, 7, 9, 10, 10, 10}},
      {XINTERPOLATOR_MODE_LINEAR, XINTERPOLATOR_DIRECTION_FALLING, 1.5f, 10, 0, 100, {9, 7, 6, 4, 3, 1, 0, 0}},
      // Small steps still arrive through the fraction.
      {XINTERPOLATOR_MODE_LINEAR, XINTERPOLATOR_DIRECTION_RISING, 0.25f, 0, 2, 100, {0, 0, 0, 1, 1, 1, 1, 2, 2}},
      // Twice the elapsed time, twice the step.
      {XINTERPOLATOR_MODE_LINEAR, XINTERPOLATOR_DIRECTION_NONE, 1.0f, 0, 5, 200, {2, 4, 5, 5}},
      // Proportional: half the remaining distance each time.
      {XINTERPOLATOR_MODE_PROPORTIONAL, XINTERPOLATOR_DIRECTION_RISING, 50.0f, 0, 100, 100, {50, 75, 87, 94, 97}},
      {XINTERPOLATOR_MODE_PROPORTIONAL, XINTERPOLATOR_DIRECTION_FALLING, 50.0f, 100, 0, 100, {50, 25, 13, 6, 3}},
      // Unknown step mode: no movement.
      {7, XINTERPOLATOR_DIRECTION_RISING, 1.0f, 0, 10, 100, {0, 0}},
  };
  for(const Case& c : cases)
  {
    XINTERPOLATOR i(XINTERPOLATOR_TYPE_STEPPED);
    i.SetMode(c.mode);
    i.SetDirection(c.direction);
    i.SetValues(c.from, c.to, c.factor);
    std::vector<unsigned int> got;
    for(size_t n = 0; n < c.values.size(); n++)
    {
      i.Update(c.elapsed);
      got.push_back(i.GetCurrent());
    }
    EXPECT_EQ(got, c.values) << "mode " << c.mode << " factor " << c.factor;
    // Whatever the case, the fraction stays in [0, 1) once whole units have been applied.
    EXPECT_GE(i.GetFraction(), 0.0f);
    EXPECT_LT(i.GetFraction(), 1.0f);
  }

  // Elapsed 0 moves nothing and keeps the fraction.
  XINTERPOLATOR i(XINTERPOLATOR_TYPE_STEPPED);
  i.SetValues(0, 10, 1.5f);
  i.Update(100);
  // After one update of 1.5 the current is 1 and the fraction is 0.5; Update(0) adds nothing to
  // either.
  i.Update(0);
  EXPECT_EQ(i.GetCurrent(), 1u);
  EXPECT_FLOAT_EQ(i.GetFraction(), 0.5f);
}

TEST_F(XInterpolatorTest, SteppingNeverLeavesTheUnsignedRange)
{
  // A negative factor walks away from the target; the value stops at 0.
  XINTERPOLATOR i(XINTERPOLATOR_TYPE_STEPPED);
  // Factor -5 at elapsed 100 would take 1 to -4; the current stops at 0 instead of wrapping to a
  // huge unsigned value.
  i.SetDirection(XINTERPOLATOR_DIRECTION_NONE);
  i.SetValues(1, 10, -5.0f);
  i.Update(100);
  EXPECT_EQ(i.GetCurrent(), 0u);
}

TEST_F(XInterpolatorTest, Limits)
{
  TRACERECORDER trace;
  XINTERPOLATOR i(XINTERPOLATOR_TYPE_IMMEDIATE);
  i.SetMaximum(50);
  i.SetMinimum(5);
  i.SetTarget(60);
  // Without limit flags, the maximum and minimum are stored but not applied.
  EXPECT_EQ(i.GetTarget(), 60u);

  i.SetLimitFlags(XINTERPOLATOR_LIMIT_MAXIMUM | XINTERPOLATOR_LIMIT_MINIMUM);
  i.SetTarget(60);
  EXPECT_EQ(i.GetTarget(), 50u);
  i.SetTarget(3);
  EXPECT_EQ(i.GetTarget(), 5u);
  i.SetTarget(20);
  EXPECT_EQ(i.GetTarget(), 20u);
  // Only the two clamped assignments write a trace line; the in-range 20 writes none.
  ASSERT_EQ(trace.lines.size(), 2u);
  EXPECT_TRUE(trace.EndsWith(0, u"Assigned over maximun: 60/50"));
  EXPECT_TRUE(trace.EndsWith(1, u"Assigned under minimun: 3/5"));
  EXPECT_EQ(trace.levels[0], 0x84);

  // Current is limited against the bounds times the multiplier: 50 × 10 = 500 caps 600, 5 × 10 =
  // 50 lifts 20, and 70 lies between.
  i.SetMultiplier(10);
  i.SetCurrent(600);
  EXPECT_EQ(i.GetCurrent(), 500u);
  i.SetCurrent(20);
  EXPECT_EQ(i.GetCurrent(), 50u);
  i.SetCurrent(70);
  EXPECT_EQ(i.GetCurrent(), 70u);
}

TEST_F(XInterpolatorTest, SerialisedRecordLayout)
{
  XINTERPOLATOR fresh(XINTERPOLATOR_TYPE_STEPPED);
  XBUFFER b;
  ASSERT_TRUE(fresh.Serialize(&b));
  ASSERT_EQ(b.GetSize(), 40u);
  std::vector<unsigned char> expected;
  // Five big-endian words: the serialization flags (0xFF by default), type 3 for stepped, then
  // three words that are zero on a fresh object.
  for(unsigned int v : {0xFFu, 3u, 0u, 0u, 0u}) for(unsigned char c : Big(v)) expected.push_back(c);
  for(unsigned char c : Machine(0.0f)) expected.push_back(c);
  // After the factor come four big-endian words: maximum and minimum 0, multiplier 1, and a last
  // word of 1.
  for(unsigned int v : {0u, 0u, 1u, 1u}) for(unsigned char c : Big(v)) expected.push_back(c);
  EXPECT_EQ(Bytes(b), expected);

  XINTERPOLATOR i(XINTERPOLATOR_TYPE_STEPPED);
  i.SetDirection(2);
  i.SetValues(0x01020304, 0x0A0B0C0D, 1.5f);
  i.SetMaximum(0xFFFFFFF0);
  i.SetMinimum(7);
  i.SetMultiplier(9);
  i.SetMode(2);
  i.SetLimitFlags(6);
  // Neither the limit flags 6 nor the fraction 0.25 appear in the bytes checked below.
  i.SetFraction(0.25f);
  // An existing buffer is resized and overwritten from the start.
  XBUFFER other(100, false);
  other.SetPosition(50);
  ASSERT_TRUE(i.Serialize(&other));
  ASSERT_EQ(other.GetSize(), 40u);
  expected.clear();
  // The third word holds 2, and the current and target follow as set.
  for(unsigned int v : {0xFFu, 3u, 2u, 0x01020304u, 0x0A0B0C0Du}) for(unsigned char c : Big(v)) expected.push_back(c);
  for(unsigned char c : Machine(1.5f)) expected.push_back(c);
  // Maximum, minimum and multiplier, then a last word holding 2.
  for(unsigned int v : {0xFFFFFFF0u, 7u, 9u, 2u}) for(unsigned char c : Big(v)) expected.push_back(c);
  EXPECT_EQ(Bytes(other), expected);
  EXPECT_FALSE(i.Serialize(nullptr));
}

TEST_F(XInterpolatorTest, DeserialiseTakesWhatTheFlagsSelect)
{
  XINTERPOLATOR source(XINTERPOLATOR_TYPE_STEPPED);
  source.SetValues(3, 9, 2.5f);
  source.SetMaximum(40);
  source.SetMinimum(2);
  source.SetMultiplier(4);
  source.SetMode(2);
  source.SetDirection(1);
  XBUFFER b;
  ASSERT_TRUE(source.Serialize(&b));

  XINTERPOLATOR all(0);
  // The source's default flags 0xFF select every field the record carries, so the type-0 receiver
  // takes type 3 and all the values.
  ASSERT_TRUE(all.Deserialize(&b));
  EXPECT_EQ(all.GetType(), 3);
  EXPECT_EQ(all.GetCurrent(), 3u);
  EXPECT_EQ(all.GetTarget(), 9u);
  EXPECT_EQ(all.GetFactor(), 2.5f);
  EXPECT_EQ(all.GetMaximum(), 40u);
  EXPECT_EQ(all.GetMinimum(), 2u);
  EXPECT_EQ(all.GetMultiplier(), 4u);
  EXPECT_EQ(all.GetMode(), 2u);
  // The direction is not taken.
  EXPECT_EQ(all.GetDirection(), 0u);

  // Flags 0 change nothing but the flags themselves.
  source.SetSerializationFlags(0);
  ASSERT_TRUE(source.Serialize(&b));
  XINTERPOLATOR none(XINTERPOLATOR_TYPE_IMMEDIATE);
  none.SetValues(10, 4, 1.0f);
  none.SetMaximum(8);
  // With no fields selected, type, target and maximum keep the receiver's own values.
  ASSERT_TRUE(none.Deserialize(&b));
  EXPECT_EQ(none.GetSerializationFlags(), 0u);
  EXPECT_EQ(none.GetType(), 1);
  EXPECT_EQ(none.GetTarget(), 4u);
  EXPECT_EQ(none.GetMaximum(), 8u);
  // Update(0) ran: the immediate kind came down to the target.
  EXPECT_EQ(none.GetCurrent(), 4u);

  // Target and current go through the limits of the receiver.
  source.SetSerializationFlags(XINTERPOLATOR_SERIALIZE_TARGET | XINTERPOLATOR_SERIALIZE_CURRENT);
  source.SetValues(100, 100, 0);
  ASSERT_TRUE(source.Serialize(&b));
  XINTERPOLATOR limited(0);
  limited.SetMaximum(10);
  limited.SetMultiplier(2);
  limited.SetLimitFlags(XINTERPOLATOR_LIMIT_MAXIMUM);
  // Target is capped at maximum 10; current is capped at 10 × 2 = 20, the maximum scaled by the
  // multiplier.
  ASSERT_TRUE(limited.Deserialize(&b));
  EXPECT_EQ(limited.GetTarget(), 10u);
  EXPECT_EQ(limited.GetCurrent(), 20u);

  // A short record is refused and changes nothing.
  XBUFFER shortrecord(39, false);
  XINTERPOLATOR untouched(1);
  untouched.SetValues(5, 6, 0);
  // 39 bytes is one short of the 40-byte record, so Deserialize fails and leaves flags and values
  // as they were.
  EXPECT_FALSE(untouched.Deserialize(&shortrecord));
  EXPECT_EQ(untouched.GetSerializationFlags(), 0xFFu);
  EXPECT_EQ(untouched.GetCurrent(), 5u);
  EXPECT_FALSE(untouched.Deserialize(nullptr));
}

TEST_F(XInterpolatorTest, CopyRules)
{
  XINTERPOLATOR a(XINTERPOLATOR_TYPE_IMMEDIATE);
  a.SetValues(10, 4, 2.0f);
  a.SetMultiplier(7);
  a.SetFraction(0.5f);
  a.SetSerializationFlags(3);
  a.SetLimitFlags(2);
  a.SetMaximum(30);

  // The copy constructor copies everything as it is.
  XINTERPOLATOR copy(a);
  EXPECT_EQ(copy.GetCurrent(), 10u);
  EXPECT_EQ(copy.GetMultiplier(), 7u);
  EXPECT_EQ(copy.GetSerializationFlags(), 3u);

  // CopyFrom leaves multiplier, fraction and flags, then updates.
  XINTERPOLATOR b(0);
  // b takes type 1, current, target, factor, maximum and limit flags from a. It keeps its own
  // multiplier 1, fraction 0 and flags 0xFF, and the update brings the immediate current from 10
  // down to 4.
  ASSERT_TRUE(b.CopyFrom(&a));
  EXPECT_EQ(b.GetType(), 1);
  EXPECT_EQ(b.GetCurrent(), 4u);
  EXPECT_EQ(b.GetFactor(), 2.0f);
  EXPECT_EQ(b.GetMaximum(), 30u);
  EXPECT_EQ(b.GetLimitFlags(), 2u);
  EXPECT_EQ(b.GetMultiplier(), 1u);
  EXPECT_EQ(b.GetFraction(), 0.0f);
  EXPECT_EQ(b.GetSerializationFlags(), 0xFFu);
  EXPECT_FALSE(b.CopyFrom(nullptr));

  XINTERPOLATOR c(0);
  // Assignment follows the CopyFrom rules, not the copy constructor's: current updates to 4 and
  // the multiplier stays 1.
  c = a;
  EXPECT_EQ(c.GetCurrent(), 4u);
  EXPECT_EQ(c.GetMultiplier(), 1u);

  XINTERPOLATOR d(0);
  // CopyTo fills d the same way and leaves a unchanged at 10.
  ASSERT_TRUE(a.CopyTo(&d));
  EXPECT_EQ(d.GetCurrent(), 4u);
  EXPECT_EQ(a.GetCurrent(), 10u);
  EXPECT_FALSE(a.CopyTo(nullptr));
}

TEST_F(XInterpolatorTest, SerializeRawBlocks)
{
  unsigned char two[2] = {1, 2};
  unsigned char three[3] = {3, 4, 5};
  XSERIALIZEITEM items[] = {{two, 2}, {three, 3}};
  XSERIALIZE s;
  XBUFFER b;
  b.Add(static_cast<unsigned char>(0xEE));
  // With false, the blocks are written in order after the byte already added.
  ASSERT_TRUE(s.Serialize(items, 2, &b, false));
  EXPECT_EQ(Bytes(b), (std::vector<unsigned char>{0xEE, 1, 2, 3, 4, 5}));

  unsigned char rtwo[2] = {};
  unsigned char rthree[3] = {};
  XSERIALIZEITEM back[] = {{rtwo, 2}, {rthree, 3}};
  b.SetPosition(1);
  // With true, the blocks are filled from position 1 onward and the size stays 6.
  ASSERT_TRUE(s.Serialize(back, 2, &b, true));
  EXPECT_EQ(memcmp(two, rtwo, 2), 0);
  EXPECT_EQ(memcmp(three, rthree, 3), 0);
  EXPECT_EQ(b.GetSize(), 6u);

  // Reading past the data fails instead of leaving blocks unfilled.
  b.SetPosition(3);
  // From position 3 only three bytes remain, but five are needed.
  EXPECT_FALSE(s.Serialize(back, 2, &b, true));

  // Null items, a count of 0, a null buffer, or a block of size 0 each make Serialize return
  // false.
  EXPECT_FALSE(s.Serialize(nullptr, 2, &b, false));
  EXPECT_FALSE(s.Serialize(items, 0, &b, false));
  EXPECT_FALSE(s.Serialize(items, 2, nullptr, false));
  XSERIALIZEITEM empty[] = {{two, 0}};
  EXPECT_FALSE(s.Serialize(empty, 1, &b, false));
}
