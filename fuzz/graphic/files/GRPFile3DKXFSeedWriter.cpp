// Writes the seeds of the binary scene reader's fuzz target with the
// system's own writer, so that every kind of section the format has starts
// out well formed: shader programs and a font in the root; objects with
// locators, elements, meshes and materials; textures; cameras and lights
// (a spot light among them, which gets a shadow map as it is read); morph
// deformers and skins; animation stacks, layers, nodes, curves (long ones
// among them) and milestones; behaviour logic; and two objects in one file.
//   GRPFile3DKXFSeedWriter OUTPUT-FOLDER [FONT-FILE]
// The scenes come from the FBX scene generator, read through the FBX reader.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "FBXGenScenes.h"
#include "FBXGenWriter.h"
#include "Platforms/Windows/GRPWindowsFactory.h"
#include "Platforms/Windows/XWindowsFactory.h"
#include "base/XFactory.h"
#include "base/XString.h"
#include "graphic/files/GRPFile3D.h"
#include "graphic/files/GRPFile3DKXF.h"
#include "graphic/images/GRPFont.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPSceneServices.h"
#include "graphic/render/GRPShader.h"
#include "graphic/scene/GRPLight.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPObject.h"
#include "tests/graphic/files/KXFSampleLogic.h"
#include "tests/graphic/files/LoadedObject.h"

namespace
{

XSTRING Text(const std::string& text)
{
  XSTRING out;
  out.ConvertFromUTF8(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  return out;
}

bool WriteFile(const std::string& path, const std::string& data)
{
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(data.data(), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(file);
}

// A generated scene written as FBX and read back through the FBX reader
// without its textures (as the scene-file tests read them); null when it
// cannot be read.
GRPOBJECT* LoadGenerated(const std::string& name, const std::string& folder)
{
  const fbxgen::SCENEENTRY* entry = fbxgen::FindScene(name);
  if (!entry) return nullptr;
  fbxgen::OPTIONS options;
  options.megabytes = 0.05;
  fbxgen::SCENE scene = entry->build(options);
  scene.textures.clear();
  for (fbxgen::MATERIAL& material : scene.materials) material.texture = material.opacitytexture = -1;
  const std::string path = folder + "/" + name + ".fbx";
  if (!WriteFile(path, fbxgen::FBXGENWRITER::Write(scene, name + ".fbx"))) return nullptr;
  GRPFILE3D front;
  front.SetVerbose(0);
  front.SetLoadFlags(0x1FD);
  return front.Load(Text(path).Get());
}

bool Save(GRPOBJECT* object, GRPSCENE* scene, const std::string& path)
{
  GRPFILE3DKXF saver;
  saver.SetVerbose(0);
  saver.Ini();
  if (scene)
    saver.SetScene(scene);
  else
    saver.SetObject(object);
  return saver.Save(Text(path).Get());
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc < 2)
  {
    std::fprintf(stderr, "usage: GRPFile3DKXFSeedWriter OUTPUT-FOLDER [FONT-FILE]\n");
    return 2;
  }
  const std::string out = argv[1];
  // The FBX files and their images go to a folder of their own, not among
  // the seeds.
  const std::string work =
      (std::filesystem::temp_directory_path() / ("kxfseeds-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(work);

  XWINDOWSFACTORY factory;
  xfactory = &factory;
  GRPWINDOWSFACTORY graphics;
  grpfactory = &graphics;
  GRPSCENESERVICES services;
  services.Install();
  GRPMATERIALLIBRARY::GetInstance();
  GRPSHADERLIBRARY::GetInstance();

  int failures = 0;
  auto fail = [&failures](const std::string& what) {
    std::fprintf(stderr, "GRPFile3DKXFSeedWriter: %s\n", what.c_str());
    failures++;
  };

  // A texture in the library, which a save writes with its material.
  fbxgen::TEXTURE checker;
  checker.name = "checker";
  checker.file = "checker.tga";
  const std::string image = work + "/" + checker.file;
  if (!WriteFile(image, fbxgen::FBXGENWRITER::WriteTexture(checker)) ||
      !GRPMATERIALLIBRARY::GetInstance()->Create(Text(image).Get(), u"checker"))
    fail("cannot make the texture");

  // One file per scene: "omni" has a spot light, "base" a skin, a blend
  // shape and animation, "facerig" morph deformers driven by curves,
  // "testcube" a camera and a light, to which behaviour logic is added,
  // "longcurves" and "longcurves-cubic" three curves of a thousand keys.
  for (const char* name : {"omni", "base", "facerig", "testcube", "longcurves", "longcurves-cubic"})
  {
    GRPOBJECT* object = LoadGenerated(name, work);
    if (!object)
    {
      fail(std::string("cannot read the scene ") + name);
      continue;
    }
    if (std::string(name) == "testcube" && !AddSampleLogic(object)) fail("cannot add the logic");
    if (!Save(object, nullptr, out + "/" + name + ".kxf")) fail(std::string("cannot save ") + name);
    DeleteLoadedObject(object);
  }

  // Two objects in one file, written from a scene that holds both, with the
  // shader programs and a font that the root section carries.
  GRPSHADERLIBRARY::GetInstance()->AddProgram(0, "SIM", "simple", "void main(){gl_Position=vec4(0.0);}",
                                              "void main(){}", "seed program");
  GRPSHADERLIBRARY::GetInstance()->AddProgram(1, "TXT", "text", "void main(){}", "void main(){}", "seed text");
  if (argc > 2 && !GRPOBJECTBUILDER::GetInstance()->GetFontManager()->Load(Text(argv[2]).Get(), u"arial"))
    fail(std::string("cannot read the font ") + argv[2]);
  {
    GRPSCENE scene;
    for (const char* name : {"testcube", "mergelayersb"})
    {
      GRPOBJECT* object = LoadGenerated(name, work);
      if (!object || !scene.AddObject(object)) fail(std::string("cannot add the scene ") + name);
    }
    if (!Save(nullptr, &scene, out + "/twoobjects.kxf")) fail("cannot save the two objects");
  }

  GRPOBJECTBUILDER::DelInstance();
  GRPMATERIALLIBRARY::DelInstance();
  services.Uninstall();
  GRPSHADERLIBRARY::DelInstance();
  grpfactory = nullptr;
  xfactory = nullptr;
  std::filesystem::remove_all(work);
  return failures ? 1 : 0;
}
