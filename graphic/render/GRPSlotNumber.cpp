// The rolling-digit display.
#include "GRPSlotNumber.h"

#include <cmath>
#include <new>

#include "GRPOpenGL.h"
#include "GRPPass.h"
#include "GRPScene.h"
#include "GRPStencilPass.h"
#include "GRPTextFont.h"
#include "base/XDebugCtrl.h"
#include "base/XInterpolator.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"
#include "graphic/scene/GRPRenderServices.h"


// Clean runs before the id, text and mask are set, so it cannot wipe them. The counter starts
// null, so UpdateReels moves nothing until a caller sets one.
GRPSLOTNUMBER::GRPSLOTNUMBER(int newid) : counter(nullptr)
{
  Clean();
  id = newid;
  value.Set(u"01234567890");
  mask.Set(u"%s");
}

GRPSLOTNUMBER::~GRPSLOTNUMBER()
{
  Clean();
  reels.DeleteAll();
}

void GRPSLOTNUMBER::Clean()
{
  counter = nullptr;
  divisor = 1;
  count = 0;
  pass = nullptr;
  object = nullptr;
  reelpitch = 0.0f;
  totalwidth = 0.0f;
  digitpitch = 0.0f;
  mode = 8;
  digitwidth = 0.22f;
  horizontalgap = 0.08f;
  verticalgap = 0.07f;
  digitheight = 0.2f;
}

bool GRPSLOTNUMBER::Create(unsigned int newcount, GRPSCENE* newscene, const XCHAR* fontname, GRPPASS* givenpass)
{
  // The scene draws the object and the pass of a first build: deleting
  // them here would leave the scene drawing freed memory.
  if (object || pass)
  {
    XTRACE_PRINTCOLOR(0x84, u"GRPSLOTNUMBER::Create: the display is built already");
    return false;
  }
  if (!newscene || newcount == 0) return false;
  GRPFONT* newfont = fontname ? GRPTEXTFONT_Find(fontname) : nullptr;
  if (!newfont)
  {
    XTRACE_PRINTCOLOR(0x84, u"GRPSLOTNUMBER::Create: Unknown Font Name : %s", fontname ? fontname : u"(null)");
    return false;
  }
  reels.DeleteAll();
  reels.SetAllowDuplicates(false);
  scene = newscene;

  // Each failure path deletes what this call has made so far. Nothing has reached the scene yet,
  // because AddNode and AddObject come only after the last allocation.
  GRPOBJECT* newobject = new (std::nothrow) GRPOBJECT();
  if (!newobject) return false;
  GRPNODE* root = scene->CreateNode();
  if (!root)
  {
    delete newobject;
    return false;
  }
  newobject->SetNode(root);

  // The reel strip: the digits downwards, one fixed step apart.
  GRPTEXTELEMENT* strip = new (std::nothrow) GRPTEXTELEMENT();
  GRPNODE* stripnode = strip ? newobject->CreateNode() : nullptr;
  if (!strip || !stripnode)
  {
    delete strip;
    delete newobject;
    return false;
  }
  strip->GRPELEMENT::SetNode(stripnode);
  strip->SetFont(newfont);
  // Direction 1 lines the glyphs up along y, downwards, and align 0 keeps them left-aligned. With
  // the fixed step plus spacing, each digit lies 0.2 + 0.07 = 0.27 below the one before, so digit
  // d sits at y = -d × 0.27 in the strip.
  strip->SetDirection(1);
  strip->SetAlign(0);
  GRPARRAYALIGNTOOL* tool = strip->GetAlignTool();
  tool->fixedstep = GRPPOINT(digitwidth, digitheight, 0.0f);
  tool->spacing = GRPPOINT(horizontalgap, verticalgap, 0.0f);
  strip->SetAlignFlags(GRPARRAYALIGNTOOL_FLAG_STARTMARGIN | GRPARRAYALIGNTOOL_FLAG_SPACING |
                       GRPARRAYALIGNTOOL_FLAG_FIXEDSTEP);
  strip->GetValue()->Empty();
  strip->SetValue(u"%s", u"01234567890");
  strip->GRPTEXTCONTAINER::GetMask()->Set(u"%s");
  newobject->AddTextElement(strip);
  newobject->AddElement(strip);
  stripnode->SetParent(root);
  reels.Add(strip);

  // Reels 1 to count-1 are plain elements that show the strip's mesh, so only the strip itself
  // carries text. With the defaults, reel i sits at x = i × (0.11 + 0.08) = 0.19 i.
  for (unsigned int i = 1; i < newcount; i++)
  {
    GRPELEMENT* reel = new (std::nothrow) GRPELEMENT();
    GRPNODE* node = reel ? newobject->CreateNode() : nullptr;
    if (!reel || !node)
    {
      delete reel;
      reels.DeleteAll();
      delete newobject;
      return false;
    }
    reel->ReferenceMesh(static_cast<GRPELEMENT*>(strip));
    // The copies share the strip's geometry and with it its extent.
    *reel->GetBoundingBox() = *strip->GetBoundingBox();
    reel->SetNode(node);
    node->SetPosition(static_cast<float>(i) * (digitwidth / 2.0f + horizontalgap), 0.0f, 0.0f);
    newobject->AddElement(reel);
    node->SetParent(root);
    reels.Add(reel);
  }
  count = newcount;
  // These widths use the metrics current at this call, so SetDigitMetrics has to come before
  // Create to change the build. With the defaults and 4 reels: reelpitch = 0.38, totalwidth =
  // 1.52, digitpitch = 0.27.
  reelpitch = horizontalgap * 2.0f + digitwidth;
  totalwidth = static_cast<float>(count) * reelpitch;
  digitpitch = digitheight + verticalgap;

  // The window: the unit cube, flat, over the row.
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPMESH* cube = builder ? builder->cube() : nullptr;
  GRPELEMENT* window = cube ? new (std::nothrow) GRPELEMENT() : nullptr;
  GRPNODE* windownode = window ? newobject->CreateNode() : nullptr;
  GRPPASS* stencil = givenpass;
  // A pass is made only once the window and its node exist, and only when the caller gave none, so
  // the failure path below never holds a made pass.
  if (window && windownode && !stencil) stencil = new (std::nothrow) GRPSTENCILPASS(u"StencilPass");
  if (!window || !windownode || !stencil)
  {
    delete window;
    reels.DeleteAll();
    delete newobject;
    return false;
  }
  window->ReferenceMesh(cube);
  window->SetNode(windownode);
  windownode->SetParent(root);
  windownode->SetPosition(totalwidth / 4.0f + horizontalgap / 4.0f, digitpitch / 4.0f + verticalgap / 2.0f, 0.0f);
  windownode->SetScale(totalwidth / 2.0f, digitpitch - verticalgap / 2.0f, 0.01f);

  pass = stencil;
  object = newobject;
  // A given pass is used as the caller set it up. A new one is registered with the scene, takes
  // its camera, and copies the viewport of the scene's current pass when there is one.
  if (!givenpass)
  {
    stencil->SetScene(scene);
    scene->AddPass(stencil, false);
    stencil->SetCamera(scene->GetCamera());
    if (GRPPASS* drawing = scene->GetCurrentPass()) stencil->SetViewport(drawing->GetViewport());
  }

  // The reels join the scene's drawing pass, clipped by the stencil the
  // window writes first in the frame.
  scene->AddNode(root);
  scene->AddObject(object);
  object->AddElement(window);
  window->AddObserver(scene);
  pass->AddElement(window);
  object->SetTag(id);

  // With totalwidth 1.52, mode 8 puts the root at x = -0.76 and mode 64 at -0.38. Any other mode
  // leaves the root where CreateNode put it.
  switch (mode)
  {
    case 1: root->SetPosition(0.0f, 0.0f, 0.0f); break;
    case 8: root->SetPosition(-totalwidth / 2.0f, 0.0f, 0.0f); break;
    case 64: root->SetPosition(-totalwidth / 4.0f, 0.0f, 0.0f); break;
    default: break;
  }
  return true;
}

bool GRPSLOTNUMBER::UpdateReels(uint64_t elapsed)
{
  (void)elapsed;
  if (!counter) return true;
  const unsigned int current = counter->GetCurrent();
  float fraction = counter->GetFraction();
  const bool down = current > counter->GetTarget();
  // The fraction rolls the last reel only when the value below the divisor is about to carry, that
  // is when current % divisor is divisor - 1. With divisor 1 it always rolls.
  float carry = (divisor == 1 || current % divisor == divisor - 1) ? fraction : 0.0f;
  uint64_t place = divisor;
  // Reels go from last to first while place grows tenfold, and the carry moves left through 9s
  // only. With current 129 and fraction 0.5: reel 2 gets 9.5 × pitch, reel 1 gets 2.5 × pitch, and
  // reel 0 gets 1 × pitch.
  for (int c = static_cast<int>(count) - 1; c >= 0; c--, place *= 10)
  {
    GRPELEMENT* reel = reels.Get(static_cast<uint32_t>(c));
    GRPNODE* node = reel ? reel->GetNode() : nullptr;
    const unsigned int d = static_cast<unsigned int>((current / place) % 10);
    float y;
    if (!down) y = (static_cast<float>(d) + carry) * digitpitch;
    else
    {
      // Going down, a zero carry becomes 1, so the reel rests at y = d × pitch, its whole digit.
      if (carry <= 0.0001f) carry = 1.0f;
      y = (static_cast<float>(d) + 1.0f - carry) * digitpitch;
    }
    if (d != 9) carry = 0.0f;
    if (reel)
    {
      const GRPBB* box = reel->GetBoundingBox();
      // Past the strip's lower end, -min.y, the reel goes back to y = 0, the first 0. The second
      // test moves a y below max.y - pitch to min.y - pitch.
      if (y > -box->min.y) y = 0.0f;
      if (box->max.y - digitpitch > y) y = box->min.y - digitpitch;
    }
    if (node) node->SetPosition(node->GetPosition()->x, y, node->GetPosition()->z);
  }
  return true;
}

void GRPSLOTNUMBER::SnapReels(uint64_t ignored)
{
  (void)ignored;
  if (!counter) return;
  const unsigned int current = counter->GetCurrent();
  for (unsigned int i = 0; i < count; i++)
  {
    GRPELEMENT* reel = reels.Get(i);
    GRPNODE* node = reel ? reel->GetNode() : nullptr;
    if (!node) continue;
    uint64_t power = 1;
    // Reel i reads the digit at 10^(count - i). With 3 reels, reel 0 reads the thousands and reel
    // 2 the tens; the divisor plays no part here.
    for (unsigned int k = 0; k < count - i; k++) power *= 10;
    const unsigned int d = static_cast<unsigned int>((current / power) % 10);
    const GRPVECTOR* at = node->GetPosition();
    node->SetPosition(at->x, at->y + static_cast<float>(d) * digitpitch, at->z);
  }
}

bool GRPSLOTNUMBER::Update(bool merge)
{
  (void)merge;
  UpdateReels(0);
  return true;
}

bool GRPSLOTNUMBER::SetAnimatedValue(int curvetype, int property, double number, double basevalue)
{
  Lock();
  if (ready)
  {
    ready = false;
    // A user value sets the counter and places the reels at once. Any other curve goes to the
    // object's root node and moves the whole display.
    if (curvetype == GRPTEXTCONTAINER_CURVE_USERVALUE)
    {
      if (counter)
      {
        // Out-of-range doubles are clamped before the cast, because converting one to unsigned is
        // undefined: -3 becomes 0 and 5e9 becomes 4294967295.
        const double clamped = number < 0.0 ? 0.0 : (number > 4294967295.0 ? 4294967295.0 : number);
        counter->SetCurrent(static_cast<unsigned int>(clamped));
      }
      Update(true);
    }
    else if (object && object->GetNode())
      object->GetNode()->SetAnimatedValue(curvetype, property, number, basevalue);
  }
  ready = true;
  UnLock();
  return true;
}
