/*
 * Runs a shader playground over the main scene. IniResources must run first, in a fixed order:
 * ortho view and camera, then font, music, credit text boxes, and a background pass whose program
 * is built from a fragment file read at start. The font must be loaded before CreateBoxes looks it
 * up by name. Update then advances a static time, feeds it to the program as a uniform, asks the
 * owner to exit once the time reaches the run-time limit, and recolours or hides the credit boxes.
 * The fragment source and the time are statics shared by every instance in the process.
 */
#include "TestBaseShaderLoader.h"

#include <sys/stat.h>

#include <cstdio>
#include <new>

#include "GRPApplication.h"
#include "Sound/SNDElement.h"
#include "Sound/SNDFactory.h"
#include "Vantrel.h"
#include "base/XApplication.h"
#include "base/XDebugCtrl.h"
#include "base/XPath.h"
#include "base/XPathsManager.h"
#include "graphic/images/GRPFont.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/render/GRPBackgroundPass.h"
#include "graphic/render/GRPOpenGL.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPScreen.h"
#include "graphic/render/GRPShader.h"
#include "graphic/render/GRPTextBox.h"
#include "graphic/render/GRPViewport.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPColor.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPNode.h"

// Kept after the start so GetFragmentSource can still return the text the last IniResources read,
// or an empty string if that read failed.
std::string TESTBASESHADERLOADER::fragmentsource;
float TESTBASESHADERLOADER::time = 0.0f;

namespace
{

// The plane's corners go straight to the far plane (xyww), where the
// background pass draws; the shader file reads the varyings it needs.
const char* const vertexsource =
    "#ifdef GL_ES\n"
    "precision mediump float;\n"
    "#endif\n"
    "attribute vec3 a_position;\n"
    "attribute vec3 a_normal;\n"
    "attribute vec2 a_texCoord;\n"
    "varying vec4 v_position;\n"
    "varying vec3 v_normal;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D s_texture;\n"
    "void main()\n"
    "{\n"
    "  v_position = vec4(a_position, 1.0);\n"
    "  v_normal = a_normal;\n"
    "  v_texCoord = a_texCoord;\n"
    "  gl_Position = v_position.xyww;\n"
    "}\n";

// Row order is box order: CreateBoxes builds boxes[i] from lines[i], and Update colours by that
// same index, leaving row 0 with the colour it was made with.
const TESTBASESHADERLOADERLINE lines[TESTBASESHADERLOADER_NBOXES] = {
    {u"Vantrel :: Shader Playground", 0, {-0.97f, 0.48f, 0.0f}, {0.3f, 0.3f, 1.0f}},
    {u"by the Vantrel team", 0, {-0.97f, -0.48f, 0.0f}, {0.3f, 0.3f, 1.0f}},
    {u"thanks to shader writers", 2, {0.97f, -0.48f, 0.0f}, {0.3f, 0.3f, 1.0f}},
    {u"music by the Vantrel bench (sox.sourceforge.net) ", 2, {0.97f, -0.52f, 0.0f}, {0.1f, 0.1f, 1.0f}},
    {u" License https://creativecommons.org/publicdomain/zero/1.0/", 2, {0.97f, -0.55f, 0.0f}, {0.1f, 0.1f, 1.0f}},
};

// Colours set every frame: the author's line, then the three others; the
// title keeps its own.
const GRPCOLOR authorcolour(0.56f, 0.0f, 1.0f, 1.0f);
const GRPCOLOR creditcolour(0.7f, 0.0f, 0.0f, 1.0f);

}  // namespace

// Every slot starts null so GetBox and Update can tell a box that was never created, for example
// after CreateBoxes stopped part way.
TESTBASESHADERLOADER::TESTBASESHADERLOADER(GRPAPPLICATION* owner) : TESTBASE(owner), program(nullptr), pass(nullptr)
{
  for (GRPTEXTBOX*& box : boxes) box = nullptr;
}

TESTBASESHADERLOADER::~TESTBASESHADERLOADER()
{
  // Only the pointers are cleared: the boxes and the pass were handed to the scene and the program
  // was taken from the shader library.
  for (GRPTEXTBOX*& box : boxes) box = nullptr;
  program = nullptr;
  pass = nullptr;
}

const char* TESTBASESHADERLOADER::VertexSource()
{
  return vertexsource;
}

const TESTBASESHADERLOADERLINE* TESTBASESHADERLOADER::Lines()
{
  return lines;
}

GRPTEXTBOX* TESTBASESHADERLOADER::GetBox(int index) const
{
  // An index outside 0 to 4 gives null rather than reading past the array.
  return (index >= 0 && index < TESTBASESHADERLOADER_NBOXES) ? boxes[index] : nullptr;
}

bool TESTBASESHADERLOADER::ReadSource(const char* path, std::string& source)
{
  source.clear();
  // Only a regular file has a size to read up to; a folder, a pipe or a
  // device is never opened (a pipe without a writer would hold the start).
  struct stat status;
  // A size of zero or less also fails here, so an empty file returns false without being opened.
  if (!path || stat(path, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) return false;
  FILE* file = fopen(path, "rb");
  if (!file) return false;
  try
  {
    // The buffer is sized from stat, then cut to the bytes fread actually returned. If the file
    // shrank in between, no stale bytes remain.
    source.resize((size_t)status.st_size);
    source.resize(fread(source.data(), 1, source.size(), file));
  }
  catch (const std::bad_alloc&)
  {
    // An allocation failure leaves the text empty; the file is still closed below and the result
    // is false.
    source.clear();
  }
  fclose(file);
  return !source.empty();
}

int32_t TESTBASESHADERLOADER::GetRunTimeLimit() const
{
  // The cast yields null when the owner is not a VANTREL, giving a limit of 0. IsTimeUp(0.01, 0)
  // is then true, so the exit is requested on the first Update.
  VANTREL* application = dynamic_cast<VANTREL*>(owner);
  return application ? application->GetRunTimeLimit() : 0;
}

bool TESTBASESHADERLOADER::IniResources()
{
  if (!owner || !owner->GetMainScene()) return false;
  SetResourceLocation(TESTBASESHADERLOADER_FOLDER);

  // Each step returns early on failure. Resources made by earlier steps, such as the playing
  // music, are left in place.
  if (!SetUpView()) return false;
  if (!LoadFont()) return false;
  if (!StartMusic()) return false;
  if (!CreateBoxes()) return false;
  return CreateBackground();
}

bool TESTBASESHADERLOADER::SetUpView()
{
  GRPSCENE* scene = owner->GetMainScene();
  GRPSCREEN* screen = owner->GetScreen();
  if (GRPVIEWPORT* viewport = scene->GetViewport())
  {
    // An orthographic projection fitted to the screen keeps the text boxes' positions in the
    // table's small coordinate range.
    viewport->SetProjection(GRPPROJECTIONTYPE_ORTHO);
    viewport->FitScreen(screen);
  }
  if (GRPCAMERA* camera = scene->GetCamera())
  {
    // The camera sits 100 units out on +z looking back towards the origin, with no rotation.
    camera->SetPosition(0.0f, 0.0f, 100.0f);
    camera->SetForward(0.0f, 0.0f, -100.0f);
    camera->SetRotation(0.0f, 0.0f, 0.0f);
  }
  return true;
}

bool TESTBASESHADERLOADER::LoadFont()
{
  GRPFONTATTRIBUTES attributes;
  attributes.quality = 7;
  attributes.front = true;
  attributes.back = false;
  attributes.extrude = 0.0f;

  XPATH path;
  path.Create(XPATHSMANAGERSECTIONTYPE_FONTS, 1, TESTBASESHADERLOADER_FONT);
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPFONTMANAGER* fonts = builder ? builder->GetFontManager() : nullptr;
  if (!fonts || !fonts->Load(path.Get(), TESTBASESHADERLOADER_FONT, &attributes))
  {
    XTRACE_PRINTCOLOR(0x81, u"TTF file not loaded!");
    return false;
  }
  return true;
}

bool TESTBASESHADERLOADER::StartMusic()
{
  SNDFACTORY* sound = SNDFACTORY::GetInstance();
  if (!sound) return false;
  // The tune is registered and then fetched by the same name; either call failing fails the start
  // before anything plays.
  if (!sound->AddFile(TESTBASESHADERLOADER_MUSIC, false)) return false;
  SNDELEMENT* music = sound->GetFile(TESTBASESHADERLOADER_MUSIC, false);
  if (!music) return false;
  music->SetLoop(true);
  sound->SetMasterVolume(1.0f);
  sound->PlaySound(music);
  return true;
}

bool TESTBASESHADERLOADER::CreateBoxes()
{
  GRPSCENE* scene = owner->GetMainScene();
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPFONTMANAGER* fonts = builder ? builder->GetFontManager() : nullptr;
  GRPFONT* font = fonts ? fonts->Get(TESTBASESHADERLOADER_FONT) : nullptr;
  if (!font) return false;
  GRPSHADERLIBRARY* library = GRPSHADERLIBRARY::GetInstance();
  // A missing "Diffuse" program does not stop the boxes: a null program is passed to SetProgram as
  // it is.
  GRPSHADERPROGRAM* textprogram = library ? library->GetProgramByName(TESTBASESHADERLOADER_TEXTPROGRAM) : nullptr;

  for (int index = 0; index < TESTBASESHADERLOADER_NBOXES; index++)
  {
    const TESTBASESHADERLOADERLINE& line = lines[index];
    GRPTEXTBOX* box = GRPFONT_CreateTextBox(font, scene, line.text, line.align);
    if (!box) return false;
    box->SetProgram(textprogram);
    if (GRPNODE* node = box->GetNode())
    {
      node->SetPosition(line.position[0], line.position[1], line.position[2]);
      node->SetScale(line.scale[0], line.scale[1], line.scale[2]);
    }
    box->Update(true);
    // A box is stored only once the scene has taken it. A rejected box is deleted here, since
    // nothing else owns it, while boxes added in earlier rounds stay in the scene.
    if (!scene->AddObject(box))
    {
      delete box;
      return false;
    }
    boxes[index] = box;
  }
  return true;
}

bool TESTBASESHADERLOADER::CreateBackground()
{
  GRPSCENE* scene = owner->GetMainScene();
  GRPSCREEN* screen = owner->GetScreen();

  // std::nothrow makes an allocation failure a null pointer checked below instead of an exception.
  pass = new (std::nothrow) GRPBACKGROUNDPASS(TESTBASESHADERLOADER_PASSNAME);
  if (!pass) return false;
  // If the scene refuses the pass it never owned it, so the pass is freed here and the member
  // cleared to keep GetPass from returning a dangling pointer.
  if (!scene->AddPass(pass, false))
  {
    delete pass;
    pass = nullptr;
    return false;
  }

  // Without a readable file the source stays empty: the shader library
  // traces the failed build and the run goes on.
  ReadSource(TESTBASESHADERLOADER_SHADERFILE, fragmentsource);

  GRPSHADERLIBRARY* library = GRPSHADERLIBRARY::GetInstance();
  // Without a shader library the start still succeeds, with the pass added but no program; Update
  // skips its uniform while program is null.
  if (!library) return true;
  XSTRING vertex;
  XSTRING fragment;
  vertex.Set(vertexsource);
  fragment.Set(fragmentsource.c_str());
  library->AddProgram(0, TESTBASESHADERLOADER_PROGRAMKEY, TESTBASESHADERLOADER_PROGRAMNAME, vertex.Get(),
                      fragment.Get(), "");
  // The program is looked up by name after AddProgram, so a failed build leaves program null and
  // the start still returns true.
  program = library->GetProgramByName(TESTBASESHADERLOADER_PROGRAMNAME);
  if (!program) return true;
  program->GetID();
  pass->SetProgram(program);

  // A uniform reaches the program that is current: the playground's is made
  // current first, and only a built program is given one.
  if (screen && GRPSHADER::UseProgram(program) > 0 && program->iResolutionLoc != -1)
    glUniform2f(program->iResolutionLoc, (float)screen->GetWidth(), (float)screen->GetHeight());
  return true;
}

bool TESTBASESHADERLOADER::Update()
{
  // Credits are shown while time < 0.9, so with a step of 0.01 they vanish after about 90 frames,
  // the float sum deciding whether it is frame 90 or 91.
  time += TESTBASESHADERLOADER_TIMESTEP;

  if (program && GRPSHADER::UseProgram(program) > 0 && program->iGlobalTimeLoc != -1)
    glUniform1f(program->iGlobalTimeLoc, time);

  // The comparison is in float: a limit of 60 is reached after about 6000 frames at 0.01 per
  // frame.
  if (owner && IsTimeUp(time, GetRunTimeLimit())) owner->SetExitType(XAPPLICATIONEXITTYPE_APPEND);

  // Once hidden, a box is never made visible again here. Its colour is still set each frame.
  const bool shown = AreCreditsShown(time);
  for (int index = 0; index < TESTBASESHADERLOADER_NBOXES; index++)
  {
    GRPTEXTBOX* box = boxes[index];
    if (!box) continue;
    if (index > 0)
    {
      // A box's element list is checked for size before element 0 is read, so a box with no
      // elements is skipped.
      GRPELEMENT* first = box->GetElements()->GetSize() ? box->GetElements()->Get(0) : nullptr;
      if (first) first->SetColor(index == 1 ? authorcolour : creditcolour);
    }
    if (!shown) box->SetVisible(false);
  }
  return true;
}
