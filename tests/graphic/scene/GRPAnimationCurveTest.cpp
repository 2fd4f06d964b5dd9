// Key attributes, Bezier segment building and curve evaluation; animation
// nodes writing curve values into their targets.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "GRPAnimation.h"
#include "GRPAnimationControl.h"
#include "GRPAnimationCurve.h"
#include "GRPAnimationLayer.h"
#include "GRPAnimationNode.h"
#include "GRPAnimationStack.h"
#include "GRPAnimationTestTools.h"
#include "GRPBezierSpline.h"

namespace
{
// T is one second in animation ticks; key times below are multiples or fractions of it, so
// expected values depend only on how far into a pair a time lies.
const int64_t T = GRPANIMATION_TICKSPERSECOND;

// The cubic flag words combine the cubic bit 0x8 with a tangent-mode bit; after building, each
// pair's key flag keeps only the interpolation bit, 0x4 or 0x8, as the long-curve test checks.
const uint64_t LINEAR = 0x4;
const uint64_t CONSTANT = 0x2;
const uint64_t CUBICAUTO = 0x8 | 0x100;
const uint64_t CUBICUSER = 0x8 | 0x400;
const uint64_t CUBICTCB = 0x8 | 0x200;
const uint64_t WEIGHTEDRIGHT = 0x1000000;

// Copies the float's 32 bits into an unsigned integer and zero-extends it, so a slope can be
// stored in the int64 attribute data list.
int64_t FloatBits(float f)
{
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof(bits));
  return static_cast<int64_t>(bits);
}

struct KEY
{
  int64_t time;
  double value;
};

// A curve with the given keys, one attribute group per entry of 'groups'
// (flags, number of keys), and its segments built.
void Fill(GRPANIMATIONCURVE& curve, std::initializer_list<KEY> keys, std::initializer_list<std::pair<uint64_t, unsigned>> groups,
          std::initializer_list<int64_t> data = {})
{
  // Times and values are appended in step, so index k of both lists describes the same key.
  for (auto& k : keys)
  {
    curve.GetKeyTimes()->Add(k.time);
    curve.GetKeyValues()->Add(k.value);
  }
  // Each group pairs a flag word with the number of consecutive keys it covers.
  for (auto& g : groups)
  {
    curve.GetAttributeFlags()->Add(g.first);
    curve.GetAttributeRefCount()->Add(g.second);
  }
  for (auto d : data) curve.GetAttributeData()->Add(d);
  // Segments are built last because CreateSegments reads the keys, flags and data added above.
  curve.CreateSegments();
}

// 10 (3u^2 - 2u^3): a flat ease from 0 to 10.
double Ease(double u)
{
  // The value a two-key cubic pair from 0 to 10 with flat handles is expected to give at fraction
  // u; u = 0.25 gives 10 × (0.1875 − 0.03125) = 1.5625.
  return 10.0 * (3 * u * u - 2 * u * u * u);
}
}  // namespace

TEST(GRPAnimationCurve, KeyAttributeGroups)
{
  GRPANIMATIONCURVE curve;
  // Seeded with 99 so the test sees GetKeyAttribute overwrite both outputs with 0 on a curve that
  // has no groups.
  uint64_t flags = 99;
  int data = 99;
  curve.GetKeyAttribute(0, flags, data);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(data, 0);

  // Counts 2 then 3: keys 0 and 1 fall in the first group and keys from 2 on in the second,
  // including keys 4 and 7, which lie past the five keys counted.
  curve.GetAttributeRefCount()->Add(2);
  curve.GetAttributeRefCount()->Add(3);
  curve.GetAttributeFlags()->Add(0xA);
  curve.GetAttributeFlags()->Add(0xB);
  struct
  {
    int key;
    uint64_t flags;
    int data;
  } table[] = {{0, 0xA, 0}, {1, 0xA, 0}, {2, 0xB, 4}, {4, 0xB, 4}, {7, 0xB, 4}};
  for (auto& row : table)
  {
    curve.GetKeyAttribute(row.key, flags, data);
    EXPECT_EQ(flags, row.flags) << "key " << row.key;
    EXPECT_EQ(data, row.data) << "key " << row.key;
  }

  // Fewer flag words than groups: the last flag word serves.
  curve.GetAttributeFlags()->DeleteIndex(1);
  // With the second flag word removed, key 3 still belongs to the second group (data 4) but takes
  // the only remaining flag word, 0xA.
  curve.GetKeyAttribute(3, flags, data);
  EXPECT_EQ(flags, 0xAu);
  EXPECT_EQ(data, 4);

  // A first count of 0 means no attributes.
  GRPANIMATIONCURVE zero;
  zero.GetAttributeRefCount()->Add(0);
  zero.GetAttributeFlags()->Add(0xA);
  zero.GetKeyAttribute(1, flags, data);
  EXPECT_EQ(flags, 0u);
}

TEST(GRPAnimationCurve, LinearAndConstantPairs)
{
  GRPANIMATIONCURVE linear;
  // Two keys, 0 at time 0 and 10 at T, under one linear group.
  Fill(linear, {{0, 0.0}, {T, 10.0}}, {{LINEAR, 2}});
  EXPECT_EQ(linear.GetType(), 2);
  EXPECT_EQ(linear.GetFirstKeyTime(), 0);
  EXPECT_EQ(linear.GetLastKeyTime(), T);
  EXPECT_EQ(linear.GetKeyCount(), 2);
  // A linear pair builds no Bezier segment, yet the key flags list still holds one entry for the
  // single pair.
  EXPECT_EQ(linear.GetSegmentCount(), 0);
  ASSERT_EQ(linear.GetKeyFlags()->GetSize(), 1u);
  EXPECT_EQ(linear.GetKeyFlags()->Get(0), 0x4);

  struct
  {
    int64_t t;
    float value;
  } table[] = {{23093079000LL, 5.0f}, {T / 4, 2.5f}, {0, 0.0f}, {-T, 0.0f}, {T, 10.0f}, {5 * T, 10.0f}};
  for (auto& row : table)
  {
    EXPECT_TRUE(linear.Update(row.t));
    EXPECT_FLOAT_EQ(linear.GetValue(), row.value) << "t " << row.t;
  }

  GRPANIMATIONCURVE constant;
  // A constant pair holds its first key's value across the pair: T/2 gives 1 and 3T/2 gives 3.
  Fill(constant, {{0, 1.0}, {T, 3.0}, {2 * T, 7.0}}, {{CONSTANT, 3}});
  EXPECT_TRUE(constant.Update(T / 2));
  EXPECT_EQ(constant.GetValue(), 1.0f);
  EXPECT_TRUE(constant.Update(3 * T / 2));
  EXPECT_EQ(constant.GetValue(), 3.0f);
  // The cached index records the pair used by the last Update, pair 1 for 3T/2.
  EXPECT_EQ(constant.GetCachedPairIndex(), 1);
  // Going back finds the earlier pair again from the start of the list.
  EXPECT_TRUE(constant.Update(T / 3));
  EXPECT_EQ(constant.GetValue(), 1.0f);
  EXPECT_EQ(constant.GetCachedPairIndex(), 0);
}

TEST(GRPAnimationCurve, AutoTangentsGiveAFlatEase)
{
  GRPANIMATIONCURVE curve;
  Fill(curve, {{0, 0.0}, {T, 10.0}}, {{CUBICAUTO, 2}});
  // Auto tangents on the only pair build exactly one Bezier segment.
  ASSERT_EQ(curve.GetSegmentCount(), 1);
  GRPBEZIERCURVE* segment = dynamic_cast<GRPBEZIERCURVE*>(curve.GetSegments()->Get(0));
  ASSERT_NE(segment, nullptr);
  // x runs from 0 to 30 across the pair and the inner handles sit at 9.9 and 20.1, that is 0.33
  // and 0.67 of the span; flat handles keep y at the key values 0 and 10.
  EXPECT_FLOAT_EQ(segment->control[0].x, 0.0f);
  EXPECT_FLOAT_EQ(segment->control[1].x, 9.9f);
  EXPECT_FLOAT_EQ(segment->control[1].y, 0.0f);
  EXPECT_FLOAT_EQ(segment->control[2].x, 20.1f);
  EXPECT_FLOAT_EQ(segment->control[2].y, 10.0f);
  EXPECT_FLOAT_EQ(segment->control[3].x, static_cast<float>(T) / static_cast<float>(T) * 30.0f);

  // The quarter, half and three-quarter points match Ease within 1e-4; u = 0.5 gives 5.
  for (double u : {0.25, 0.5, 0.75})
  {
    EXPECT_TRUE(curve.Update(static_cast<int64_t>(u * T)));
    EXPECT_NEAR(curve.GetValue(), Ease(u), 1e-4) << "u " << u;
  }
}

TEST(GRPAnimationCurve, UserTangentWeightsComeFromThePackedWord)
{
  // Slope 10 per second on both sides, weights 3333 / 10000 each.
  GRPANIMATIONCURVE weighted;
  // The data words are the slope leaving the first key, the slope entering the second, the packed
  // weight word and a 0 word.
  Fill(weighted, {{0, 0.0}, {T, 10.0}}, {{CUBICUSER | WEIGHTEDRIGHT, 2}}, {FloatBits(10.0f), FloatBits(10.0f), 0x0D050D05, 0});
  GRPBEZIERCURVE* segment = dynamic_cast<GRPBEZIERCURVE*>(weighted.GetSegments()->Get(0));
  ASSERT_NE(segment, nullptr);
  // A handle moves weight × 30 in x and weight × pair length in seconds × slope in y: 0.3333 × 1 ×
  // 10 = 3.333.
  EXPECT_NEAR(segment->control[1].x, 30.0f * 0.3333f, 1e-4);
  EXPECT_NEAR(segment->control[1].y, 3.333f, 1e-3);
  EXPECT_NEAR(segment->control[2].x, 30.0f - 30.0f * 0.3333f, 1e-4);
  EXPECT_NEAR(segment->control[2].y, 10.0f - 3.333f, 1e-3);

  // Different weights on the two sides: low half right, high half left.
  GRPANIMATIONCURVE mixed;
  // Low half 1000 gives a right weight of 0.1, so x = 3 and y = 0.1 × 3 = 0.3. High half 5000
  // gives a left weight of 0.5, so x = 30 − 15 = 15 and y = 10 − 0.5 × 6 = 7.
  Fill(mixed, {{0, 0.0}, {T, 10.0}}, {{CUBICUSER | WEIGHTEDRIGHT, 2}}, {FloatBits(3.0f), FloatBits(6.0f), (5000 << 16) | 1000, 0});
  segment = dynamic_cast<GRPBEZIERCURVE*>(mixed.GetSegments()->Get(0));
  ASSERT_NE(segment, nullptr);
  EXPECT_NEAR(segment->control[1].x, 3.0f, 1e-4);
  EXPECT_NEAR(segment->control[1].y, 0.1f * 3.0f, 1e-4);
  EXPECT_NEAR(segment->control[2].x, 15.0f, 1e-4);
  EXPECT_NEAR(segment->control[2].y, 10.0f - 0.5f * 6.0f, 1e-4);

  // Without the weighted-right flag both weights are 0: the handles sit on
  // the keys, whatever the slopes and the weight word say.
  GRPANIMATIONCURVE unweighted;
  // A different high bit stands in place of WEIGHTEDRIGHT, with large slopes, to show that neither
  // the slopes nor the weight word move the handles.
  Fill(unweighted, {{0, 0.0}, {T, 10.0}}, {{CUBICUSER | 0x2000000, 2}}, {FloatBits(50.0f), FloatBits(50.0f), 0x0D050D05, 0});
  segment = dynamic_cast<GRPBEZIERCURVE*>(unweighted.GetSegments()->Get(0));
  ASSERT_NE(segment, nullptr);
  EXPECT_EQ(segment->control[1].x, segment->control[0].x);
  EXPECT_EQ(segment->control[1].y, segment->control[0].y);
  EXPECT_EQ(segment->control[2].x, segment->control[3].x);
  EXPECT_EQ(segment->control[2].y, segment->control[3].y);
  // With the handles on the keys, the value at T/4 still equals Ease(0.25).
  EXPECT_TRUE(unweighted.Update(T / 4));
  EXPECT_NEAR(unweighted.GetValue(), Ease(0.25), 1e-4);

  // Missing attribute data reads as 0.
  GRPANIMATIONCURVE nodata;
  Fill(nodata, {{0, 0.0}, {T, 10.0}}, {{CUBICUSER | WEIGHTEDRIGHT, 2}});
  // With no data words the weighted segment is still built.
  EXPECT_EQ(nodata.GetSegmentCount(), 1);
}

TEST(GRPAnimationCurve, SingleKeyCurveIsEvaluatedOnce)
{
  GRPANIMATIONCURVE curve;
  Fill(curve, {{5 * T, 4.0}}, {{CUBICAUTO, 1}});
  // Building rewrites the group flag of a one-key curve to 2, the CONSTANT value.
  EXPECT_EQ(curve.GetAttributeFlags()->Get(0), 2u);
  EXPECT_EQ(curve.GetSegmentCount(), 0);
  // The first Update returns true with the key's value and leaves the curve disabled, so later
  // Updates return false and keep a value set by hand.
  EXPECT_TRUE(curve.Update(0));
  EXPECT_EQ(curve.GetValue(), 4.0f);
  EXPECT_FALSE(curve.IsEnabled());
  curve.SetValue(-1.0f);
  EXPECT_FALSE(curve.Update(9 * T));
  EXPECT_EQ(curve.GetValue(), -1.0f);
}

TEST(GRPAnimationCurve, CubicPairBetweenLinearPairsUsesItsOwnSegment)
{
  GRPANIMATIONCURVE curve;
  // Groups of 1, 1 and 2 keys: pair 0 is linear, pair 1 (keys 1 to 2) is auto cubic and pair 2 is
  // linear.
  Fill(curve, {{0, 0.0}, {T, 0.0}, {2 * T, 10.0}, {3 * T, 20.0}}, {{LINEAR, 1}, {CUBICAUTO, 1}, {LINEAR, 2}});
  // The segment list has one slot per pair, null for non-cubic pairs; GetSegmentCount counts only
  // the non-null slots.
  ASSERT_EQ(curve.GetSegments()->GetSize(), 3u);
  EXPECT_EQ(curve.GetSegments()->Get(0), nullptr);
  EXPECT_NE(curve.GetSegments()->Get(1), nullptr);
  EXPECT_EQ(curve.GetSegments()->Get(2), nullptr);
  EXPECT_EQ(curve.GetSegmentCount(), 1);

  // T + T/4 is a quarter into pair 1 (0 to 10), which eases like the two-key case; 2T + T/2 is
  // halfway along the linear pair from 10 to 20, giving 15.
  EXPECT_TRUE(curve.Update(T + T / 4));
  EXPECT_NEAR(curve.GetValue(), Ease(0.25), 1e-4);
  EXPECT_TRUE(curve.Update(2 * T + T / 2));
  EXPECT_FLOAT_EQ(curve.GetValue(), 15.0f);
}

TEST(GRPAnimationCurve, TcbTangentStopsSegmentBuilding)
{
  TRACERECORDER trace;
  GRPANIMATIONCURVE curve;
  curve.SetName(u"Tcb");
  curve.SetTag(77);
  // The pair starting at key 1 uses TCB tangents.
  Fill(curve, {{0, 0.0}, {T, 10.0}, {2 * T, 20.0}, {3 * T, 30.0}}, {{CUBICAUTO, 1}, {CUBICTCB, 1}, {CUBICAUTO, 2}});
  EXPECT_TRUE(trace.Has(u"GRPANIMATIONCURVE:: Warning! Unsupported TCB Curve detected on node 77 Tcb on index 1"));
  EXPECT_EQ(trace.levels, std::vector<uint8_t>{0x83});
  // Only pair 0 got a segment; building stopped at pair 1, so pair 2's slot stays null although it
  // is auto cubic.
  EXPECT_EQ(curve.GetSegmentCount(), 1);
  EXPECT_NE(curve.GetSegments()->Get(0), nullptr);
  EXPECT_EQ(curve.GetSegments()->Get(2), nullptr);

  // The pair before keeps its segment; later cubic pairs leave the value.
  EXPECT_TRUE(curve.Update(T / 2));
  // T/2 is halfway along pair 0's ease, giving 5. At 2T + T/2 pair 2 has no segment, so the value
  // stays at the 5 computed before.
  EXPECT_NEAR(curve.GetValue(), 5.0f, 1e-4);
  EXPECT_TRUE(curve.Update(2 * T + T / 2));
  EXPECT_NEAR(curve.GetValue(), 5.0f, 1e-4);

  // An unknown tangent mode stops the same way, at the first pair.
  GRPANIMATIONCURVE unknown;
  unknown.SetName(u"Odd");
  // The cubic bit alone, without any tangent-mode bit.
  Fill(unknown, {{0, 0.0}, {T, 10.0}}, {{0x8, 2}});
  EXPECT_TRUE(trace.Has(u"GRPANIMATIONCURVE:: Warning! unknown flag type 8 on curve  0:Odd on index 0"));
  EXPECT_EQ(unknown.GetSegmentCount(), 0);
  EXPECT_TRUE(unknown.Update(T / 2));
  // No segment was built, so the value keeps its initial 0.
  EXPECT_EQ(unknown.GetValue(), 0.0f);

  // Building twice gives the same segments, not twice as many.
  curve.CreateSegments();
  EXPECT_EQ(curve.GetSegmentCount(), 1);
  // The key flags cover only pairs 0 and 1, the pairs up to where building stopped.
  EXPECT_EQ(curve.GetKeyFlags()->GetSize(), 2u);
}

// A long curve (12,345 keys at 120 a second): one key flag and one segment
// slot per pair, each vector sized once for the pairs, and the value right
// at every key and a quarter of the way to the next. With one group for
// all keys, and with a group per key alternating linear and cubic pairs.
TEST(GRPAnimationCurve, LongCurvesBuildEveryPairOnce)
{
  const uint32_t keys = 12345, pairs = keys - 1;
  const int64_t step = T / 120;
  // A sine plus the step k % 7, so neighbouring keys differ unevenly.
  auto value = [](uint32_t k) { return 10.0 * std::sin(k * 0.01) + (k % 7); };
  enum
  {
    ALLLINEAR,
    ALLCUBIC,
    ALTERNATING
  };
  for (int layout : {ALLLINEAR, ALLCUBIC, ALTERNATING})
  {
    SCOPED_TRACE(layout);
    GRPANIMATIONCURVE curve;
    for (uint32_t k = 0; k < keys; k++)
    {
      curve.GetKeyTimes()->Add(k * step);
      curve.GetKeyValues()->Add(value(k));
    }
    // A pair is cubic in every pair of the all-cubic layout, in odd pairs of the alternating one,
    // and never in the all-linear one.
    auto cubic = [&](uint32_t pair) { return layout == ALLCUBIC || (layout == ALTERNATING && pair % 2); };
    // The alternating layout uses one group per key, so pair i takes key i's flag; the other
    // layouts use a single group for all keys.
    if (layout == ALTERNATING)
      for (uint32_t k = 0; k < keys; k++)
      {
        curve.GetAttributeFlags()->Add(cubic(k) ? CUBICAUTO : LINEAR);
        curve.GetAttributeRefCount()->Add(1);
      }
    else
    {
      curve.GetAttributeFlags()->Add(layout == ALLCUBIC ? CUBICAUTO : LINEAR);
      curve.GetAttributeRefCount()->Add(keys);
    }

    // A second build gives the same as the first.
    for (int build = 0; build < 2; build++)
    {
      curve.CreateSegments();
      ASSERT_EQ(curve.GetKeyFlags()->GetSize(), pairs);
      ASSERT_EQ(curve.GetSegments()->GetSize(), pairs);
      // Capacity equal to the pair count shows each vector was sized once, and that the second
      // build neither grew nor reallocated it.
      EXPECT_EQ(curve.GetKeyFlags()->GetCapacity(), pairs);
      EXPECT_EQ(curve.GetSegments()->GetCapacity(), pairs);
    }
    uint32_t segments = 0;
    for (uint32_t i = 0; i < pairs; i++)
    {
      ASSERT_EQ(curve.GetKeyFlags()->Get(i), cubic(i) ? 0x8 : 0x4) << "pair " << i;
      ASSERT_EQ(curve.GetSegments()->Get(i) != nullptr, cubic(i)) << "pair " << i;
      if (cubic(i)) segments++;
    }
    EXPECT_EQ(curve.GetSegmentCount(), static_cast<int>(segments));
    EXPECT_EQ(curve.GetLastKeyTime(), pairs * step);

    for (uint32_t i = 0; i < pairs; i++)
    {
      const double v0 = value(i), v1 = value(i + 1);
      // At each key time the value equals that key's value.
      ASSERT_TRUE(curve.Update(i * step));
      ASSERT_NEAR(curve.GetValue(), v0, 1e-4) << "key " << i;
      // A quarter of the way: a straight line, or the flat ease of the
      // automatic tangents.
      ASSERT_TRUE(curve.Update(i * step + step / 4));
      // A linear pair moves a quarter of the way; an auto cubic pair moves 3u² − 2u³ = 0.15625 of
      // the way.
      const double u = 0.25, f = cubic(i) ? 3 * u * u - 2 * u * u * u : u;
      ASSERT_NEAR(curve.GetValue(), v0 + (v1 - v0) * f, 1e-4) << "pair " << i;
    }
    // The last key time gives the last key's value.
    ASSERT_TRUE(curve.Update(pairs * step));
    EXPECT_NEAR(curve.GetValue(), value(pairs), 1e-4);
  }
}

TEST(GRPAnimationCurve, EmptyCurveEvaluatesToItsLastValue)
{
  GRPANIMATIONCURVE curve;
  // Building with no keys: Update still returns true, the value stays 0 and the curve stays
  // enabled, unlike a one-key curve.
  curve.CreateSegments();
  EXPECT_TRUE(curve.Update(12345));
  EXPECT_EQ(curve.GetValue(), 0.0f);
  EXPECT_TRUE(curve.IsEnabled());
}

class GRPAnimationNodeTest : public ::testing::Test
{
 protected:
  GRPANIMATIONNODE node;
  ANIMATIONTESTTARGET target;
};

TEST_F(GRPAnimationNodeTest, DefaultsThenCurveValuesWithOffsets)
{
  // A new node reports type 4 and the target name "NoTargetName".
  EXPECT_EQ(node.GetType(), 4);
  EXPECT_EQ(node.GetTargetName()->Compare(u"NoTargetName"), 0);

  GRPANIMATIONCURVE curve;
  Fill(curve, {{0, 0.0}, {T, 10.0}}, {{LINEAR, 2}});
  node.SetCurveType(GRPANIMATIONCURVETYPE_SCALE);
  ASSERT_TRUE(node.AddCurve(GRPANIMATIONCURVEAXIS_Y, &curve));
  node.GetDefaultValues()->Add(GRPANIMATIONCURVEAXIS_X, 1.0f);
  node.GetDefaultValues()->Add(GRPANIMATIONCURVEAXIS_Y, 1.0f);
  node.GetDefaultValues()->Add(GRPANIMATIONCURVEAXIS_Z, 1.0f);
  node.GetOffsetValues()->Add(GRPANIMATIONCURVEAXIS_Y, 0.5f);

  // Without a target the node is inert.
  node.Update(0);

  node.SetTarget(&target);
  // Both frames expect the same list, so each node update writes the full sequence again.
  for (int frame = 0; frame < 2; frame++)
  {
    target.calls.clear();
    curve.Update(T / 2);
    node.Update(T / 2);
    // The defaults of 1 go to axes 1 to 3 first, then axis 2 gets the curve's 5 (halfway from 0 to
    // 10) plus its offset 0.5, which gives 5.5; the last field of that write is 1.0, the default
    // written just before.
    std::vector<ANIMATIONTESTVALUE> expected = {{3, 1, 1.0, 0.0}, {3, 2, 1.0, 0.0}, {3, 3, 1.0, 0.0}, {3, 2, 5.5, 1.0}};
    EXPECT_EQ(target.calls, expected) << "frame " << frame;
  }
}

TEST_F(GRPAnimationNodeTest, RefusedValueDisablesOnlyThatCurve)
{
  GRPANIMATIONCURVE x, y;
  Fill(x, {{0, 1.0}, {T, 1.0}}, {{LINEAR, 2}});
  Fill(y, {{0, 2.0}, {T, 2.0}}, {{LINEAR, 2}});
  node.SetCurveType(1);
  node.AddCurve(1, &x);
  node.AddCurve(2, &y);
  ANIMATIONTESTTARGET extra;
  node.GetExtraTargets()->Add(&extra);
  node.SetTarget(&target);
  // The target refuses values on channel 2, the axis driven by y.
  target.refused = 2;

  x.Update(0);
  y.Update(0);
  node.Update(0);
  EXPECT_TRUE(x.IsEnabled());
  // Only the curve whose value was refused is disabled.
  EXPECT_FALSE(y.IsEnabled());
  // The extra target got the value before the target refused it.
  EXPECT_EQ(extra.Last(2), 2.0);

  target.calls.clear();
  // On the next update only channel 1 is written, because y is now disabled.
  node.Update(0);
  ASSERT_EQ(target.calls.size(), 1u);
  EXPECT_EQ(target.calls[0].channel, 1);
}

TEST_F(GRPAnimationNodeTest, AttachTargetRegistersMatchingCurvesWithTheControl)
{
  ANIMATIONTESTFACTORYSCOPE scope;
  GRPANIMATIONCONTROL control;
  GRPANIMATIONSTACK* stack = new GRPANIMATIONSTACK();
  control.AddStack(stack, 0);
  GRPANIMATIONLAYER* layer = new GRPANIMATIONLAYER();
  stack->AddLayer(layer);
  GRPANIMATIONNODE* owned = new GRPANIMATIONNODE();
  layer->AddNode(owned);
  EXPECT_EQ(owned->GetLayer(), layer);

  GRPANIMATIONCURVE* tx = new GRPANIMATIONCURVE();
  GRPANIMATIONCURVE* rz = new GRPANIMATIONCURVE();
  tx->SetName(u"Lcl Translation.X");
  rz->SetName(u"Lcl Rotation.Z");
  // tx has keys at −T and 3T; rz has no keys, so the layer's window comes from tx alone.
  Fill(*tx, {{-T, 0.0}, {3 * T, 1.0}}, {{LINEAR, 2}});
  ASSERT_TRUE(owned->AddCurve(1, tx));
  ASSERT_TRUE(owned->AddCurve(3, rz));
  // The layer owns the curves and its window grew to the keys.
  EXPECT_EQ(layer->GetCurves()->GetSize(), 2u);
  EXPECT_EQ(layer->GetMinTime(), -T);
  EXPECT_EQ(layer->GetMaxTime(), 3 * T);

  TRACERECORDER trace;
  target.SetName(u"Box");
  // A null target fails. "Scaling" matches neither curve name, and "translation" fails on case.
  // "Lcl" is a prefix of both names and succeeds.
  EXPECT_FALSE(owned->AttachTarget(u"Translation", nullptr));
  EXPECT_FALSE(owned->AttachTarget(u"Scaling", &target));
  EXPECT_FALSE(owned->AttachTarget(u"translation", &target));
  EXPECT_TRUE(owned->AttachTarget(u"Lcl", &target));
  // Both curves matched, giving two extra targets on the node and two targets on the control, with
  // the node first.
  EXPECT_EQ(owned->GetExtraTargets()->GetSize(), 2u);
  EXPECT_EQ(control.GetTargets()->GetSize(), 2u);
  EXPECT_EQ(control.GetTargets()->GetElement(0), owned);
  EXPECT_TRUE(trace.Has(u"Attaching animation Lcl to animation target Box"));
  // The attach produced exactly two trace lines.
  EXPECT_EQ(trace.lines.size(), 2u);
}
