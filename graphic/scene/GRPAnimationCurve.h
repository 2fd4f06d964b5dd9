// One keyed animation channel: key times in ticks, key values and per-key
// interpolation and tangent attributes. CreateSegments turns every cubic key
// pair into a Bezier segment once; Update evaluates the curve at a time.
#pragma once

#include <cstdint>

#include "base/XBase.h"
#include "base/XVector.h"
#include "GRPAnimation.h"
#include "GRPNamed.h"

class GRPBEZIERSPLINE;

// Key attribute flag bits.
#define GRPANIMATIONCURVE_FLAG_CONSTANT 0x2
#define GRPANIMATIONCURVE_FLAG_LINEAR 0x4
#define GRPANIMATIONCURVE_FLAG_CUBIC 0x8
#define GRPANIMATIONCURVE_FLAG_INTERPOLATION 0xE
#define GRPANIMATIONCURVE_FLAG_TANGENT_AUTO 0x100
#define GRPANIMATIONCURVE_FLAG_TANGENT_TCB 0x200
#define GRPANIMATIONCURVE_FLAG_TANGENT_USER 0x400
#define GRPANIMATIONCURVE_FLAG_WEIGHTED_RIGHT 0x1000000
#define GRPANIMATIONCURVE_FLAG_WEIGHTED_NEXTLEFT 0x2000000

class GRPANIMATIONCURVE : public virtual GRPNAMED
{
 public:
  GRPANIMATIONCURVE();
  ~GRPANIMATIONCURVE() override;

  // Derives the summary fields and the Bezier segments from the keys.
  void CreateSegments();

  // Attribute group of a key: its flags word and the index of the group's
  // first attribute data entry.
  void GetKeyAttribute(int key, uint64_t& flags, int& dataindex);

  // Evaluates the curve at a time; false only for a disabled curve.
  bool Update(int64_t time);

  XVECTOR<int64_t>* GetKeyTimes() { return &keytimes; }
  XVECTOR<double>* GetKeyValues() { return &keyvalues; }
  XVECTOR<uint64_t>* GetAttributeFlags() { return &attributeflags; }
  XVECTOR<int64_t>* GetAttributeData() { return &attributedata; }
  XVECTOR<unsigned int>* GetAttributeRefCount() { return &attributerefcount; }
  XVECTOR<int>* GetKeyFlags() { return &keyflags; }
  // Segment of pair i at index i; null for a pair that has none.
  XVECTOR<GRPBEZIERSPLINE*>* GetSegments() { return &segments; }

  bool IsEnabled() const { return enabled != 0; }
  void SetEnabled(bool on) { enabled = on ? 1 : 0; }
  float GetValue() const { return value; }
  void SetValue(float v) { value = v; }
  int64_t GetFirstKeyTime() const { return firstkeytime; }
  int64_t GetLastKeyTime() const { return lastkeytime; }
  float GetFirstValue() const { return firstvalue; }
  float GetLastValue() const { return lastvalue; }
  int GetKeyCount() const { return keycount; }
  int GetSegmentCount() const { return segmentcount; }
  int GetAttributeCount() const { return attributecount; }
  int GetCachedPairIndex() const { return cachedpairindex; }

 private:
  GRPANIMATIONCURVE(const GRPANIMATIONCURVE&) = delete;
  GRPANIMATIONCURVE& operator=(const GRPANIMATIONCURVE&) = delete;

  void DeleteSegments();
  // Evaluates pair i at time t.
  void EvaluatePair(int i, int64_t t);

  uint8_t enabled;
  float value;
  XVECTOR<int64_t> keytimes;
  XVECTOR<double> keyvalues;
  XVECTOR<uint64_t> attributeflags;
  XVECTOR<int64_t> attributedata;
  XVECTOR<unsigned int> attributerefcount;
  XVECTOR<int> keyflags;
  int cachedpairindex;
  XVECTOR<GRPBEZIERSPLINE*> segments;
  int64_t firstkeytime;
  int64_t lastkeytime;
  float firstvalue;
  float lastvalue;
  int keycount;
  int segmentcount;
  int attributecount;
  double pairstart;
  double pairend;
};
