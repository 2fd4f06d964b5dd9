#include "TestBaseFontTTF.h"

#include "GRPApplication.h"
#include "base/XDebugCtrl.h"
#include "base/XPath.h"
#include "base/XPathsManager.h"
#include "graphic/images/GRPFont.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPShader.h"
#include "graphic/render/GRPTextBox.h"
#include "graphic/render/GRPVisualDebugger.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"

// Shows an extruded, textured glyph on a named node of a loaded model, with the model's animations
// playing and the visual debugger marking locators and bounding boxes. The font is loaded into the
// builder's font manager and the texture into the material library before the text box is made,
// because the box later takes both by name. A missing font manager, font file, scene, library or
// texture fails the start. A missing node or font object only leaves the text out.
bool TESTBASEFONTTTF::IniResources()
{
  GRPSCENE* scene = owner ? owner->GetMainScene() : nullptr;
  if (!scene) return false;

  SetResourceLocation(u"fontttf");
  XPATHSMANAGER& paths = XPATHSMANAGER::GetInstance();
  XPATH graphics;
  // Pointing the material library at the graphics section lets the texture load and FindMaterial
  // resolve it by its bare file name.
  paths.GetPathOfSection(XPATHSMANAGERSECTIONTYPE_GRAPHICS, graphics);
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  if (library) library->SetResourceLocation(graphics);

  GRPFONTATTRIBUTES attributes;
  attributes.Clean();
  attributes.quality = 7;
  attributes.front = true;
  attributes.back = false;
  attributes.extrude = -0.02f;
  attributes.unifynormals = true;
  XPATH fontpath;
  fontpath.Create(XPATHSMANAGERSECTIONTYPE_FONTS, 1, TESTBASEFONTTTF_FONT);
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPFONTMANAGER* fonts = builder ? builder->GetFontManager() : nullptr;
  // A null manager short-circuits before Load, so both failures trace the same message and return
  // false.
  if (!fonts || !fonts->Load(fontpath.Get(), TESTBASEFONTTTF_FONT, &attributes))
  {
    XTRACE_PRINTCOLOR(0x81, u"TTF file not loaded!");
    return false;
  }

  XPATH scenepath;
  scenepath.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 1, TESTBASEFONTTTF_SCENE);
  GRPOBJECT* object = LoadObject(nullptr, scenepath.Get(), 509, 3, 0);
  if (!object)
  {
    XTRACE_PRINTCOLOR(0x84, u"Loading FBX Failed!");
    return false;
  }
  scene->AddObject(object);

  XPATH texture;
  texture.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 1, TESTBASEFONTTTF_TEXTURE);
  XTRACE_PRINTCOLOR(0x81, u"%s", texture.Get());
  if (!library || library->Load(texture.Get(), TESTBASEFONTTTF_TEXTURE) == GRPMATERIALLIBRARY_LOAD_FAILED)
  {
    XTRACE_PRINTCOLOR(0x81, u"Error loading Texture data");
    return false;
  }

  GRPNODE* node = scene->FindNode(TESTBASEFONTTTF_NODE);
  GRPFONT* font = fonts->Get(TESTBASEFONTTTF_FONT);
  // Without the node the text box is skipped, but the scene and its animations still play and the
  // start succeeds.
  if (node && font)
  {
    textbox = GRPFONT_CreateTextBoxFormatted(font, scene, 1, u"X");
    if (textbox)
    {
      textbox->SetNode(node);
      GRPSHADERLIBRARY* shaders = GRPSHADERLIBRARY::GetInstance();
      textbox->SetProgram(shaders ? shaders->GetProgramByKey("DOT") : nullptr);
      // The material is found under the texture's name, the key it was loaded with above. The
      // library is non-null here, because a null one already returned false.
      textbox->SetMaterial(library->FindMaterial(TESTBASEFONTTTF_TEXTURE));
      if (textbox->GetNode()) textbox->GetNode()->SetScale(100.5f, 100.5f, 100.5f);
      // The box is updated only after node, program, material and scale are set, and before the
      // scene takes it.
      textbox->Update(true);
      scene->AddObject(textbox);
    }
  }

  object->PlayAll();
  GRPVISUALDEBUGGER* debugger = scene->GetVisualDebugger();
  if (debugger)
  {
    debugger->SetScale(0.05);
    debugger->AddDebugObjects(GRPVISUALDEBUGGER_FLAG_LOCATOR | GRPVISUALDEBUGGER_FLAG_BOUNDINGBOX);
  }
  scene->SetVisible(1);
  return true;
}
