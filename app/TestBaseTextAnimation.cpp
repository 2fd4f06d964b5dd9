#include "TestBaseTextAnimation.h"

#include <new>

#include "GRPApplication.h"
#include "TestBaseKeys.h"
#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XInterpolator.h"
#include "base/XPath.h"
#include "base/XPathsManager.h"
#include "base/XTimer.h"
#include "graphic/images/GRPFont.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/render/GRPPass.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPShader.h"
#include "graphic/render/GRPSlotNumber.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPMatrix.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"

namespace
{

constexpr int BUTTON_F10 = 100;
constexpr int BUTTON_F11 = 101;

struct COLOUR
{
  const XCHAR* name;
  float r, g, b;
};

const COLOUR colours[] = {{u"Rojo", 1.0f, 0.0f, 0.0f}, {u"Amarillo", 0.905f, 0.874f, 0.431f}, {u"Verde", 0.0f, 1.0f, 0.0f}};

struct COUNTER
{
  int tag;
  unsigned int digits;
  unsigned int divisor;
  const XCHAR* material;
  const XCHAR* parent;
  const XCHAR* locator;
};

const COUNTER table[] = {
    {1, 3, 1, u"Rojo", u"Model::Point_jackpot_dec", u"Model::loc_jackpot_dec"},
    {2, 4, 1000, u"Rojo", u"Model::Point_jackpot", u"Model::loc_jackpot"},
    {3, 3, 1, u"Amarillo", u"Model::Point_minijackpot_dec", u"Model::loc_minijackpot_dec"},
    {4, 3, 1000, u"Amarillo", u"Model::Point_minijackpot", u"Model::loc_minijackpot"},
    {5, 3, 1, u"Verde", u"Model::Point_microjackpot_dec", u"Model::loc_microjackpot_dec"},
    {6, 2, 1000, u"Verde", u"Model::Point_microjackpot", u"Model::loc_microjackpot"},
};

}  // namespace

TESTBASETEXTANIMATION::TESTBASETEXTANIMATION(GRPAPPLICATION* owner)
    : TESTBASE(owner), timer(nullptr), interpolator(nullptr)
{
  counters.SetAllowDuplicates(true);
  counters.SetGrowStep(10);
}

TESTBASETEXTANIMATION::~TESTBASETEXTANIMATION() { Free(); }

void TESTBASETEXTANIMATION::Free()
{
  // A counter owns neither its object nor its pass (the scene draws and
  // frees those), so deleting it here leaves the scene whole.
  counters.DeleteContents();
  counters.DeleteAll();
  if (timer && xfactory) xfactory->DeleteTimer(timer);
  timer = nullptr;
  delete interpolator;
  interpolator = nullptr;
}

bool TESTBASETEXTANIMATION::IniResources()
{
  GRPSCENE* scene = owner ? owner->GetMainScene() : nullptr;
  if (!scene) return false;

  SetResourceLocation(u"textanimation");

  // Both routines from one reset: the second figure includes the first loop.
  timer = xfactory ? xfactory->CreateTimer() : nullptr;
  if (!timer) return false;
  timer->Reset();
  GRPMATRIX a(1), b(1), result;
  for (int i = LOOP; i > 0; i--)
    for (int j = LOOP; j > 0; j--) result.GetMultiplication(&a, &b);
  XTRACE_PRINTCOLOR(0x80, u"999 x 999 : %d", (int)timer->GetMeasureMilliSeconds());
  for (int i = 0; i < LOOP; i++)
    for (int j = 0; j < LOOP; j++) result.GetMultiplicationByColumns(&a, &b);
  XTRACE_PRINTCOLOR(0x80, u"999 x 999 : %d", (int)timer->GetMeasureMilliSeconds());

  // The material library looks in the graphics section set above.
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  if (!library) return false;

  GRPFONTATTRIBUTES attributes;
  attributes.Clean();
  attributes.quality = 9;
  attributes.back = false;
  attributes.extrude = -0.02f;
  attributes.unifynormals = true;
  if (!LoadFonts(&attributes, {{u"Arial Black Italic.ttf", u"arialblack.ttf"}, {u"arial.ttf", u"arial.ttf"}}))
    return false;

  XPATH scenepath;
  scenepath.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 1, u"base.FBX");
  GRPOBJECT* object = LoadObject(nullptr, scenepath.Get(), 509, 3, 0);
  if (!object)
  {
    XTRACE_PRINTCOLOR(0x84, u"Loading FBX Failed!");
    return false;
  }
  scene->AddObject(object);

  // The gold texture lives in the font test's folder.
  SetResourceLocation(u"fontttf");
  XPATH texture;
  texture.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 1, u"oro_512.tga");
  XTRACE_PRINTCOLOR(0x81, u"%s", texture.Get());

  for (const COLOUR& colour : colours)
  {
    GRPMATERIAL* material = library->CreateMaterial(colour.name);
    if (!material) return false;
    material->GetAttributes()->GetDiffuse()->Set(colour.r, colour.g, colour.b, 1.0f);
  }

  if (library->Load(texture.Get(), u"oro_512.tga") == GRPMATERIALLIBRARY_LOAD_FAILED)
  {
    XTRACE_PRINTCOLOR(0x81, u"Error loading Texture data");
    return false;
  }

  // The main pass draws the reels through the stencil the counters'
  // windows write first in the frame: its stencil test stays on (switched
  // off, the reels would show whole, every digit of the strip), and its
  // stencil clear is masked off by the write mask the stencil pass leaves.
  // It keeps clearing colour and depth: the stencil pass clears with its
  // colour writes off, so without it every frame's digits would stay on
  // screen under the next.
  GRPPASS* pass = scene->GetCurrentPass();
  if (pass)
  {
    pass->AddFlags(GRPPASS_STATE_STENCILTEST);
    pass->SetStencilTest(true);
    pass->SetClearFlags(pass->GetClearFlags() | 0x400);
  }

  interpolator = new (std::nothrow) XINTERPOLATOR(XINTERPOLATOR_TYPE_IMMEDIATE);
  if (!interpolator) return false;
  interpolator->SetType(XINTERPOLATOR_TYPE_STEPPED);
  interpolator->SetFactor(1.24f);
  interpolator->SetMode(XINTERPOLATOR_MODE_PROPORTIONAL);

  GRPSHADERLIBRARY* shaders = GRPSHADERLIBRARY::GetInstance();
  GRPSHADERPROGRAM* program = shaders ? shaders->GetProgramByKey("SDF") : nullptr;
  GRPPASS* stencil = nullptr;
  for (const COUNTER& row : table)
  {
    // The scene must carry every place a counter stands on.
    GRPNODE* parent = scene->FindNode(row.parent);
    GRPNODE* locator = scene->FindNode(row.locator);
    GRPELEMENT* locatorelement = scene->FindElement(row.locator);
    if (!parent || !locator || !locatorelement)
    {
      XTRACE_PRINTCOLOR(0x84, u"Node not found: %s", !parent ? row.parent : row.locator);
      return false;
    }

    GRPSLOTNUMBER* counter = new (std::nothrow) GRPSLOTNUMBER(row.tag);
    if (!counter) return false;
    if (!counter->Create(row.digits, scene, u"arialblack.ttf", stencil))
    {
      delete counter;
      return false;
    }
    counters.Add(counter);
    if (!stencil) stencil = counter->GetPass();
    counter->counter = interpolator;
    GRPOBJECT* digits = counter->GetObject();
    digits->SetProgram(program);
    digits->SetMaterial(library->FindMaterial(row.material));
    if (row.tag == 3 || row.tag == 4) counter->SnapReels(0);
    if (row.divisor != 1) counter->SetDivisor(row.divisor);
    locator->SetVisible(false);
    locatorelement->SetVisible(false);
    if (digits->GetNode()) digits->GetNode()->SetParent(parent);
  }

  SetTarget(TARGET_UP);
  return true;
}

bool TESTBASETEXTANIMATION::EndResources()
{
  Free();
  return true;
}

void TESTBASETEXTANIMATION::SetTarget(unsigned int target)
{
  // One interpolator drives every counter.
  for (uint32_t i = 0; i < counters.GetSize(); i++)
  {
    GRPSLOTNUMBER* counter = counters.Get(i);
    if (counter && counter->counter) counter->counter->SetTarget(target);
  }
}

bool TESTBASETEXTANIMATION::ManageInput()
{
  if (keyboard)
  {
    if (TESTBASE_PressedOnce(keyboard, BUTTON_F11)) SetTarget(TARGET_UP);
    if (TESTBASE_PressedOnce(keyboard, BUTTON_F10)) SetTarget(TARGET_DOWN);
  }
  return TESTBASE::ManageInput();
}

bool TESTBASETEXTANIMATION::Update()
{
  if (!timer || !interpolator) return true;
  uint64_t elapsed = timer->GetMeasureMilliSeconds();
  for (uint32_t i = 0; i < counters.GetSize(); i++)
    if (GRPSLOTNUMBER* counter = counters.Get(i)) counter->UpdateReels(elapsed);
  interpolator->Update(elapsed);
  timer->Reset();
  return true;
}
