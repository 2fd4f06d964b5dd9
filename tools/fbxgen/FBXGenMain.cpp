// vantrel-fbxgen: writes the FBX scenes of the test bench.
//   vantrel-fbxgen --list
//   vantrel-fbxgen [--megabytes N] [--keys N] SCENE FILE [FILE ...]
//   vantrel-fbxgen [--megabytes N] [--keys N] --xml SCENE FOLDER DOCUMENT
// Every FILE gets the same scene (only its document name differs); the
// images its textures use are written beside it. The output depends only on
// the scene and the options, so two runs write the same bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "FBXGenScenes.h"
#include "FBXGenWriter.h"
#include "FBXGenXMLScene.h"

namespace
{

bool Save(const std::string& path, const std::string& data)
{
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(data.data(), (std::streamsize)data.size());
  return (bool)file;
}

std::string Folder(const std::string& path)
{
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string Name(const std::string& path)
{
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int Usage()
{
  fprintf(stderr, "usage: vantrel-fbxgen --list\n"
                  "       vantrel-fbxgen [--megabytes N] [--keys N] SCENE FILE [FILE ...]\n"
                  "       vantrel-fbxgen [--megabytes N] [--keys N] --xml SCENE FOLDER DOCUMENT\n");
  return 2;
}

// Writes the scene as an FBX file and its textures beside it.
bool SaveScene(const fbxgen::SCENE& scene, const std::string& path)
{
  if (!Save(path, fbxgen::FBXGENWRITER::Write(scene, Name(path))))
  {
    fprintf(stderr, "vantrel-fbxgen: cannot write %s\n", path.c_str());
    return false;
  }
  for (const fbxgen::TEXTURE& texture : scene.textures)
    if (!Save(Folder(path) + "/" + texture.file, fbxgen::FBXGENWRITER::WriteTexture(texture)))
    {
      fprintf(stderr, "vantrel-fbxgen: cannot write the image %s\n", texture.file.c_str());
      return false;
    }
  return true;
}

}  // namespace

int main(int argc, char** argv)
{
  fbxgen::OPTIONS options;
  std::vector<std::string> words;
  for (int i = 1; i < argc; i++)
  {
    if (!strcmp(argv[i], "--list"))
    {
      for (const fbxgen::SCENEENTRY& entry : fbxgen::Scenes()) printf("%s\t%s\n", entry.name, entry.about);
      for (const fbxgen::XMLSCENEENTRY& entry : fbxgen::XMLScenes())
        printf("--xml %s\t%s\n", entry.name, entry.about);
      return 0;
    }
    if (!strcmp(argv[i], "--megabytes") && i + 1 < argc)
    {
      options.megabytes = atof(argv[++i]);
      if (!(options.megabytes > 0.0) || options.megabytes > 2000.0) return Usage();
    }
    else if (!strcmp(argv[i], "--keys") && i + 1 < argc)
    {
      options.keys = atoi(argv[++i]);
      if (options.keys < 2 || options.keys > 10000000) return Usage();
    }
    else
      words.push_back(argv[i]);
  }
  if (words.size() == 4 && words[0] == "--xml")
  {
    const fbxgen::XMLSCENEENTRY* entry = fbxgen::FindXMLScene(words[1]);
    if (!entry)
    {
      fprintf(stderr, "vantrel-fbxgen: no XML scene named %s (see --list)\n", words[1].c_str());
      return 1;
    }
    fbxgen::XMLSCENE xml = entry->build(options);
    if (!Save(words[2] + "/" + words[3], xml.document))
    {
      fprintf(stderr, "vantrel-fbxgen: cannot write %s\n", words[3].c_str());
      return 1;
    }
    for (const auto& layer : xml.layers)
      if (!SaveScene(layer.second, words[2] + "/" + layer.first)) return 1;
    return 0;
  }
  if (words.size() < 2) return Usage();

  const fbxgen::SCENEENTRY* entry = fbxgen::FindScene(words[0]);
  if (!entry)
  {
    fprintf(stderr, "vantrel-fbxgen: no scene named %s (see --list)\n", words[0].c_str());
    return 1;
  }
  fbxgen::SCENE scene = entry->build(options);

  for (size_t i = 1; i < words.size(); i++)
    if (!SaveScene(scene, words[i])) return 1;
  return 0;
}
