#include "TestBaseShadows.h"

#include <new>

#include "GRPApplication.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPShader.h"
#include "graphic/render/GRPShadowPass.h"
#include "graphic/scene/GRPLight.h"
#include "graphic/scene/GRPObject.h"

bool TESTBASESHADOWS::IniResources()
{
  GRPSCENE* scene = MainScene();
  if (!scene) return false;
  GRPOBJECT* object = LoadTestScene(u"shadows", TESTBASESHADOWS_SCENE);
  if (!object) return false;

  Observe(scene);
  GRPLIGHT* light = LastLight(object->GetLights());
  if (!light)
  {
    // Not in the scene yet: the object is still ours.
    delete object;
    return MissingInScene(u"a light");
  }
  light->SetShadowMapFactor(1.0f);
  scene->AddObject(object);
  light->SetViewport(scene->GetViewport());
  if (GRPSHADERPROGRAM* lightspace = ProgramByName(u"LightSpace")) lightspace->Compile();

  GRPOBJECT* first = scene->GetObjects()->Get(0);
  GRPSHADOWPASS* pass = nullptr;
  if (light->GetType() == 2)
  {
    pass = new (std::nothrow) GRPSHADOWPASS(u"ShadowPass", light);
    if (first) first->SetProgram(ProgramByName(u"ShadowCasting"));
  }
  else
  {
    pass = new (std::nothrow) GRPSHADOWPOINTLIGHTPASS(u"ShadowPass", light);
    if (first) first->SetProgram(ProgramByName(u"DOT3PerFragment"));
  }
  if (!pass) return false;
  scene->AddPass(pass, false);
  object->PlayAll();
  return true;
}

bool TESTBASESHADOWS::ManageInput()
{
  GRPSCENE* scene = MainScene();
  if (!keyboard || !scene) return TESTBASE::ManageInput();

  // A shadow key acts once, at the poll that sees its press (the first one
  // in this order when several come together), and that poll ends here,
  // without the base's navigation: each new map multiplies the light's
  // viewport by the factor again, so a held digit makes no map after the
  // first. In every other poll the base runs, so an arrow, which is also
  // one of the base's camera keys, changes the bias once when it goes down
  // and then, held, moves the camera as it does in every test.
  static const float factors[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 1.75f};
  const struct
  {
    int button;
    float step;
  } biases[] = {{TESTBASE_BUTTON_UP, 0.00001f},
                {TESTBASE_BUTTON_LEFT, 0.0000001f},
                {TESTBASE_BUTTON_DOWN, -0.00001f},
                {TESTBASE_BUTTON_RIGHT, -0.0000001f}};

  for (int c = 0; c < 7; c++)
  {
    if (!KeyPressed(TESTBASESHADOWS_BUTTON_1 + c)) continue;
    if (GRPLIGHT* light = LastLight(scene->GetLights()))
    {
      light->SetShadowMapFactor(factors[c]);
      light->CreateShadowMap();
    }
    return true;
  }
  for (const auto& bias : biases)
  {
    if (!KeyPressed(bias.button)) continue;
    if (GRPLIGHT* light = LastLight(scene->GetLights())) light->SetShadowBias(light->GetShadowBias() + bias.step);
    return true;
  }
  return TESTBASE::ManageInput();
}
