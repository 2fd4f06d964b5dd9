// A rolling-digit display: an unsigned counter shown as a row of vertical
// digit reels, like the drums of a mechanical counter. Each reel is a strip
// of the digits "01234567890" laid out downwards; the display slides each
// strip so that the wanted digit sits at the reel's origin, rolling
// smoothly while the counter moves between whole values. A stencil pass
// draws the window in which one digit per reel shows, and the reels drawn
// after it are clipped to that window.
#pragma once

#include <cstdint>

#include "GRPTextBox.h"
#include "base/XVector.h"

class GRPELEMENT;
class GRPOBJECT;
class GRPPASS;
class GRPSCENE;
class XINTERPOLATOR;

class GRPSLOTNUMBER : public GRPTEXTCONTAINER
{
 public:
  explicit GRPSLOTNUMBER(int id);
  // Resets the members and frees the reel list: the object, its elements
  // and the pass stay with the scene.
  ~GRPSLOTNUMBER() override;

  void Clean();

  // Builds count reels of the font in the scene, with the window mask in
  // the stencil pass (a new one named "StencilPass", or the one given).
  // False, with a trace, for no scene, no reels, an unknown font, a second
  // call (the scene already draws the first build) or a failed allocation.
  bool Create(unsigned int count, GRPSCENE* scene, const XCHAR* fontname, GRPPASS* pass = nullptr);
  // Places every reel for the counter's present state. True; without a
  // counter nothing moves.
  bool UpdateReels(uint64_t elapsed = 0);
  // Moves each reel once by its digit from where it stands.
  void SnapReels(uint64_t ignored = 0);

  bool SetAnimatedValue(int curvetype, int property, double value, double basevalue) override;
  bool Update(bool merge) override;
  void Clear() override {}

  GRPOBJECT* GetObject() { return object; }
  GRPPASS* GetPass() { return pass; }
  XVECTOR<GRPELEMENT*>* GetReels() { return &reels; }
  void SetDivisor(unsigned int value) { divisor = value ? value : 1; }
  unsigned int GetDivisor() const { return divisor; }
  // Placement of the row: 1 from x = 0, 8 centred on x = 0 (minus half the
  // width), 64 minus a quarter of the width.
  void SetAlign(int value) { mode = value; }
  void SetDigitMetrics(float width, float gap)
  {
    digitwidth = width;
    horizontalgap = gap;
  }
  void GetDigitMetrics(float& width, float& gap) const
  {
    width = digitwidth;
    gap = horizontalgap;
  }
  float GetDigitPitch() const { return digitpitch; }
  float GetReelPitch() const { return reelpitch; }
  float GetTotalWidth() const { return totalwidth; }
  unsigned int GetCount() const { return count; }
  int GetID() const { return id; }

  // The counter read each frame; the caller's, several displays may share
  // it.
  XINTERPOLATOR* counter;

 private:
  unsigned int divisor;
  int id;
  unsigned int count;
  GRPPASS* pass;
  GRPOBJECT* object;
  float reelpitch;
  float totalwidth;
  float digitpitch;
  XVECTOR<GRPELEMENT*> reels;
  int mode;
  float digitwidth;
  float horizontalgap;
  float verticalgap;
  float digitheight;
};
