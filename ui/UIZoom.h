// One entry of the widget drawer's zoom stack: the scale and its fixed
// point in screen fractions. UIZOOMSOURCE is what a zoom widget (type code
// 17) answers the drawer: its factor and centre.
#pragma once

class UIZOOM
{
 public:
  UIZOOM() : factor(1.0f), centerx(0.0f), centery(0.0f) {}
  UIZOOM(float factor, float centerx, float centery) : factor(factor), centerx(centerx), centery(centery) {}
  // Floats compared exactly.
  bool operator==(const UIZOOM& other) const
  {
    return factor == other.factor && centerx == other.centerx && centery == other.centery;
  }

  float factor;
  float centerx;
  float centery;
};

class UIZOOMSOURCE
{
 public:
  virtual ~UIZOOMSOURCE() {}
  virtual float GetZoomFactor() = 0;
  // Screen fractions, y down.
  virtual void GetZoomCenter(float& x, float& y) = 0;
};
