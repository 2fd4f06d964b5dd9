/*
 * Builds colours from floats, doubles, 0-255 integers, vectors or text, and parses colour texts of
 * several notations into the four float components. Only the float, double, copy and text
 * constructors fill the stored text. The text parser writes the components in place, keeps any it
 * could not read and then stores the source text as given.
 */
#include "GRPColor.h"

#include <cstdio>
#include <cstring>

#include "base/XDebugCtrl.h"

const GRPCOLOR GRPCOLOR::BLACK(0.0f, 0.0f, 0.0f, 1.0f);
const GRPCOLOR GRPCOLOR::BLUE(0.0f, 0.0f, 1.0f, 1.0f);
const GRPCOLOR GRPCOLOR::GRAY(0.3f, 0.3f, 0.3f, 1.0f);
const GRPCOLOR GRPCOLOR::GREEN(0.0f, 1.0f, 0.0f, 1.0f);
const GRPCOLOR GRPCOLOR::PURPLE(0.572f, 0.247f, 0.635f, 1.0f);
const GRPCOLOR GRPCOLOR::RED(1.0f, 0.0f, 0.0f, 1.0f);
const GRPCOLOR GRPCOLOR::WHITE(1.0f, 1.0f, 1.0f, 1.0f);
const GRPCOLOR GRPCOLOR::YELLOW(0.905f, 0.874f, 0.431f, 1.0f);

GRPCOLOR::GRPCOLOR() : r(1.0f), g(1.0f), b(1.0f), a(1.0f) {}

GRPCOLOR::GRPCOLOR(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha)
{
  // The text records the values with six decimals: 1, 0, 0, 1 give
  // "1.000000,0.000000,0.000000,1.000000".
  text.Format(u"%f,%f,%f,%f", static_cast<double>(red), static_cast<double>(green), static_cast<double>(blue),
              static_cast<double>(alpha));
}

GRPCOLOR::GRPCOLOR(double red, double green, double blue, double alpha)
    : r(static_cast<float>(red)), g(static_cast<float>(green)), b(static_cast<float>(blue)), a(static_cast<float>(alpha))
{
  text.Format(u"%f,%f,%f,%f", red, green, blue, alpha);
}

// Example: 255, 128, 0, 255 give 1, about 0.502, 0 and 1.
GRPCOLOR::GRPCOLOR(int red, int green, int blue, int alpha)
    : r(red / 255.0f), g(green / 255.0f), b(blue / 255.0f), a(alpha / 255.0f)
{
}

GRPCOLOR::GRPCOLOR(const GRPVECTOR& vector) : r(vector.x), g(vector.y), b(vector.z), a(vector.w) {}

GRPCOLOR::GRPCOLOR(const XCHAR* source) : r(1.0f), g(1.0f), b(1.0f), a(1.0f)
{
  SetFromText(source);
}

GRPCOLOR::GRPCOLOR(const GRPCOLOR& other) : r(other.r), g(other.g), b(other.b), a(other.a)
{
  text.Set(other.text);
}

GRPCOLOR::~GRPCOLOR()
{
  SetWhite();
}

GRPCOLOR& GRPCOLOR::operator=(GRPCOLOR other)
{
  r = other.r;
  g = other.g;
  b = other.b;
  a = other.a;
  return *this;
}

void GRPCOLOR::Set(float red, float green, float blue, float alpha)
{
  r = red;
  g = green;
  b = blue;
  a = alpha;
}

// Null pointers are skipped, so a caller can ask for only some of the components.
void GRPCOLOR::Get(float* red, float* green, float* blue, float* alpha) const
{
  if (red) *red = r;
  if (green) *green = g;
  if (blue) *blue = b;
  if (alpha) *alpha = a;
}

void GRPCOLOR::SetFromText(const XCHAR* source)
{
  // A null text leaves both the components and the stored text unchanged.
  if (!source) return;

  // 8-bit copy: the low byte of every character.
  const int length = XSTRING::GetSize(source);
  char* narrow = new char[length + 1];
  for (int c = 0; c < length; c++) narrow[c] = static_cast<char>(source[c] & 0xFF);
  narrow[length] = 0;

  char word[100] = {0};
  // word takes everything before the first '(' or apostrophe, up to 99 characters and blanks
  // included, so a text with neither, such as "0.5 0.5 0.5 1", reaches the name and number
  // branches whole; a text that starts with '(' matches nothing, and only its text is stored.
  if (sscanf(narrow, "%99[^'(']", word) == 1 && word[0])
  {
    if (!strcmp(word, "rgba"))
    {
      // sscanf writes straight into r, g, b and a, so on a short read the values already scanned
      // are set and the rest keep theirs.
      if (sscanf(narrow, "rgba(%f,%f,%f,%f)", &r, &g, &b, &a) < 4)
      {
        XTRACE_PRINTCOLOR(0x84, u"Error encoding rgba color");
      }
    }
    else if (!strcmp(word, "8bit"))
    {
      int values[4] = {-1, -1, -1, -1};
      // Example: "8bit(255,128,0)" reads 3 values, traces an error and sets r 1, g about 0.502 and
      // b 0, leaving a unchanged.
      const int read = sscanf(narrow, "8bit(%d,%d,%d,%d)", &values[0], &values[1], &values[2], &values[3]);
      if (read < 4) XTRACE_PRINTCOLOR(0x84, u"Error encoding 8bit color");
      // Components that were not read keep their values.
      float* components[4] = {&r, &g, &b, &a};
      for (int c = 0; c < read && c < 4; c++) *components[c] = values[c] / 255.0f;
    }
    else if (!strcmp(word, "css"))
    {
      unsigned int values[3] = {0, 0, 0};
      // Each %02x reads at most two hex digits: "css(#ff8000)" gives 1, about 0.502 and 0.
      const int read = sscanf(narrow, "css(#%02x%02x%02x)", &values[0], &values[1], &values[2]);
      if (read < 3) XTRACE_PRINTCOLOR(0x84, u"Error encoding css color");
      float* components[3] = {&r, &g, &b};
      for (int c = 0; c < read && c < 3; c++) *components[c] = values[c] / 255.0f;
      // The alpha of a css colour is always opaque.
      a = 255 / 255.0f;
    }
    else if (!strcmp(word, "percent"))
    {
      int values[4] = {-1, -1, -1, -1};
      // Example: "percent(50%,25%,0%,100%)" gives 0.5, 0.25, 0 and 1.
      const int read =
        sscanf(narrow, "percent(%d%%,%d%%,%d%%,%d%%)", &values[0], &values[1], &values[2], &values[3]);
      if (read < 4) XTRACE_PRINTCOLOR(0x84, u"Error encoding percent color");
      float* components[4] = {&r, &g, &b, &a};
      for (int c = 0; c < read && c < 4; c++) *components[c] = values[c] / 100.0f;
    }
    else if (!strcmp(word, "hsla"))
    {
      // The components stay as they were.
      XTRACE_PRINTCOLOR(0x83, u"HSLA color encoding unavailable");
    }
    else
    {
      for (char* c = word; *c; c++)
      {
        // The word is lower-cased so "Red" and "RED" match the table; the number branch below also
        // gets the lowered word.
        if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
      }
      static const struct
      {
        const char* name;
        const GRPCOLOR* colour;
      } names[] = {{"white", &WHITE}, {"black", &BLACK}, {"gray", &GRAY},
                   {"red", &RED},     {"green", &GREEN}, {"blue", &BLUE}};
      bool named = false;
      for (const auto& entry : names)
      {
        if (!strcmp(word, entry.name))
        {
          Set(entry.colour->r, entry.colour->g, entry.colour->b, entry.colour->a);
          named = true;
          break;
        }
      }
      if (!named)
      {
        XSTRING lowered(word);
        // The array starts at zero, so any value UnFormat does not fill is set as 0, alpha
        // included.
        float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        lowered.UnFormat(u"%f %f %f %f", &values[0], &values[1], &values[2], &values[3]);
        Set(values[0], values[1], values[2], values[3]);
      }
    }
  }
  delete[] narrow;

  // The text is stored even when parsing traced an error, so GetText returns the source as given.
  text.Set(source);
}
