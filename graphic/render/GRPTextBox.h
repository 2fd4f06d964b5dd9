// Text as 3D geometry: every character is a glyph element that the font
// builds once; these classes lay glyphs out into lines.
//
// GRPARRAYALIGNTOOL places the elements of an object one after the other
// along an axis, then shifts them for right or centred alignment.
// GRPTEXTCONTAINER is the text holder shared by every text object: text,
// font, the mask of animated numbers, alignment, a re-entrant mutex.
// GRPTEXTBOX is a scene object with one glyph element per character, each on
// its own scene node under the object's root node; GRPTEXTELEMENT is one
// element whose mesh is the merged mesh of its glyphs (locator texts,
// rolling digits, console lines).
#pragma once

#include <cstdint>

#include "base/XString.h"
#include "graphic/scene/GRPAABB.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPInterfaceAnimable.h"
#include "graphic/scene/GRPObject.h"
#include "graphic/scene/GRPPoint.h"

class GRPFONT;
class GRPSCENE;
class XMUTEX;

// Flags of the align tool.
enum GRPARRAYALIGNTOOL_FLAG
{
  GRPARRAYALIGNTOOL_FLAG_STARTMARGIN = 0x8,
  GRPARRAYALIGNTOOL_FLAG_ENDMARGIN = 0x10,
  GRPARRAYALIGNTOOL_FLAG_SPACING = 0x20,
  GRPARRAYALIGNTOOL_FLAG_FIXEDSTEP = 0x80,
  GRPARRAYALIGNTOOL_FLAG_MARGINS = 0x100,
  GRPARRAYALIGNTOOL_FLAG_ADVANCE = 0x200,
};

// Modes of the align tool.
enum GRPARRAYALIGNTOOL_MODE
{
  GRPARRAYALIGNTOOL_MODE_LEFT = 1,
  GRPARRAYALIGNTOOL_MODE_RIGHT = 8,
  GRPARRAYALIGNTOOL_MODE_CENTER = 64,
};

// Curve types a text container treats specially.
inline constexpr int GRPTEXTCONTAINER_CURVE_DIFFUSEFACTOR = 6;
inline constexpr int GRPTEXTCONTAINER_CURVE_USERVALUE = 21;
inline constexpr int GRPTEXTCONTAINER_NAMEDTYPE = 19;

class GRPARRAYALIGNTOOL
{
 public:
  GRPARRAYALIGNTOOL() { Clean(); }
  virtual ~GRPARRAYALIGNTOOL() = default;

  void Clean();
  // Places the nodes of the object's elements (see the flags), then shifts
  // them for the mode when the axis is x.
  void Align(GRPOBJECT* object);

  int flags;
  int mode;
  // 0 x (positive), 1 y (negative: lines run down), 2 z (positive).
  int axis;
  GRPPOINT startmargin;
  GRPPOINT endmargin;
  GRPPOINT spacing;
  GRPPOINT fixedstep;
};

class GRPTEXTCONTAINER : public GRPINTERFACEANIMABLE, public virtual GRPNAMED
{
 public:
  GRPTEXTCONTAINER();
  ~GRPTEXTCONTAINER() override;

  bool SetAnimatedValue(int curvetype, int property, double value, double basevalue) override = 0;
  // Lays the value text out again.
  virtual bool Update(bool merge) = 0;
  // Drops the generated glyph elements.
  virtual void Clear() = 0;

  void Clean();

  void SetFont(GRPFONT* value) { font = value; }
  GRPFONT* GetFont() { return font; }
  // Replaces the value text under the mutex, without layout. True.
  bool SetText(const XSTRING& text);
  // Formats; a result that differs from the value text becomes the value
  // and is laid out. True.
  template <typename... A>
  bool SetValue(const XCHAR* format, A... args)
  {
    XSTRING text;
    text.Format(format, args...);
    return SetValueText(text);
  }
  // The text as data: stored and laid out when it differs. True.
  bool SetValueText(const XSTRING& text);
  // The mask of animated numbers: literal text, "%%" and at most one
  // %[flags][width][.precision] directive of kind f, e or g. Another mask
  // is refused with a trace and the default "%.02f" is used. True.
  bool SetMask(const XCHAR* mask);
  XSTRING* GetMask() { return &mask; }
  XSTRING* GetValue() { return &value; }
  void SetAlign(int code) { align = code; }
  int GetAlign() const { return align; }
  void SetDirection(int value) { direction = value; }
  int GetDirection() const { return direction; }
  void SetAlignFlags(int flags) { aligntool.flags = flags; }
  GRPARRAYALIGNTOOL* GetAlignTool() { return &aligntool; }
  GRPSCENE* GetScene() { return scene; }
  void SetScene(GRPSCENE* value) { scene = value; }
  float GetLineHeight() const { return lineheight; }
  bool IsReady() const { return ready; }
  double GetLastValue() const { return lastvalue; }
  // The font's glyph element of the character (built and cached once).
  GRPELEMENT* GetGlyph(XCHAR character);

  bool Lock();
  bool UnLock();

 protected:
  // Align code and direction into the tool's mode and axis.
  void ApplyAlignment();
  // The mask formatted with the value; the default mask when the mask is
  // not a number mask.
  void FormatValue(double number, XSTRING& out);

  XSTRING showntext;
  XSTRING mask;
  GRPARRAYALIGNTOOL aligntool;
  GRPSCENE* scene;
  int align;
  int direction;
  GRPFONT* font;
  XSTRING value;
  bool ready;
  double lastvalue;
  XMUTEX* mutex;
  float lineheight;
};

class GRPTEXTBOX : public GRPOBJECT, public GRPTEXTCONTAINER
{
 public:
  explicit GRPTEXTBOX(GRPSCENE* scene);
  ~GRPTEXTBOX() override;

  // Under the mutex: the root node, and every glyph node re-parented to it.
  void SetNode(GRPNODE* node) override;
  void Clean() override {}

  bool SetAnimatedValue(int curvetype, int property, double value, double basevalue) override;
  bool Update(bool merge) override;
  void Clear() override;
};

class GRPTEXTELEMENT : public GRPTEXTCONTAINER, public GRPELEMENT
{
 public:
  GRPTEXTELEMENT();
  ~GRPTEXTELEMENT() override;

  void Clean() override { GRPELEMENT::Clean(); }
  bool SetAnimatedValue(int curvetype, int property, double value, double basevalue) override;
  bool Update(bool merge) override;
  void Clear() override {}
};

// The font's text-box factory. A new text box on the node (or on a new scene
// node) with the font, the text and the alignment code; not laid out yet.
// The caller owns it.
GRPTEXTBOX* GRPFONT_CreateTextBox(GRPFONT* font, GRPSCENE* scene, GRPNODE* node, const XCHAR* text, int align);
GRPTEXTBOX* GRPFONT_CreateTextBox(GRPFONT* font, GRPSCENE* scene, const XCHAR* text, int align);
// The same with the text formatted first (alignment 2, right, when not
// given).
template <typename... A>
GRPTEXTBOX* GRPFONT_CreateTextBoxFormatted(GRPFONT* font, GRPSCENE* scene, int align, const XCHAR* format, A... args)
{
  XSTRING text;
  text.Format(format, args...);
  return GRPFONT_CreateTextBox(font, scene, text.Get(), align);
}
template <typename... A>
GRPTEXTBOX* GRPFONT_CreateTextBoxFormatted(GRPFONT* font, GRPSCENE* scene, const XCHAR* format, A... args)
{
  return GRPFONT_CreateTextBoxFormatted(font, scene, 2, format, args...);
}
