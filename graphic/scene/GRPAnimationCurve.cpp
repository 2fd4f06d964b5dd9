// One keyed animation channel.

#include "GRPAnimationCurve.h"

#include "base/XString.h"
#include "GRPBezierSpline.h"
#include "GRPSpline.h"

GRPANIMATIONCURVE::GRPANIMATIONCURVE()
{
  type = 2;
  enabled = 1;
  value = 0.0f;
  cachedpairindex = 0;
  firstkeytime = INT64_MAX;
  lastkeytime = INT64_MIN;
  firstvalue = 0.0f;
  lastvalue = 0.0f;
  keycount = 0;
  segmentcount = 0;
  attributecount = 0;
  pairstart = 0.0;
  pairend = 0.0;
}

GRPANIMATIONCURVE::~GRPANIMATIONCURVE()
{
  DeleteSegments();
}

void GRPANIMATIONCURVE::DeleteSegments()
{
  segments.DeleteContents();
  segments.DeleteAll();
}

void GRPANIMATIONCURVE::GetKeyAttribute(int key, uint64_t& flags, int& dataindex)
{
  flags = 0;
  dataindex = 0;
  uint32_t groups = attributerefcount.GetSize();
  if (groups == 0 || attributerefcount.Get(0) == 0) return;

  int64_t k = key;
  uint32_t g = 0;
  // A key beyond the counted keys uses the last group.
  while (g + 1 < groups && k >= static_cast<int64_t>(attributerefcount.Get(g)))
  {
    k -= attributerefcount.Get(g);
    g++;
  }

  if (g < attributeflags.GetSize())
    flags = attributeflags.Get(g);
  else
    flags = attributeflags.GetSize() ? attributeflags.Get(attributeflags.GetSize() - 1) : 0;
  dataindex = static_cast<int>(4 * g);
}

// The float whose bit pattern is held in the low 32 bits of an attribute
// data entry.
static float AttributeFloat(int64_t entry)
{
  uint32_t bits = static_cast<uint32_t>(static_cast<uint64_t>(entry) & 0xFFFFFFFFu);
  float result;
  static_assert(sizeof(result) == sizeof(bits));
  __builtin_memcpy(&result, &bits, sizeof(bits));
  return result;
}

void GRPANIMATIONCURVE::CreateSegments()
{
  // A second call rebuilds from scratch instead of appending.
  DeleteSegments();
  keyflags.DeleteAll();

  if (keytimes.GetSize())
  {
    firstkeytime = keytimes.Get(0);
    lastkeytime = keytimes.Get(keytimes.GetSize() - 1);
  }
  if (keyvalues.GetSize())
  {
    firstvalue = static_cast<float>(keyvalues.Get(0));
    lastvalue = static_cast<float>(keyvalues.Get(keyvalues.GetSize() - 1));
  }
  attributecount = static_cast<int>(attributeflags.GetSize());
  keycount = static_cast<int>(keyvalues.GetSize());
  segmentcount = 0;

  if (keytimes.GetSize() == 1)
  {
    if (attributeflags.GetSize()) attributeflags.Set(0, GRPANIMATIONCURVE_FLAG_CONSTANT);
    if (keyflags.GetSize()) keyflags.Set(0, GRPANIMATIONCURVE_FLAG_CONSTANT);
    return;
  }

  const float T = static_cast<float>(GRPANIMATION_TICKSPERSECOND);
  int pairs = static_cast<int>(keytimes.GetSize()) - 1;
  if (pairs <= 0) return;

  // One key flag and one segment slot per pair: both vectors take their
  // final size in one allocation instead of growing ten entries at a time,
  // which copied them over and over on long curves.
  keyflags.SetGrowStep(static_cast<uint32_t>(pairs));
  segments.SetGrowStep(static_cast<uint32_t>(pairs));

  // The attribute group of each pair, found as GetKeyAttribute finds it but
  // walked along with the pairs instead of from the first group each time.
  const uint32_t groups = attributerefcount.GetSize();
  const bool grouped = groups && attributerefcount.Get(0) != 0;
  uint32_t group = 0;
  int64_t groupstart = 0;

  // The path of a cubic pair: four anchors of type 2, which every pair sets
  // to its own control points before its segment is built from them.
  GRPSPLINE spline;
  GRPANCHORPOINT* anchors[4] = {};

  for (int i = 0; i < pairs; i++)
  {
    uint64_t F = 0;
    int d = 0;
    if (grouped)
    {
      // A key beyond the counted keys stays in the last group.
      while (group + 1 < groups && i - groupstart >= static_cast<int64_t>(attributerefcount.GetUnchecked(group)))
      {
        groupstart += attributerefcount.GetUnchecked(group);
        group++;
      }
      if (group < attributeflags.GetSize())
        F = attributeflags.GetUnchecked(group);
      else
        F = attributeflags.GetSize() ? attributeflags.GetUnchecked(attributeflags.GetSize() - 1) : 0;
      d = static_cast<int>(4 * group);
    }

    keyflags.Add(static_cast<int>(F & GRPANIMATIONCURVE_FLAG_INTERPOLATION));
    // One slot per pair, so that a segment is found by its pair's index.
    segments.Add(nullptr);

    int64_t t0 = keytimes.Get(i);
    int64_t t1 = keytimes.Get(i + 1);
    int64_t dt = GRPANIMATION_SubtractTicks(t1, t0);

    if (F & (GRPANIMATIONCURVE_FLAG_CONSTANT | GRPANIMATIONCURVE_FLAG_LINEAR)) continue;

    float rightslope = 0.0f;
    float rightweight = 0.0f;
    float leftslope = 0.0f;
    float leftweight = 0.0f;

    if (F & GRPANIMATIONCURVE_FLAG_TANGENT_AUTO)
    {
      rightslope = 0.0f;
      rightweight = 0.33f;
      leftslope = 0.0f;
      leftweight = 0.33f;
    }
    else if (F & GRPANIMATIONCURVE_FLAG_TANGENT_USER)
    {
      // Entries beyond the end of the data read as 0 (Get gives 0).
      uint64_t W = (F & GRPANIMATIONCURVE_FLAG_WEIGHTED_RIGHT) ? static_cast<uint64_t>(attributedata.Get(d + 2)) : 0;
      rightslope = AttributeFloat(attributedata.Get(d));
      rightweight = static_cast<float>(W & 0xFFFF) / 10000.0f;
      leftslope = AttributeFloat(attributedata.Get(d + 1));
      leftweight = static_cast<float>((W >> 16) & 0xFFFF) / 10000.0f;
    }
    else if (F & GRPANIMATIONCURVE_FLAG_TANGENT_TCB)
    {
      GRPANIMATION_TRACE(0x83, u"GRPANIMATIONCURVE:: Warning! Unsupported TCB Curve detected on node %lld %s on index %lld", static_cast<long long>(GetTag()),
                         GetName()->Get(), static_cast<long long>(i));
      break;
    }
    else
    {
      GRPANIMATION_TRACE(0x83, u"GRPANIMATIONCURVE:: Warning! unknown flag type %lld on curve  %lld:%s on index %lld", static_cast<long long>(F),
                         static_cast<long long>(GetTag()), GetName()->Get(), static_cast<long long>(i));
      break;
    }

    // Control points in the plane x = frames at 30 per second, y = value.
    float p0x = static_cast<float>(t0) / T * 30.0f;
    float p0y = static_cast<float>(keyvalues.Get(i));
    float p3x = static_cast<float>(t1) / T * 30.0f;
    float p3y = static_cast<float>(keyvalues.Get(i + 1));
    double u = static_cast<double>(dt) / static_cast<double>(GRPANIMATION_TICKSPERSECOND) * 30.0;

    float p1x = p0x + static_cast<float>(u) * rightweight;
    float p1y = p0y + static_cast<float>(dt) * rightweight * rightslope / T;
    float p2x = p3x - static_cast<float>(u) * leftweight;
    float p2y = p3y - static_cast<float>(dt) * leftweight * leftslope / T;

    if (!anchors[0])
    {
      for (GRPANCHORPOINT*& anchor : anchors)
      {
        anchor = new GRPANCHORPOINT(2);
        if (!spline.anchorpoints.Add(anchor))
        {
          delete anchor;
          anchor = nullptr;
        }
      }
    }
    const float xs[4] = {p0x, p1x, p2x, p3x};
    const float ys[4] = {p0y, p1y, p2y, p3y};
    for (int p = 0; p < 4; p++)
    {
      if (!anchors[p]) continue;
      anchors[p]->value.x = xs[p];
      anchors[p]->value.y = ys[p];
    }

    GRPBEZIERCURVE* segment = new GRPBEZIERCURVE();
    segment->CreateFromPath(&spline);
    segments.Set(static_cast<uint32_t>(i), segment);
    segmentcount++;
  }
}

bool GRPANIMATIONCURVE::Update(int64_t t)
{
  if (!enabled) return false;

  bool singlekey = (keytimes.GetSize() == 1);

  if (t >= lastkeytime)
  {
    value = lastvalue;
    if (singlekey) enabled = 0;
    return true;
  }

  if (t <= firstkeytime)
  {
    value = firstvalue;
    if (singlekey) enabled = 0;
    return true;
  }

  // Pairs need both key times.
  int lastpair = keycount - 2;
  if (lastpair > static_cast<int>(keytimes.GetSize()) - 2) lastpair = static_cast<int>(keytimes.GetSize()) - 2;

  for (int i = cachedpairindex; i <= lastpair; i++)
  {
    if (i < 0) continue;
    if (keytimes.Get(i) <= t && t < keytimes.Get(i + 1))
    {
      EvaluatePair(i, t);
      return true;
    }
  }
  for (int i = 0; i < cachedpairindex && i <= lastpair; i++)
  {
    if (keytimes.Get(i) <= t && t < keytimes.Get(i + 1))
    {
      EvaluatePair(i, t);
      return true;
    }
  }

  cachedpairindex = 0;
  return true;
}

void GRPANIMATIONCURVE::EvaluatePair(int i, int64_t t)
{
  pairstart = static_cast<double>(keytimes.Get(i));
  pairend = static_cast<double>(keytimes.Get(i + 1));
  int flags = keyflags.Get(static_cast<uint32_t>(i));
  cachedpairindex = i;

  if (flags & GRPANIMATIONCURVE_FLAG_CUBIC)
  {
    double span = pairend - pairstart;
    if (span == 0.0) return;
    float u = static_cast<float>((static_cast<double>(t) - pairstart) / span);
    GRPBEZIERSPLINE* segment = segments.Get(static_cast<uint32_t>(i));
    if (segment) value = segment->GetY(u);
  }
  else if (flags & GRPANIMATIONCURVE_FLAG_LINEAR)
  {
    double v0 = keyvalues.Get(static_cast<uint32_t>(i));
    double v1 = keyvalues.Get(static_cast<uint32_t>(i + 1));
    value = static_cast<float>(v0 + (v1 - v0) * (static_cast<double>(t) - pairstart) / (pairend - pairstart));
  }
  else if (flags & GRPANIMATIONCURVE_FLAG_CONSTANT)
  {
    value = static_cast<float>(keyvalues.Get(static_cast<uint32_t>(i)));
  }
}
