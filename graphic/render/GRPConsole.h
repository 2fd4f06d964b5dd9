// The framework's console drawn with 3D text: every printed line is a text
// element under a text node, optionally over a semi-transparent background
// plane, normally in a scene of its own ("Console") that the renderer draws
// after the application's scene.
//
// Any thread may print: Print only queues the text under the console's
// mutex, and the main thread turns the queue into lines once per frame in
// Update (all GL work stays on the main thread). The console wraps text at
// its width, keeps a scroll window over the lines, follows the screen size
// and takes typed input on its last line.
#pragma once

#include <cstdint>

#include "base/XConsole.h"
#include "base/XMap.h"
#include "base/XObserver.h"
#include "base/XString.h"
#include "base/XVector.h"
#include "graphic/scene/GRPAABB.h"
#include "graphic/scene/GRPColor.h"
#include "graphic/scene/GRPObject.h"
#include "graphic/scene/GRPPoint.h"

class GRPFONT;
class GRPMATERIAL;
class GRPNODE;
class GRPPASS;
class GRPSCENE;
class GRPSCREEN;
class GRPSHADERPROGRAM;
class XMUTEX;

inline constexpr int GRPCONSOLE_SUBJECTTYPE = 20;

// Flags of GRPCONSOLE::Ini.
enum GRPCONSOLE_INI
{
  GRPCONSOLE_INI_OWNSCENE = 0x01,
  GRPCONSOLE_INI_LOADFONT = 0x04,
  GRPCONSOLE_INI_BACKGROUND = 0x08,
  GRPCONSOLE_INI_KEEPVIEW = 0x10,
};

// Notices the console scrolls on.
enum GRPCONSOLE_NOTICE
{
  GRPCONSOLE_NOTICE_SCROLLBACK = 34,
  GRPCONSOLE_NOTICE_SCROLLFORWARD = 35,
  GRPCONSOLE_NOTICE_SCROLLTOP = 36,
  GRPCONSOLE_NOTICE_SCROLLEND = 37,
};

class GRPCONSOLE : public XCONSOLE, public GRPOBJECT, public XOBSERVER
{
 public:
  // The look of printed text; the console uses the colour and the size.
  class TEXTSTYLE
  {
   public:
    TEXTSTYLE() : colour(1.0f, 1.0f, 1.0f, 1.0f), size(0.12f), font(nullptr), character(u'_'), flag1(false), flag2(false) {}
    virtual ~TEXTSTYLE() = default;

    GRPCOLOR colour;
    float size;
    GRPFONT* font;
    GRPPOINT point1;
    GRPPOINT point2;
    XCHAR character;
    bool flag1;
    bool flag2;
  };

  // One queued piece of text.
  class PRINTABLE : public TEXTSTYLE
  {
   public:
    PRINTABLE(const XSTRING& text, GRPCOLOR colour, float size, GRPFONT* font);
    ~PRINTABLE() override = default;

    XSTRING text;
    GRPBB box;
  };

  GRPCONSOLE();
  explicit GRPCONSOLE(GRPSCENE* scene);
  explicit GRPCONSOLE(GRPSCREEN* screen);
  GRPCONSOLE(GRPSCENE* scene, GRPSCREEN* screen);
  ~GRPCONSOLE() override;

  int GetSubjectType() override { return GRPCONSOLE_SUBJECTTYPE; }
  void Clean() override;

  // ---- Set-up --------------------------------------------------------------
  void SetScreen(GRPSCREEN* value) { screen = value; }
  GRPSCREEN* GetScreen() { return screen; }
  void SetScene(GRPSCENE* value) { scene = value; }
  GRPSCENE* GetScene() { return scene; }
  void SetFont(GRPFONT* value) { font = value; }
  GRPFONT* GetFont() { return font; }
  void SetProgram(GRPSHADERPROGRAM* value) { textprogram = value; }
  void SetTextSize(float size) { currentstyle.size = size; }
  float GetTextSize() const { return currentstyle.size; }
  void SetColor(GRPCOLOR colour) { currentstyle.colour = colour; }
  GRPCOLOR GetColor() const { return currentstyle.colour; }
  // See GRPCONSOLE_INI. False without a screen, a mutex, a font, a scene or
  // (when asked) a background.
  bool Ini(int flags);
  bool IsInitialised() const { return initialised; }
  // The text region in window fractions (0..1).
  void SetArea(const GRPBB* box);
  void SetArea(float minx, float miny, float maxx, float maxy);
  bool Maximize() override;
  // Relative position and size of the scene's current viewport.
  void SetViewport(float x, float y, float width, float height);
  void SetBackgroundMaterial(GRPMATERIAL* material);
  bool CreateBackground();
  void CreateColors();

  // ---- Printing (any thread) ---------------------------------------------
  // Queues the text, cut at the console's width and at line feeds. The
  // text is data: nothing in it is read as a format. False before Ini.
  bool Print(const XCHAR* text) override;
  virtual bool PrintColorIndex(int index, const XCHAR* text);
  bool PrintInColor(GRPCOLOR colour, const XCHAR* text);

  // ---- Main thread -------------------------------------------------------
  // Places the lines when the scroll moved, then turns the queue into lines.
  bool Update();
  // Appends to the last line; character 8 first deletes its last character.
  void AddToLastLine(const XCHAR* text);
  bool Clear() override;
  virtual bool AddLine(const XCHAR* text);
  bool AddLineFromObject(GRPOBJECT* object);
  void IncrementScroll() { scroll++; }
  void DecrementScroll() { scroll--; }
  void ScrollToTop() { scroll = 0; }
  void ScrollToEnd();
  void SetAutoScroll(bool on) { autoscroll = on; }
  void UpdateScroll();
  void Refresh();
  void RemoveAllLines();

  bool Notify(int type, GRPSUBJECT* subject) override;
  void HandleEvent(XEVENT* event) override;

  // ---- State -------------------------------------------------------------
  XVECTOR<GRPELEMENT*>* GetLines() { return &lines; }
  // The value text of a line.
  XSTRING* GetLineText(uint32_t index);
  uint32_t GetQueueSize();
  int GetScroll() const { return scroll; }
  int GetVisibleLines() const { return visiblelines; }
  float GetLineHeight() const { return lineheight; }
  float GetTextHalfWidth() const { return texthalfwidth; }
  GRPNODE* GetTextNode() { return textnode; }
  GRPELEMENT* GetBackground() { return background; }
  GRPBB* GetArea() { return &area; }
  XMAP<unsigned int, GRPCOLOR*>* GetColorTable() { return &colortable; }

 private:
  void Construct(GRPSCENE* scene, GRPSCREEN* screen);
  // Splits and queues under the lock; false when a printable cannot be made.
  bool Queue(const XCHAR* text);
  GRPMATERIAL* GetColorMaterial(GRPCOLOR colour);
  // Width in glyph units at which text wraps.
  float GetWrapWidth() const;
  float GetAspect();
  void DeleteLine(GRPELEMENT* line);

  GRPSCENE* scene;
  GRPSCREEN* screen;
  GRPFONT* font;
  GRPNODE* backgroundnode;
  GRPELEMENT* background;
  GRPNODE* textnode;
  XVECTOR<GRPELEMENT*> lines;
  XVECTOR<GRPELEMENT*> ownelements;
  XVECTOR<PRINTABLE*> queue;
  XVECTOR<GRPCOLOR> materialcolours;
  XVECTOR<GRPMATERIAL*> colourmaterials;
  XMUTEX* mutex;
  GRPBB area;
  GRPSHADERPROGRAM* textprogram;
  GRPMATERIAL* backgroundmaterial;
  XMAP<unsigned int, GRPCOLOR*> colortable;
  int appliedscroll;
  int scroll;
  int windowend;
  int visiblelines;
  float lineheight;
  float texthalfwidth;
  TEXTSTYLE currentstyle;
  bool ownsscene;
  bool autoscroll;
  bool initialised;
  bool subscribed;
};
