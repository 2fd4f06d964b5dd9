// XML scene descriptions of the generator: a document that names layer
// files, written together with those layers (FBX scenes of the catalogue's
// kind) so that the names the document uses (layer files, locators as the
// FBX reader names them, "Model::...") stay consistent with the layers.
//   vantrel-fbxgen --xml SCENE FOLDER DOCUMENT
// writes FOLDER/DOCUMENT and every layer file (with its textures) in FOLDER.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "FBXGenScenes.h"

namespace fbxgen
{

struct XMLSCENE
{
  std::string document;                               // the XML text
  std::vector<std::pair<std::string, SCENE>> layers;  // file name, scene
};

struct XMLSCENEENTRY
{
  const char* name;
  const char* about;
  XMLSCENE (*build)(const OPTIONS& options);
};

struct XMLSCENEREGISTRAR
{
  XMLSCENEREGISTRAR(std::initializer_list<XMLSCENEENTRY> entries);
};

const std::vector<XMLSCENEENTRY>& XMLScenes();
const XMLSCENEENTRY* FindXMLScene(const std::string& name);

// Text with the five XML special characters escaped, for attribute values.
std::string XMLEscape(const std::string& text);

}  // namespace fbxgen
