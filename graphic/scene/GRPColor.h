// Colour of materials, lights, text, console lines and clear colours: four
// float components, nominally 0 to 1 and never clamped, and the text the
// colour was made from.
#pragma once

#include "GRPVector.h"
#include "base/XString.h"

class GRPCOLOR
{
 public:
  // White, empty text.
  GRPCOLOR();
  // The four values; the text is written with "%f,%f,%f,%f".
  GRPCOLOR(float red, float green, float blue, float alpha);
  GRPCOLOR(double red, double green, double blue, double alpha);
  // Each component 0 to 255, divided by 255; empty text.
  GRPCOLOR(int red, int green, int blue, int alpha);
  // x, y, z, w become r, g, b, a; empty text.
  explicit GRPCOLOR(const GRPVECTOR& vector);
  // White, then parsed from the text (see SetFromText).
  explicit GRPCOLOR(const XCHAR* text);
  GRPCOLOR(const GRPCOLOR& other);
  // Sets the components back to white.
  virtual ~GRPCOLOR();

  // Copies the four components, not the text.
  GRPCOLOR& operator=(GRPCOLOR other);

  bool operator==(const GRPCOLOR& other) const
  {
    return r == other.r && g == other.g && b == other.b && a == other.a;
  }

  float GetRed() const { return r; }
  float GetGreen() const { return g; }
  float GetBlue() const { return b; }
  float GetAlpha() const { return a; }
  void SetRed(float value) { r = value; }
  void SetGreen(float value) { g = value; }
  void SetBlue(float value) { b = value; }
  void SetAlpha(float value) { a = value; }
  void Set(float red, float green, float blue, float alpha);
  void Get(float* red, float* green, float* blue, float* alpha) const;
  void SetWhite() { Set(1.0f, 1.0f, 1.0f, 1.0f); }

  // Parses a colour text. Notations: "rgba(r,g,b,a)" floats, "8bit(r,g,b,a)"
  // 0 to 255, "css(#rrggbb)", "percent(r%,g%,b%,a%)"; the names white, black,
  // gray, red, green and blue in any case; or up to four blank-separated
  // floats (missing ones 0). Malformed texts trace an error and keep what was
  // read; nothing fails. The given text is stored unless it is null.
  void SetFromText(const XCHAR* text);

  XSTRING* GetText() { return &text; }
  const XSTRING* GetText() const { return &text; }

  static const GRPCOLOR BLACK;
  static const GRPCOLOR BLUE;
  static const GRPCOLOR GRAY;
  static const GRPCOLOR GREEN;
  static const GRPCOLOR PURPLE;
  static const GRPCOLOR RED;
  static const GRPCOLOR WHITE;
  static const GRPCOLOR YELLOW;

 private:
  XSTRING text;
  float r;
  float g;
  float b;
  float a;
};
