// The on-screen console.
#include "GRPConsole.h"

#include <new>

#include "GRPBlendingPass.h"
#include "GRPPass.h"
#include "GRPRenderer.h"
#include "GRPScene.h"
#include "GRPScreen.h"
#include "GRPShader.h"
#include "GRPTextBox.h"
#include "GRPTextFont.h"
#include "GRPViewport.h"
#include "base/XDebugCtrl.h"
#include "base/XEvent.h"
#include "base/XFactory.h"
#include "base/XMutex.h"
#include "base/XPathsManager.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPRenderServices.h"
#include "graphic/scene/GRPXEvent.h"

namespace
{
// Looks a program up by key through the render services, or returns null when the services are not
// there.
GRPSHADERPROGRAM* Program(const char* key)
{
  GRPRENDERSERVICES* services = GRPRENDERSERVICES::Get();
  return services ? services->GetProgramByKey(key) : nullptr;
}

// Locks a console mutex for one block and unlocks it when the block exits. A null mutex makes it
// do nothing, so calls made before Ini created the mutex run without locking.
class SCOPEDLOCK
{
 public:
  explicit SCOPEDLOCK(XMUTEX* value) : mutex(value)
  {
    if (mutex) mutex->Lock();
  }
  ~SCOPEDLOCK()
  {
    if (mutex) mutex->UnLock();
  }
  SCOPEDLOCK(const SCOPEDLOCK&) = delete;
  SCOPEDLOCK& operator=(const SCOPEDLOCK&) = delete;

 private:
  XMUTEX* mutex;
};
}  // namespace

GRPCONSOLE::PRINTABLE::PRINTABLE(const XSTRING& value, GRPCOLOR newcolour, float newsize, GRPFONT* newfont)
{
  text.Set(value);
  colour = newcolour;
  size = newsize;
  font = newfont;
}

// ---- Life cycle -------------------------------------------------------------------------

GRPCONSOLE::GRPCONSOLE()
{
  Construct(nullptr, nullptr);
}

GRPCONSOLE::GRPCONSOLE(GRPSCENE* value)
{
  Construct(value, nullptr);
}

GRPCONSOLE::GRPCONSOLE(GRPSCREEN* value)
{
  Construct(nullptr, value);
}

GRPCONSOLE::GRPCONSOLE(GRPSCENE* newscene, GRPSCREEN* newscreen)
{
  Construct(newscene, newscreen);
}

// Every constructor ends here. mutex and subscribed are set before Clean because Clean leaves them
// alone. scene and screen are set after it because Clean nulls them.
void GRPCONSOLE::Construct(GRPSCENE* newscene, GRPSCREEN* newscreen)
{
  mutex = nullptr;
  subscribed = false;
  GRPCONSOLE::Clean();
  type = GRPCONSOLE_SUBJECTTYPE;
  scene = newscene;
  screen = newscreen;
}

void GRPCONSOLE::Clean()
{
  scene = nullptr;
  screen = nullptr;
  font = nullptr;
  backgroundnode = nullptr;
  background = nullptr;
  textnode = nullptr;
  area = GRPBB(-1.0f, -1.0f, 1.0f, 1.0f, 0, 0, 0, 0, 0, 0, 0, 0);
  textprogram = nullptr;
  backgroundmaterial = nullptr;
  appliedscroll = 0;
  scroll = 0;
  windowend = 0;
  // Stays at one visible line until SetArea computes the real count from the font.
  visiblelines = 1;
  lineheight = 0.0f;
  texthalfwidth = 0.0f;
  currentstyle = TEXTSTYLE();
  // Text is drawn at 0.2 times the font's size until a caller changes the style.
  currentstyle.size = 0.2f;
  ownsscene = false;
  autoscroll = true;
  initialised = false;
}

GRPCONSOLE::~GRPCONSOLE()
{
  // A scene that deletes its objects takes the console off its list first:
  // then the scene is on its way out and is not the console's to delete.
  const bool listed = scene && scene->GetObjects()->Find(static_cast<GRPOBJECT*>(this)) != -1;
  // Unsubscribes only what Ini subscribed, and only while the screen is still known.
  if (subscribed && screen) UnSubscribeEvent(GRPXEVENT_TYPE_SCREEN_CHANGESIZE, screen);
  subscribed = false;
  if (initialised) RemoveAllLines();
  {
    // The queue is emptied under the mutex so that a print from another thread cannot add to it
    // mid-deletion. The mutex itself is deleted only after this block has released it.
    SCOPEDLOCK lock(mutex);
    queue.DeleteContents();
    queue.DeleteAll();
  }
  if (mutex && xfactory) xfactory->Delete_Mutex(mutex);
  mutex = nullptr;
  colortable.DeleteElementContents();
  colortable.DeleteAll();
  // The background belongs to the console: it leaves the scene's passes and
  // the object's list before it goes.
  for (uint32_t e = 0; e < ownelements.GetSize(); e++)
  {
    GRPELEMENT* element = ownelements.Get(e);
    if (scene) scene->RemoveElement(element);
    elements.Delete(element);
    delete element;
  }
  ownelements.DeleteAll();
  elements.DeleteAll();
  // listed was computed at the top because the Delete below takes the console off the scene's
  // list, and the Find would then fail.
  if (scene)
  {
    // The scene must no longer list the console.
    scene->GetObjects()->Delete(static_cast<GRPOBJECT*>(this));
    // An own scene that no renderer took over has no other owner.
    if (listed && ownsscene && !scene->GetRenderer()) delete scene;
  }
  scene = nullptr;
}

// ---- Set-up -----------------------------------------------------------------------------

void GRPCONSOLE::CreateColors()
{
  // Six RGBA colours, indexed 0 to 5, which PrintColorIndex picks from.
  static const float table[6][4] = {{1.0f, 1.0f, 1.0f, 1.0f},   {0.5f, 0.5f, 1.0f, 1.0f}, {0.5f, 1.0f, 0.5f, 1.0f},
                                    {0.572f, 0.247f, 0.635f, 1.0f}, {1.0f, 0.5f, 0.5f, 1.0f}, {0.3f, 0.3f, 0.3f, 1.0f}};
  for (unsigned int index = 0; index < 6; index++)
  {
    GRPCOLOR value(table[index][0], table[index][1], table[index][2], table[index][3]);
    // A repeated call overwrites existing entries in place instead of adding new ones. A colour
    // the table refuses is freed.
    if (GRPCOLOR* present = colortable.Get(index))
    {
      *present = value;
      continue;
    }
    GRPCOLOR* colour = new (std::nothrow) GRPCOLOR(value);
    if (colour && !colortable.Add(index, colour)) delete colour;
  }
}

bool GRPCONSOLE::Ini(int flags)
{
  // The colour is reset to white before any check, so even a failed Ini leaves this style.
  currentstyle.colour = GRPCOLOR(1.0f, 1.0f, 1.0f, 1.0f);
  if (!screen) return false;
  CreateColors();
  // The mutex is kept across repeated Ini calls. Without a factory, Ini fails here.
  if (!mutex) mutex = xfactory ? xfactory->Create_Mutex() : nullptr;
  if (!mutex) return false;

  // The font loads only when none is set or the flag asks for it. It is registered under the name
  // "Console" and then looked up by that name.
  if (!font || (flags & GRPCONSOLE_INI_LOADFONT))
  {
    XPATH path;
    XPATHSMANAGER::GetInstance().GetPathOfSection(XPATHSMANAGERSECTIONTYPE_FONTS, path);
    path.Slash_Add();
    path.Add(u"arial.ttf");
    if (!GRPTEXTFONT_Load(path.Get(), u"Console", 3, 0.0f, false))
    {
      XTRACE_PRINTCOLOR(0x81, u"TTF file not loaded! arial.ttf");
      return false;
    }
    font = GRPTEXTFONT_Find(u"Console");
    if (!font) return false;
  }

  const bool keepview = (flags & GRPCONSOLE_INI_KEEPVIEW) != 0;
  // An own scene is made when none was given or the flag asks for one. It gets a blending pass for
  // the transparent background, and ownsscene lets the destructor delete it unless a renderer took
  // it.
  if (!scene || (flags & GRPCONSOLE_INI_OWNSCENE))
  {
    GRPSCENE* own = new (std::nothrow) GRPSCENE(screen);
    if (!own) return false;
    scene = own;
    ownsscene = true;
    scene->SetName(u"Console");
    scene->CreateViewport(GRPSCENE_SETUP_ALL);
    GRPBLENDINGPASS* blending = new (std::nothrow) GRPBLENDINGPASS(u"ConsoleBlendingPass", 5);
    if (blending)
    {
      blending->SetScene(scene);
      scene->AddPass(blending, false);
    }
    if (!keepview)
    {
      GRPCAMERA* camera = scene->GetCamera();
      if (camera)
      {
        camera->SetPosition(0.0f, 0.0f, 150.0f);
        if (camera->GetTarget()) camera->GetTarget()->SetPosition(0.0f, 0.0f, 0.0f);
      }
      if (GRPPASS* pass = scene->GetCurrentPass())
      {
        pass->SetClearFlags(0);
        pass->SetCamera(camera);
      }
      if (GRPVIEWPORT* viewport = scene->GetViewport())
      {
        viewport->SetSize(1.0f, 1.0f);
        viewport->SetPosition(0.0f, 0.0f);
        viewport->SetProjection(1);
        viewport->UpdateOrthographic();
      }
    }
  }
  // This runs for a given scene as well. The camera sits on the z axis at 150, looking at the
  // origin, and the orthographic projection is rebuilt so that depth does not change the text's
  // size.
  if (!keepview)
  {
    GRPCAMERA* camera = scene->GetCamera();
    if (camera)
    {
      if (camera->GetTarget()) camera->GetTarget()->SetPosition(0.0f, 0.0f, 0.0f);
      camera->SetPosition(0.0f, 0.0f, 150.0f);
      camera->BuildLookAtMatrix();
    }
    if (GRPVIEWPORT* viewport = scene->GetViewport())
    {
      viewport->SetProjection(1);
      viewport->UpdateOrthographic();
    }
  }

  // The console joins the scene's objects, gets a root node once and subscribes once to screen
  // size changes. A repeated Ini does not redo the last two.
  scene->AddObject(this);
  if (!rootnode) SetNode(scene->CreateNode());
  if (!subscribed) subscribed = SubscribeEvent(GRPXEVENT_TYPE_SCREEN_CHANGESIZE, screen);

  if ((flags & GRPCONSOLE_INI_BACKGROUND) && !CreateBackground()) return false;

  // Every line's node hangs under textnode, and textnode hangs under the root node, so moving the
  // root moves all the text.
  textnode = scene->CreateNode(0.0f, 0.0f, 0.0f);
  if (!textnode) return false;
  textnode->SetScale(1.0f, 1.0f, 1.0f);
  if (rootnode) textnode->SetParent(rootnode);
  GRPOBJECT::SetProgram(Program("STX"));
  // Maximize sets the area to the whole view and computes the line height and visible line count
  // before the first line exists.
  Maximize();
  // "SDF" is the text program when none was set earlier.
  if (!textprogram) textprogram = Program("SDF");
  initialised = true;
  return true;
}

float GRPCONSOLE::GetAspect()
{
  GRPVIEWPORT* viewport = scene ? scene->GetViewport() : nullptr;
  // The viewport's aspect is used first, then the screen's width over height, and 1 when neither
  // is positive. The result is never zero, so callers can divide by it; for example, 1280 by 720
  // gives about 1.78.
  const float aspect = viewport ? viewport->GetAspectRatio() : 0.0f;
  if (aspect > 0.0f) return aspect;
  if (screen && screen->height > 0) return (float)screen->width / (float)screen->height;
  return 1.0f;
}

bool GRPCONSOLE::CreateBackground()
{
  if (!scene) return false;
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPELEMENT* plane = builder ? builder->CreatePlane(1, false) : nullptr;
  if (!plane) return false;
  GRPNODE* node = scene->CreateNode();
  // The plane is freed when the node cannot be made, so nothing half-built stays registered.
  if (!node)
  {
    delete plane;
    return false;
  }
  background = plane;
  backgroundnode = node;
  plane->SetName(u"Console Background");
  node->SetName(u"Console Background");
  if (rootnode) node->SetParent(rootnode);
  plane->SetNode(node);
  ownelements.Add(plane);
  AddElement(plane);
  plane->UpdateBoundingBox();
  node->SetPosition(0.0f, 0.0f, -0.001f);
  // The plane's height is divided by the aspect: at 1.78 it is about 0.56 as tall as it is wide.
  node->SetScale(1.0f, 1.0f / GetAspect(), 1.0f);
  node->SetRotation(0.0f, 0.0f, 0.0f);
  plane->SetVisible(true);
  plane->SetProgram(Program("STX"));
  if (backgroundmaterial)
  {
    node->SetMaterial(backgroundmaterial);
    // The material is made half transparent. That is what makes the loop below move the plane into
    // the last pass.
    backgroundmaterial->GetAttributes()->SetTransparency(0.5f);
  }
  scene->AddElement(plane);
  // The last pass by priority collects what is transparent.
  GRPPASS* last = nullptr;
  for (GRPPASS* pass : *scene->GetPasses()) last = pass;
  if (last && last != scene->GetMainPass() && last->GetElements() && scene->GetMainPass() &&
      scene->GetMainPass()->GetElements())
  {
    GRPELEMENTLIST* from = scene->GetMainPass()->GetElements();
    // The walk runs from the end, so removing an element from the main pass does not shift the
    // ones still to visit.
    for (uint32_t e = from->GetSize(); e > 0; e--)
    {
      GRPELEMENT* element = from->Get(e - 1);
      if (!element || !element->IsTransparent()) continue;
      last->AddElement(element);
      scene->GetMainPass()->RemoveElement(element);
    }
  }
  return true;
}

void GRPCONSOLE::SetBackgroundMaterial(GRPMATERIAL* material)
{
  // A null material changes nothing. The first material creates the background when Ini did not.
  if (!material) return;
  backgroundmaterial = material;
  if (!background) CreateBackground();
  if (backgroundnode)
  {
    backgroundnode->SetMaterial(material);
    backgroundnode->SetVisible(true);
  }
}

void GRPCONSOLE::SetArea(const GRPBB* box)
{
  if (!box || !screen) return;
  // An inverted box is ignored and the previous area stays.
  if (box->min.x > box->max.x || box->min.y > box->max.y) return;
  const float w = box->max.x - box->min.x;
  const float h = box->max.y - box->min.y;
  const float cx = box->min.x + w / 2.0f;
  const float cy = box->min.y + h / 2.0f;
  const float aspect = GetAspect();
  // Box coordinates run from 0 to 1 and are mapped to centred view units, with the y values
  // divided by the aspect. For example, the box 0,0 to 1,1 at aspect 2 gives cx = cy = 0.5, so X =
  // Y = 0, W = 1 and H = 0.5.
  const float X = 2.0f * cx - 1.0f;
  const float Y = (2.0f * cy - 1.0f) / aspect;
  const float H = h / aspect;
  const float W = w;
  if (background && backgroundnode)
  {
    backgroundnode->SetScale(W, H, backgroundnode->GetScale()->z);
    backgroundnode->SetPosition(0.0f, 0.0f, -0.0001f);
  }
  if (rootnode)
  {
    rootnode->SetPosition(X, Y, -0.001f);
    rootnode->SetScale(1.0f, 1.0f, 1.0f);
  }
  // Insets 1 and 3 of the box (further words 7 and 9).
  const float insetw = W * (1.0f - box->further[9]);
  const float inseth = H * (1.0f - box->further[7]);
  // The font's line height is scaled by the text size; a font line height of 1.5 at size 0.2 gives
  // 0.3.
  lineheight = GRPTEXTFONT_GetLineHeight(font) * currentstyle.size;
  texthalfwidth = insetw;
  if (textnode)
  {
    textnode->SetPosition(-insetw, inseth - lineheight, -GRPTEXTFONT_GetExtrude(font));
    textnode->SetScale(1.0f, 1.0f, 1.0f);
  }
  area = *box;
  // With H 0.5, no insets and a line height of 0.3, 2 × 0.5 / 0.3 is truncated to 3 lines. A zero
  // line height keeps one line.
  visiblelines = lineheight > 0.0f ? static_cast<int>(2.0f * inseth / lineheight) : 1;
}

void GRPCONSOLE::SetArea(float minx, float miny, float maxx, float maxy)
{
  GRPBB box(minx, miny, maxx, maxy, 0, 0, 0, 0, 0, 0, 0, 0);
  SetArea(&box);
}

bool GRPCONSOLE::Maximize()
{
  if (rootnode) rootnode->SetScale(1.0f, 1.0f, 1.0f);
  // Uses the whole 0 to 1 box. The root position that SetArea computed is then reset to the
  // origin.
  SetArea(0.0f, 0.0f, 1.0f, 1.0f);
  if (rootnode) rootnode->SetPosition(0.0f, 0.0f, 0.0f);
  return true;
}

void GRPCONSOLE::SetViewport(float x, float y, float width, float height)
{
  GRPVIEWPORT* viewport = scene ? scene->GetViewport() : nullptr;
  if (!viewport) return;
  viewport->SetPosition(x, y);
  viewport->SetSize(width, height);
  viewport->UpdateProjection();
}

// ---- Printing ---------------------------------------------------------------------------

float GRPCONSOLE::GetWrapWidth() const
{
  // Returns the width in unscaled font units: a half-width of 1 at size 0.2 allows 10 units. A
  // zero size gives 0.
  return currentstyle.size > 0.0f ? 2.0f * texthalfwidth / currentstyle.size : 0.0f;
}

// Runs with the mutex held by Print. Each piece is queued with the current colour, size and font.
bool GRPCONSOLE::Queue(const XCHAR* text)
{
  XSTRING remaining;
  remaining.Set(text);
  // One piece per line: the split stops at the width or before a line
  // feed, and the line feed that begins the rest is dropped.
  for (;;)
  {
    XSTRING first;
    XSTRING rest;
    // Splits off the part of the remaining text that fits the wrap width.
    GRPTEXTFONT_SplitAtWidth(font, GetWrapWidth(), remaining, first, rest);
    PRINTABLE* printable = new (std::nothrow) PRINTABLE(first, currentstyle.colour, currentstyle.size, font);
    // A failed allocation stops the split, and the pieces already queued stay queued.
    if (!printable) return false;
    if (!queue.Add(printable))
    {
      delete printable;
      return false;
    }
    if (rest.IsEmpty()) break;
    if (rest.Get()[0] == u'\n')
    {
      XSTRING tail;
      rest.Copy(1, tail);
      remaining.Set(tail);
    }
    else
      remaining.Set(rest);
  }
  return true;
}

bool GRPCONSOLE::Print(const XCHAR* text)
{
  // Before Ini nothing prints, because there is no mutex and no font.
  if (!initialised || !mutex || !text) return false;
  bool queued;
  {
    SCOPEDLOCK lock(mutex);
    queued = Queue(text);
  }
  // Publish runs after the lock is released, so observers are notified with the mutex free.
  if (queued) Publish(GRPSUBJECT_EVENT_ADDED);
  return queued;
}

bool GRPCONSOLE::PrintColorIndex(int index, const XCHAR* text)
{
  if (!initialised || !mutex) return false;
  // The colour is taken under the lock, so that it is the one this text
  // is queued with whatever other threads print.
  SCOPEDLOCK lock(mutex);
  // A negative or unknown index keeps the current colour.
  if (index >= 0)
  {
    if (GRPCOLOR* colour = colortable.Get(static_cast<unsigned int>(index))) currentstyle.colour = *colour;
  }
  return Print(text);
}

bool GRPCONSOLE::PrintInColor(GRPCOLOR colour, const XCHAR* text)
{
  if (!initialised || !mutex) return false;
  SCOPEDLOCK lock(mutex);
  currentstyle.colour = colour;
  return Print(text);
}

uint32_t GRPCONSOLE::GetQueueSize()
{
  SCOPEDLOCK lock(mutex);
  return queue.GetSize();
}

// ---- Lines ------------------------------------------------------------------------------

bool GRPCONSOLE::Update()
{
  // Drains the queue on the drawing side. It first applies a pending scroll, then turns every
  // queued piece into a line in that piece's own colour.
  if (!mutex || !initialised) return false;
  SCOPEDLOCK lock(mutex);
  if (scroll != appliedscroll)
  {
    UpdateScroll();
    appliedscroll = scroll;
  }
  for (uint32_t p = 0; p < queue.GetSize(); p++)
  {
    PRINTABLE* printable = queue.Get(p);
    // The style colour is set for each piece because AddLine reads it from the style. After the
    // loop it holds the last piece's colour.
    currentstyle.colour = printable->colour;
    AddLine(printable->text.Get());
    delete printable;
  }
  // The pieces were already deleted in the loop, so this only empties the list.
  queue.DeleteAll();
  return true;
}

GRPMATERIAL* GRPCONSOLE::GetColorMaterial(GRPCOLOR colour)
{
  // A linear search by exact colour equality. Each distinct colour gets one material, shared by
  // all lines of that colour.
  for (uint32_t c = 0; c < materialcolours.GetSize(); c++)
  {
    if (materialcolours.Get(c) == colour) return colourmaterials.Get(c);
  }
  GRPMATERIAL* material = new (std::nothrow) GRPMATERIAL();
  if (!material) return nullptr;
  XSTRING name;
  name.Format(u"Console Color %f %f %f %f", colour.GetRed(), colour.GetGreen(), colour.GetBlue(), colour.GetAlpha());
  material->SetName(name.Get());
  material->GetAttributes()->SetDiffuse(colour);
  materialcolours.SetAllowDuplicates(true);
  colourmaterials.SetAllowDuplicates(true);
  materialcolours.Add(colour);
  colourmaterials.Add(material);
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  // If the library refuses the material and holds another one under the same name, that one is
  // returned and this cache entry is undone. Without a library, the console's own material is
  // returned.
  if (!library || !library->Add(material))
  {
    // Nobody else keeps it: the console's cache entry is all there is.
    if (library && library->FindMaterial(name.Get()) != material)
    {
      materialcolours.DeleteIndex(materialcolours.GetSize() - 1);
      colourmaterials.DeleteIndex(colourmaterials.GetSize() - 1);
      delete material;
      return library->FindMaterial(name.Get());
    }
  }
  return material;
}

bool GRPCONSOLE::AddLine(const XCHAR* text)
{
  // Called from Update with the console mutex held. The UNLOCK guard releases the scene lock on
  // every return path.
  if (!scene || !textnode) return false;
  scene->Lock();
  struct UNLOCK
  {
    GRPSCENE* scene;
    ~UNLOCK() { scene->UnLock(); }
  } unlock{scene};

  const GRPCOLOR colour = currentstyle.colour;
  GRPMATERIAL* material = GetColorMaterial(colour);
  if (!material) return false;
  GRPTEXTELEMENT* line = new (std::nothrow) GRPTEXTELEMENT();
  if (!line) return false;
  GRPNODE* node = scene->CreateNode();
  if (!node)
  {
    delete line;
    return false;
  }
  line->SetAlign(0);
  line->GRPELEMENT::SetNode(node);
  line->SetFont(font);
  line->GRPELEMENT::SetProgram(textprogram);
  XSTRING value;
  value.Set(text ? text : u"");
  // The text is data; it is laid out once, when its node is in place.
  line->SetText(value);

  node->SetMaterial(material);
  node->GetMaterialAttributes()->SetDiffuse(colour);
  material->GetAttributes()->SetDiffuse(colour);
  node->SetScale(currentstyle.size, currentstyle.size, 1.0f);
  node->SetPosition(0.0f, -static_cast<float>(lines.GetSize()) * lineheight, 0.0f);
  node->SetParent(textnode);
  // The text is laid out only after the node has its scale, material and parent.
  line->Update(true);

  GRPELEMENT* part = line;
  // A line listed by only one of the scene and the console would be half-registered, so both sides
  // are undone and the line and node are freed.
  if (!scene->AddElement(part) || !lines.Add(part))
  {
    scene->RemoveElement(part);
    delete part;
    scene->GetNodes()->Delete(node);
    delete node;
    return false;
  }
  AddElement(part);
  // ScrollToEnd only sets scroll. The lines move on a later Update, once scroll differs from
  // appliedscroll.
  if (autoscroll) ScrollToEnd();
  return true;
}

void GRPCONSOLE::AddToLastLine(const XCHAR* text)
{
  if (!text) return;
  if (lines.GetSize() == 0)
  {
    AddLine(text);
    return;
  }
  GRPTEXTELEMENT* last = dynamic_cast<GRPTEXTELEMENT*>(lines.Get(lines.GetSize() - 1));
  if (!last) return;
  XSTRING value;
  value.Set(*last->GetValue());
  // A leading backspace (character 8) deletes the last character instead of appending text.
  if (text[0] == 8)
  {
    if (value.GetSize()) value.DeleteCharacters(value.GetSize() - 1, 1);
    last->SetText(value);
  }
  else
  {
    value.Add(text);
    XSTRING first;
    XSTRING rest;
    // Whatever no longer fits goes back through the queue as new printed lines, without its
    // leading line feed.
    GRPTEXTFONT_SplitAtWidth(font, GetWrapWidth(), value, first, rest);
    last->SetText(first);
    if (!rest.IsEmpty())
    {
      XSTRING tail;
      if (rest.Get()[0] == u'\n') rest.Copy(1, tail);
      else tail.Set(rest);
      Print(tail.Get());
    }
  }
  last->Update(true);
}

XSTRING* GRPCONSOLE::GetLineText(uint32_t index)
{
  GRPTEXTELEMENT* line = dynamic_cast<GRPTEXTELEMENT*>(lines.Get(index));
  return line ? line->GetValue() : nullptr;
}

void GRPCONSOLE::ScrollToEnd()
{
  // For example, 10 lines with 3 visible gives 8. Fewer lines than visible gives 0.
  const int end = static_cast<int>(lines.GetSize()) - visiblelines + 1;
  scroll = end > 0 ? end : 0;
}

void GRPCONSOLE::UpdateScroll()
{
  if (scroll < 0) scroll = 0;
  windowend = scroll + visiblelines;
  for (uint32_t i = 0; i < lines.GetSize(); i++)
  {
    GRPELEMENT* line = lines.Get(i);
    if (GRPNODE* node = line->GetNode()) node->SetPosition(0.0f, static_cast<float>(scroll - (int)i) * lineheight, 0.0f);
    line->SetVisible((int)i >= scroll && (int)i < windowend);
  }
}

void GRPCONSOLE::DeleteLine(GRPELEMENT* line)
{
  if (!line) return;
  if (scene) scene->RemoveElement(line);
  elements.Delete(line);
  GRPNODE* node = line->GetNode();
  // The node is taken off the line, removed from the scene's node list and deleted on its own,
  // before the line itself is deleted.
  line->SetNode(nullptr);
  if (node)
  {
    if (scene) scene->GetNodes()->Delete(node);
    delete node;
  }
  delete line;
}

void GRPCONSOLE::RemoveAllLines()
{
  // Takes the console mutex before the scene lock, the same order as Update, which holds the mutex
  // while AddLine takes the scene lock.
  SCOPEDLOCK lock(mutex);
  if (scene) scene->Lock();
  for (uint32_t i = 0; i < lines.GetSize(); i++) DeleteLine(lines.Get(i));
  lines.DeleteAll();
  if (scene) scene->UnLock();
}

bool GRPCONSOLE::Clear()
{
  SCOPEDLOCK lock(mutex);
  RemoveAllLines();
  scroll = 0;
  appliedscroll = 0;
  // SetArea recomputes the line height, visible line count and text position from the saved area.
  GRPBB box = area;
  SetArea(&box);
  return true;
}

void GRPCONSOLE::Refresh()
{
  SetArea(area.min.x, area.min.y, area.max.x, area.max.y);
  // The background is rescaled for the current aspect, undoing the scale SetArea gave it.
  if (backgroundnode) backgroundnode->SetScale(1.0f, 1.0f / GetAspect(), 1.0f);
  // The printed text goes: the lines leave the scene's passes before they
  // are deleted.
  RemoveAllLines();
}

bool GRPCONSOLE::AddLineFromObject(GRPOBJECT* object)
{
  // Moves the object's first element to the console. Its node leaves its old parent for the
  // console's root and copies the object's node position and scale.
  if (!object || !scene || !object->GetElements()->GetSize()) return false;
  GRPELEMENT* element = object->GetElements()->Get(0);
  object->GetElements()->Delete(element);
  GRPNODE* node = element->GetNode();
  if (!node) return false;
  static_cast<GRPATTACHEABLE*>(node)->Detach();
  if (rootnode) node->SetParent(rootnode);
  XSTRING name;
  name.Format(u"Line %d", static_cast<int>(lines.GetSize()));
  node->SetName(name.Get());
  if (GRPNODE* from = object->GetNode())
  {
    node->SetPosition(from->GetPosition()->x, from->GetPosition()->y, from->GetPosition()->z);
    node->SetScale(from->GetScale()->x, from->GetScale()->y, from->GetScale()->z);
  }
  if (GRPMATERIAL* material = GetColorMaterial(currentstyle.colour)) node->SetMaterial(material);
  AddElement(element);
  element->AddObserver(scene);
  scene->AddElement(element);
  return true;
}

// ---- Notices ----------------------------------------------------------------------------

bool GRPCONSOLE::Notify(int notice, GRPSUBJECT* subject)
{
  switch (notice)
  {
    case GRPSUBJECT_EVENT_ADDED:
      // When another scene is added, the console's scene joins that scene's renderer so both draw
      // together.
      if (subject && subject->GetSubjectType() == GRPSCENE_SUBJECTTYPE && screen)
      {
        GRPSCENE* other = dynamic_cast<GRPSCENE*>(subject);
        if (other && other != scene)
        {
          if (other->GetRenderer() && scene) other->GetRenderer()->AddScene(scene);
          return false;
        }
      }
      return true;
    case GRPCONSOLE_NOTICE_SCROLLBACK: DecrementScroll(); return true;
    case GRPCONSOLE_NOTICE_SCROLLFORWARD: IncrementScroll(); return true;
    case GRPCONSOLE_NOTICE_SCROLLTOP: ScrollToTop(); return true;
    case GRPCONSOLE_NOTICE_SCROLLEND: ScrollToEnd(); return true;
    default: return GRPOBJECT::Notify(notice, subject);
  }
}

void GRPCONSOLE::HandleEvent(XEVENT* event)
{
  // A screen resize redoes the area and background for the new aspect and drops every printed
  // line.
  if (event && event->GetEventType() == GRPXEVENT_TYPE_SCREEN_CHANGESIZE) Refresh();
}
