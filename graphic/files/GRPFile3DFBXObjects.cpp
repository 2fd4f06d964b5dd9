// The FBX reader's per-kind readers: geometry and morph shapes, materials
// and textures, node attributes, animation objects, deformers and poses.
#include <new>

#include "GRPFile3DFBX.h"
#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XFile.h"
#include "base/XPath.h"
#include "graphic/scene/GRPAnimationCurve.h"
#include "graphic/scene/GRPAnimationLayer.h"
#include "graphic/scene/GRPAnimationNode.h"
#include "graphic/scene/GRPAnimationStack.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPDeformer.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPLight.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPObject.h"
#include "graphic/scene/GRPSkin.h"

int64_t FBXID(const XSTRING& text);

namespace
{
// Mapping code of a layer: 1 ByPolygonVertex, 2 ByVertice, 3 AllSame; any
// other text ("ByVertex" too) 0.
int MappingCode(const XSTRING& text)
{
  XSTRING t;
  t.Set(text);
  // Quotes are stripped before comparing, so a quoted and a bare value give the same code. Compare
  // returns 0 on a match.
  t.DeleteCharacter(u'"');
  if (!t.Compare(u"ByPolygonVertex")) return 1;
  if (!t.Compare(u"ByVertice")) return 2;
  if (!t.Compare(u"AllSame")) return 3;
  return 0;
}

// Reference code of a layer: 1 Direct, 2 IndexToDirect, and any other text 0. Quotes are removed
// first, as in MappingCode.
int ReferenceCode(const XSTRING& text)
{
  XSTRING t;
  t.Set(text);
  t.DeleteCharacter(u'"');
  if (!t.Compare(u"Direct")) return 1;
  if (!t.Compare(u"IndexToDirect")) return 2;
  return 0;
}

// One per-vertex layer of a geometry: its mapping and reference codes from the helpers above, and
// its points in file order, each built with its ordinal as the last argument.
struct LAYER
{
  int mapping = 0;
  int reference = 0;
  std::vector<GRPPOINT> points;
  // Set only once the value array was found and converted. It decides which vertex channels the
  // mesh declares at the end of LoadGeometryNode.
  bool read = false;
};
}  // namespace

// ---- Geometry ------------------------------------------------------------------

bool GRPFILE3DFBX::LoadGeometryNode(uint64_t id, FBXNode* node)
{
  // The model the geometry hangs on names the element.
  XSTRING* modelname = nullptr;
  // The first objectLinks entry whose first member is this geometry's id gives the parent model,
  // and that model's name in objectNames names the element. With no such link modelname stays null
  // and the node's own name is used.
  uint64_t parent = 0;
  for (auto& link : objectLinks)
    if (link.first == id)
    {
      parent = link.second;
      modelname = objectNames.Get(parent);
      break;
    }
  // An element of the same name already in object makes this geometry a duplicate. It is recorded
  // in skippedgeometries and true is returned, so the load goes on without it. Bit 0x02 of
  // loadflags silences the trace.
  if (modelname && object->FindElement(modelname->Get()))
  {
    if (!(loadflags & 0x02))
      XTRACE_PRINTCOLOR(0x84, u"Duplicated Object Found:%lld %s", (long long)parent, modelname->Get());
    skippedgeometries.push_back(id);
    return true;
  }

  GRPELEMENT* element = new (std::nothrow) GRPELEMENT();
  if (!element)
  {
    XTRACE_PRINTCOLOR(0x84, u"GRPFILE3DFBX::LoadGeometryNode : Not Enought Memory");
    return false;
  }
  createdelements.push_back(element);
  element->SetName(modelname ? modelname->Get() : node->data->name.Get());
  GRPMESH* mesh = new (std::nothrow) GRPMESH();
  if (!mesh) return false;
  element->SetMesh(mesh);
  // Elements are keyed by the geometry id, not by the model id.
  elements.Add(id, element);
  mesh->SetName(node->data->label.Get());
  // The cursor is set back to 0 before the searches by Find that follow.
  node->cursor = 0;

  FBXNode* entry = nullptr;
  if (Find(u"Color", node, &entry)) element->SetColor(entry->GetColor());

  if (!Find(u"Vertices", node, &entry))
  {
    XTRACE_PRINTCOLOR(0x84, u"FBX: Error : The model has no vertexes!");
    return false;
  }
  // A Vertices entry without a double array fails the whole geometry.
  if (!entry->data->doubles) return false;
  XVECTOR<double>* vertices = entry->data->doubles;
  // Positions are read as x,y,z triples, so 9 doubles give 3 positions and 10 doubles are refused.
  if (vertices->GetSize() % 3)
  {
    XTRACE_PRINTCOLOR(0x84, u"FBX: Error : Geometry %lld %s has a vertex list that is not made of triples", (long long)id,
                      node->data->label.Get());
    return false;
  }
  std::vector<GRPPOINT> positions;
  positions.reserve(vertices->GetSize() / 3);
  // MapPoint turns each file triple into v. Each point carries its ordinal i/3, so doubles 6..8
  // become position 2.
  for (uint32_t i = 0; i + 2 < vertices->GetSize(); i += 3)
  {
    float v[3];
    MapPoint(vertices->GetUnchecked(i), vertices->GetUnchecked(i + 1), vertices->GetUnchecked(i + 2), v);
    positions.emplace_back(v[0], v[1], v[2], (int)(i / 3));
  }

  // Index 0 holds normals, 1 binormals and 2 tangents. The two name tables, the
  // face->normals/binormals/tangents targets and the channel checks at the end all follow the same
  // order.
  LAYER layers[3];
  static const XCHAR* const layernames[3] = {u"LayerElementNormal", u"LayerElementBinormal", u"LayerElementTangent"};
  static const XCHAR* const arraynames[3] = {u"Normals", u"Binormals", u"Tangents"};
  for (int l = 0; l < 3; l++)
  {
    FBXNode* layer = nullptr;
    // A missing layer keeps mapping 0, reference 0 and read false. Its faces then get zero points
    // from the copy helper.
    if (!Find(layernames[l], node, &layer)) continue;
    FBXNode* code = nullptr;
    if (Find(u"MappingInformationType", layer, &code)) layers[l].mapping = MappingCode(code->data->value);
    if (Find(u"ReferenceInformationType", layer, &code)) layers[l].reference = ReferenceCode(code->data->value);
    FBXNode* values = nullptr;
    // The codes may already be set when the value array is missing; read then stays false.
    if (!Find(arraynames[l], layer, &values)) continue;
    if (!values->data->doubles) return false;
    XVECTOR<double>* list = values->data->doubles;
    layers[l].points.reserve(list->GetSize() / 3);
    // Unlike the vertex list, a length that is not a multiple of 3 is accepted here and the
    // trailing values are dropped: 7 doubles give 2 points.
    for (uint32_t i = 0; i + 2 < list->GetSize(); i += 3)
    {
      float v[3];
      MapPoint(list->GetUnchecked(i), list->GetUnchecked(i + 1), list->GetUnchecked(i + 2), v);
      layers[l].points.emplace_back(v[0], v[1], v[2], (int)(i / 3));
    }
    layers[l].read = true;
  }

  // Texture coordinates: codes, values and indexes all come from the first
  // UV layer.
  LAYER uvs;
  // Stays null unless a UVIndex entry is found. Only mapping code 1 reads it.
  XVECTOR<int64_t>* uvindex = nullptr;
  FBXNode* uvlayer = nullptr;
  if (Find(u"LayerElementUV", node, &uvlayer))
  {
    FBXNode* code = nullptr;
    if (Find(u"MappingInformationType", uvlayer, &code)) uvs.mapping = MappingCode(code->data->value);
    if (Find(u"ReferenceInformationType", uvlayer, &code)) uvs.reference = ReferenceCode(code->data->value);
    FBXNode* values = nullptr;
    if (Find(u"UV", uvlayer, &values))
    {
      if (!values->data->doubles) return false;
      XVECTOR<double>* list = values->data->doubles;
      uvs.points.reserve(list->GetSize() / 2);
      // UVs are u,v pairs stored with z 0 and are not passed through MapPoint. An odd trailing
      // value is dropped.
      for (uint32_t i = 0; i + 1 < list->GetSize(); i += 2)
        uvs.points.emplace_back((float)list->GetUnchecked(i), (float)list->GetUnchecked(i + 1), 0.0f, (int)(i / 2));
      uvs.read = true;
    }
    FBXNode* indexes = nullptr;
    if (Find(u"UVIndex", uvlayer, &indexes)) uvindex = indexes->data->integers;
  }

  FBXNode* polygons = nullptr;
  // Without a PolygonVertexIndex integer array no faces are built. The mesh created above stays,
  // and only its channels are set below.
  if (Find(u"PolygonVertexIndex", node, &polygons) && polygons->data->integers)
  {
    // ByPolygonVertex UVs are looked up per polygon vertex, so they cannot be read without the
    // index array.
    if (uvs.mapping == 1 && !uvindex)
    {
      XTRACE_PRINTCOLOR(0x84, u"FBX: Error : The model has no texture coordinate indexes!");
      return false;
    }
    XVECTOR<int64_t>* indices = polygons->data->integers;
    const uint32_t n = indices->GetSize();
    if (n < 3)
    {
      XTRACE_PRINTCOLOR(0x84, u"FBX: Error : The model has no polygons!");
      return false;
    }
    // Every polygon must be a triangle: two plain indices, then the third
    // marked as the polygon's end (negative). Anything else is refused
    // rather than read as triangles it is not.
    if (n % 3)
    {
      XTRACE_PRINTCOLOR(0x84, u"FBX: Error : The model has non-triangle faces! (%lld %s)", (long long)id, node->data->label.Get());
      return false;
    }
    // For example 0, 1, -3 is accepted as a triangle whose third index is ~(-3) = 2. A fourth
    // index, or a negative first or second index, is refused.
    for (uint32_t i = 0; i < n; i += 3)
    {
      if (indices->GetUnchecked(i) < 0 || indices->GetUnchecked(i + 1) < 0 || indices->GetUnchecked(i + 2) >= 0)
      {
        XTRACE_PRINTCOLOR(0x84, u"FBX: Error : The model has non-triangle faces! (%lld %s)", (long long)id, node->data->label.Get());
        return false;
      }
    }
    // Each triangle costs one face, so n/3 is checked against GRPMESH_MAXFACES before anything is
    // built.
    if (n / 3 > GRPMESH_MAXFACES)
    {
      // The mesh's indices are 16 bits wide: a larger mesh would wrap them.
      XTRACE_PRINTCOLOR(0x84, u"FBX: Error : Geometry %s has %u triangles, more than the %u a mesh holds",
                        node->data->label.Get(), n / 3, GRPMESH_MAXFACES);
      return false;
    }

    // The mesh that receives the faces replaces the one set on the element earlier, and mesh
    // points at it from here on.
    GRPMESH* faces = new (std::nothrow) GRPMESH();
    if (!faces) return false;
    faces->SetName(node->data->label.Get());
    element->SetMesh(faces);
    mesh = faces;
    // The grow step is sized for every triangle plus one.
    mesh->GetFaces()->SetGrowStep(n / 3 + 1);

    const uint32_t npositions = (uint32_t)positions.size();
    bool warned = false;
    // bad logs which index failed and returns false, so each return bad(...) fails the whole
    // geometry.
    auto bad = [&](const XCHAR* what) {
      XTRACE_PRINTCOLOR(0x84, u"FBX: Error : Geometry %s has a %s index out of range", node->data->label.Get(), what);
      return false;
    };
    for (uint32_t i = 0; i < n; i += 3)
    {
      const int32_t a = (int32_t)indices->GetUnchecked(i);
      const int32_t b = (int32_t)indices->GetUnchecked(i + 1);
      // The third index is stored complemented, and ~ recovers it: -3 becomes 2.
      const int32_t c = ~(int32_t)indices->GetUnchecked(i + 2);
      const int32_t corners[3] = {a, b, c};
      // Every corner must index a read position, or the geometry fails.
      for (int32_t k : corners)
        if (k < 0 || (uint32_t)k >= npositions) return bad(u"vertex");

      int32_t t[3] = {0, 0, 0};
      // ByVertice takes the UV at the vertex index. ByPolygonVertex takes it from UVIndex at the
      // polygon-vertex position i+k. Any other mapping leaves all three at 0.
      if (uvs.mapping == 2)
      {
        t[0] = a;
        t[1] = b;
        t[2] = c;
      }
      else if (uvs.mapping == 1)
      {
        // UVIndex must have entries i..i+2 for this triangle.
        if (i + 2 >= uvindex->GetSize()) return bad(u"texture coordinate");
        for (int k = 0; k < 3; k++) t[k] = (int32_t)uvindex->GetUnchecked(i + (uint32_t)k);
      }
      // Only UVIndex can hold -1, since vertex indices were checked to be non-negative. Such a
      // triangle is left out, with a warning printed once per geometry.
      if (t[0] == -1 || t[1] == -1 || t[2] == -1)
      {
        if (!warned)
          XTRACE_PRINTCOLOR(0x82, u"Warning! Mesh %u:%s has unmapped faces!!", (unsigned int)id, node->data->name.Get());
        warned = true;
        continue;
      }

      GRPFACE* face = new (std::nothrow) GRPFACE();
      if (!face) return false;
      // An empty list gives a zero point, so a corner always gets an entry even for layers the
      // file lacks. An index outside a non-empty list clears ok instead.
      auto copy = [](const std::vector<GRPPOINT>& list, int32_t index, bool& ok) -> GRPPOINT* {
        if (list.empty()) return new (std::nothrow) GRPPOINT(0.0f, 0.0f, 0.0f, 0);
        if (index < 0 || (size_t)index >= list.size())
        {
          ok = false;
          return nullptr;
        }
        return new (std::nothrow) GRPPOINT(&list[(size_t)index]);
      };
      bool ok = true;
      // The loop stops at the first failed copy. The partly filled face is then deleted below.
      for (int k = 0; k < 3 && ok; k++)
      {
        face->AddVertex(new (std::nothrow) GRPPOINT(&positions[(size_t)corners[k]]));
        face->texturecoordinates[k] = copy(uvs.points, uvs.points.empty() ? 0 : t[k], ok);
        GRPPOINT** targets[3] = {face->normals, face->binormals, face->tangents};
        for (int l = 0; l < 3 && ok; l++)
        {
          int32_t index = 0;
          // ByPolygonVertex with Direct reads the point at polygon-vertex position i+k, and
          // ByVertice with Direct reads the one at the vertex index. Every other combination,
          // IndexToDirect included, reads point 0.
          if (layers[l].mapping == 1 && layers[l].reference == 1)
            index = (int32_t)(i + (uint32_t)k);
          else if (layers[l].mapping == 2 && layers[l].reference == 1)
            index = corners[k];
          targets[l][k] = copy(layers[l].points, index, ok);
        }
        // vertexindices keeps the file's vertex index of each corner.
        face->vertexindices[k] = (uint32_t)corners[k];
      }
      if (!ok)
      {
        delete face;
        return bad(u"layer");
      }
      // A face the mesh refuses is deleted here and the geometry fails.
      if (!mesh->GetFaces()->Add(face))
      {
        delete face;
        return false;
      }
    }
    // Face buffers are built only when at least one triangle survived. If every triangle was
    // unmapped, none are built.
    if (mesh->GetFaces()->GetSize()) mesh->SetFaceBuffers();
  }

  // The channel list is rebuilt from scratch. Position is always present, and the other channels
  // follow the read flags even when no faces were built. Normals plus UVs give 3 channels.
  mesh->GetChannels()->DeleteAll();
  uint8_t channels = 0;
  auto channel = [&](GRPVERTEX_CHANNEL c) {
    mesh->GetChannels()->Add(c);
    channels++;
  };
  channel(GRPVERTEX_CHANNEL_POSITION);
  if (layers[0].read) channel(GRPVERTEX_CHANNEL_NORMAL);
  if (layers[1].read) channel(GRPVERTEX_CHANNEL_BINORMAL);
  if (layers[2].read) channel(GRPVERTEX_CHANNEL_TANGENT);
  if (uvs.read) channel(GRPVERTEX_CHANNEL_TEXTURECOORDINATES);
  mesh->SetNChannels(channels);
  // Geometry read from a file, not made by a generator: scene files store it.
  mesh->SetGeometryNotStored(false);
  return true;
}

bool GRPFILE3DFBX::LoadMorpherShapeNode(uint64_t id, FBXNode* node)
{
  // The shape is registered under its id before anything is read, so it stays registered when a
  // later step fails.
  GRPSUBDEFORMERSHAPE* shape = new (std::nothrow) GRPSUBDEFORMERSHAPE();
  if (!shape)
  {
    XTRACE_PRINTCOLOR(0x84, u"GRPFILE3DFBX::LoadMorpherShapeNode : Not Enought Memory");
    return false;
  }
  subdeformerShapes.Add(id, shape);
  node->cursor = 0;
  FBXNode* indexes = nullptr;
  // Indexes is required. If it has no integer array, no indices are copied and the positions below
  // are skipped.
  if (!Find(u"Indexes", node, &indexes)) return false;
  if (indexes->data->integers)
  {
    shape->vertexindices.SetGrowStep(indexes->data->integers->GetSize() + 1);
    for (uint32_t c = 0; c < indexes->data->integers->GetSize(); c++)
      shape->vertexindices.Add(indexes->data->integers->GetUnchecked(c));
  }
  FBXNode* vertices = nullptr;
  if (!Find(u"Vertices", node, &vertices)) return false;
  // Positions are read only when both arrays are present. Their doubles are cast to float without
  // MapPoint, unlike geometry positions.
  if (indexes->data->integers && vertices->data->doubles)
  {
    XVECTOR<double>* list = vertices->data->doubles;
    shape->positions.SetGrowStep(list->GetSize() / 3 + 1);
    for (uint32_t i = 0; i + 2 < list->GetSize(); i += 3)
    {
      GRPVERTEX* vertex = new (std::nothrow) GRPVERTEX();
      if (!vertex) return false;
      *vertex = GRPVERTEX{};
      vertex->position[0] = (float)list->GetUnchecked(i);
      vertex->position[1] = (float)list->GetUnchecked(i + 1);
      vertex->position[2] = (float)list->GetUnchecked(i + 2);
      // A vertex the list refuses is deleted here, and the shape load fails.
      if (!shape->positions.Add(vertex))
      {
        delete vertex;
        return false;
      }
    }
  }
  FBXNode* normals = nullptr;
  // Normals are optional: without them the shape is complete.
  if (!Find(u"Normals", node, &normals)) return true;
  if (indexes->data->integers && normals->data->doubles)
  {
    XVECTOR<double>* list = normals->data->doubles;
    // Normals past the last target vertex have no vertex to go to.
    for (uint32_t i = 0, n = 0; i + 2 < list->GetSize() && n < shape->positions.GetSize(); i += 3, n++)
    {
      GRPVERTEX* vertex = shape->positions.GetUnchecked(n);
      vertex->normal[0] = (float)list->GetUnchecked(i);
      vertex->normal[1] = (float)list->GetUnchecked(i + 1);
      vertex->normal[2] = (float)list->GetUnchecked(i + 2);
    }
  }
  return true;
}

// ---- Materials and textures ----------------------------------------------------

bool GRPFILE3DFBX::LoadMaterial(uint64_t id, FBXNode* node)
{
  // The library is locked for the lookup, the registration and the attribute setup, and every
  // return after Lock unlocks it first.
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  if (!library) return false;
  library->Lock();
  // A material already in the library under this label is reused, and the id is simply mapped to
  // it.
  GRPMATERIAL* material = library->FindMaterial(node->data->label);
  if (material)
  {
    library->UnLock();
    materials.Set(id, material);
    return true;
  }
  material = new (std::nothrow) GRPMATERIAL();
  if (!material)
  {
    library->UnLock();
    return false;
  }
  material->SetName(node->data->label.Get());
  // The id is mapped to the new material before the library accepts it. On refusal the map entry
  // is re-pointed with Set before the new material is deleted.
  materials.Add(id, material);
  if (!library->Add(material))
  {
    // Another load registered the name meanwhile: that one is used.
    GRPMATERIAL* other = library->FindMaterial(node->data->label);
    library->UnLock();
    delete material;
    if (!other) return false;
    materials.Set(id, other);
    return true;
  }

  GRPMATERIALATTRIBUTES* attributes = material->GetAttributes();
  node->cursor = 0;
  FBXNode* p = nullptr;
  // Each property is optional; an absent one keeps the attribute's default.
  if (Find(u"ShadingModel", node, &p)) material->GetShadingModel()->Set(p->data->value);
  if (Find(u"AmbientColor", node, &p)) attributes->ambient = p->GetColor();
  if (Find(u"DiffuseColor", node, &p)) attributes->SetDiffuse(p->GetColor());
  if (Find(u"EmissiveColor", node, &p)) attributes->emissive = p->GetColor();
  if (Find(u"SpecularColor", node, &p)) attributes->specular = p->GetColor();
  if (Find(u"SpecularFactor", node, &p)) attributes->specularfactor = p->GetFloat();
  if (Find(u"ShininessExponent", node, &p)) attributes->shininess = p->GetFloat();
  // Emissive is searched after EmissiveColor, so when both are present Emissive decides the
  // emissive colour.
  if (Find(u"Emissive", node, &p)) attributes->emissive = p->GetColor();
  if (Find(u"Opacity", node, &p)) attributes->SetTransparency(p->GetFloat());
  if (Find(u"BumpFactor", node, &p)) attributes->bumpfactor = p->GetFloat();
  // DiffuseFactor falls back to 1 when absent.
  attributes->SetDiffuseFactor(Find(u"DiffuseFactor", node, &p) ? p->GetFloat() : 1.0f);
  // The attributes are marked changed before their shader data is updated, still under the lock.
  attributes->SetChanged(true);
  attributes->UpdateShaderData();
  library->UnLock();
  return true;
}

bool GRPFILE3DFBX::LoadTexture(uint64_t id, FBXNode* node)
{
  FBXNode* file = nullptr;
  node->cursor = 0;
  // A texture without FileName is skipped, and the load carries on.
  if (!Find(u"FileName", node, &file)) return true;
  // The file object only probes for existence. It is deleted on both the found and the not-found
  // paths.
  XFILE* probe = xfactory ? xfactory->Create_File() : nullptr;
  if (!probe) return false;

  XSTRING stored;
  stored.Set(file->data->value);
  stored.DeleteCharacter(u'"');
  XPATH storedpath;
  storedpath = stored.Get();
  XSTRING bare;
  // A name written with backslashes keeps its last segment only.
  XSTRING forward;
  forward.Set(stored);
  // Backslashes are turned into slashes in a copy, so the name part can be taken from it. For
  // example maps\wood.png gives bare wood.png.
  for (uint32_t c = 0; c < forward.GetSize(); c++)
    if (forward.Get()[c] == u'\\') const_cast<XCHAR*>(forward.Get())[c] = u'/';
  XPATH forwardpath;
  forwardpath = forward.Get();
  forwardpath.GetNamefileExt(bare);

  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  XPATH librarypath;
  // The first candidate is the bare name inside the library's resource location.
  librarypath = library->GetResourceLocation()->Get();
  librarypath.Slash_Add();
  librarypath.Add(bare);

  // Candidates are tried in order: the resource location, then the name as stored, then the bare
  // name. Null or empty ones are skipped, and the first that exists wins.
  const XCHAR* candidates[3] = {librarypath.Get(), stored.Get(), bare.Get()};
  const XCHAR* chosen = nullptr;
  for (const XCHAR* candidate : candidates)
  {
    if (candidate && candidate[0] && probe->Exist(candidate))
    {
      chosen = candidate;
      break;
    }
  }
  if (!chosen)
  {
    XTRACE_PRINTCOLOR(0x84, u"GRPFILE3DFBX::LoadTexture : Error Texture not found on location or default material path %s",
                      stored.Get());
    XTRACE_PRINTCOLOR(0x84, u"\t\t\t Searched: %s", file->data->value.Get());
    XTRACE_PRINTCOLOR(0x84, u"\t\t\t Searched: %s", librarypath.Get());
    xfactory->Delete_File(probe);
    return false;
  }
  XSTRING chosencopy;
  chosencopy.Set(chosen);
  xfactory->Delete_File(probe);
  // The library loads the chosen file under the bare name. A result of 0 fails the texture.
  if (library->Load(chosencopy.Get(), bare.Get(), 1, -1) == 0) return false;
  GRPMATERIAL* material = library->FindMaterial(bare);
  // The material found under the bare name supplies its layer 0 as the texture for this id.
  // Without a layer nothing is mapped, but the load still succeeds.
  if (material && material->GetLayer(0)) textures.Add(id, material->GetLayer(0));
  return true;
}

// ---- Node attributes -----------------------------------------------------------

bool GRPFILE3DFBX::LoadNodeAttribute(uint64_t id, FBXNode* node)
{
  // A node without data is ignored rather than failing the load.
  if (!node || !node->data) return true;
  XSTRING kind;
  FBXNode* flags = nullptr;
  node->cursor = 0;
  // A TypeFlags value, quotes removed, takes precedence over the node's subType.
  if (Find(u"TypeFlags", node, &flags))
  {
    kind.Set(flags->data->value);
    kind.DeleteCharacter(u'"');
  }
  else
    kind.Set(node->data->subType);
  if (!kind.Compare(u"Camera")) return LoadNodeAttributeCamera(id, node);
  if (!kind.Compare(u"Light")) return LoadNodeAttributeLight(id, node);
  if (!kind.Compare(u"Skeleton")) return LoadNodeAttributeLimb(id, node);
  // Any other attribute is recorded only when its label is Null, as kind 10. The kinds this file
  // records are 7 light, 8 camera, 9 limb, 10 null and 20 skin.
  if (!node->data->label.Compare(u"Null")) objectKinds.Add(id, 10);
  return true;
}

bool GRPFILE3DFBX::LoadNodeAttributeCamera(uint64_t id, FBXNode* node)
{
  node->cursor = 0;
  GRPCAMERA* camera = new (std::nothrow) GRPCAMERA();
  if (!camera)
  {
    XTRACE_PRINTCOLOR(0x84, u"GRPFILE3DFBX::LoadNodeAttributeCamera : Not Enought Memory");
    return false;
  }
  // The camera is tagged with its id and registered before its properties are read.
  camera->SetTag((int64_t)id);
  camera->SetName(u"Camera Attribute");
  cameraAttributes.Add(id, camera);

  FBXNode* p = nullptr;
  float v[3];
  if (Find(u"Position", node, &p))
  {
    MapPoint(p->GetPoint(), v);
    camera->SetPosition(v[0], v[1], v[2]);
  }
  // Width and height start from the camera's own aspect and are overridden one at a time. An
  // AspectWidth alone keeps the camera's height.
  float width = camera->GetAspectWidth();
  float height = camera->GetAspectHeight();
  if (Find(u"AspectWidth", node, &p)) width = p->GetFloat();
  if (Find(u"AspectHeight", node, &p)) height = p->GetFloat();
  camera->SetAspect(width, height);
  if (Find(u"FieldOfView", node, &p)) camera->SetFov(p->GetFloat());
  // InterestPosition is searched first; LookAt is used only when it is absent. Either one is
  // mapped and given to SetForward.
  if (Find(u"InterestPosition", node, &p) || Find(u"LookAt", node, &p))
  {
    MapPoint(p->GetPoint(), v);
    camera->SetForward(v[0], v[1], v[2]);
    camera->SetHasTarget(0);
  }
  // The focal-length flag is raised only when the file gives a focal length.
  if (Find(u"FocalLength", node, &p))
  {
    camera->SetFocalLength(p->GetFloat());
    camera->SetFocalLengthFlag(1);
  }
  if (Find(u"Up", node, &p))
  {
    MapPoint(p->GetPoint(), v);
    camera->GetUpVector()->Set(v[0], v[1], v[2]);
  }
  objectKinds.Add(id, 8);
  return true;
}

bool GRPFILE3DFBX::LoadNodeAttributeLight(uint64_t id, FBXNode* node)
{
  node->cursor = 0;
  GRPLIGHT* light = new (std::nothrow) GRPLIGHT();
  if (!light)
  {
    XTRACE_PRINTCOLOR(0x84, u"GRPFILE3DFBX::LoadNodeAttributeLight : Not Enought Memory");
    return false;
  }
  light->SetName(u"Light Attribute");
  lightAttributes.Add(id, light);

  FBXNode* properties = nullptr;
  // All light properties come from Properties70. Without it the light keeps its defaults but is
  // still recorded as kind 7.
  if (Find(u"Properties70", node, &properties))
  {
    FBXNode* p = nullptr;
    if (Find(u"Color", properties, &p))
    {
      GRPCOLOR colour = p->GetColor();
      light->GetDiffuse()->Set(colour.GetRed(), colour.GetGreen(), colour.GetBlue(), colour.GetAlpha());
    }
    if (Find(u"DecayType", properties, &p))
    {
      const unsigned int type = p->GetUInt();
      // DecayType 1, 2 and 3 become 4, 8 and 16. Any other value passes through unchanged, so 5
      // stays 5.
      light->SetDecay(type == 1 ? 4 : type == 2 ? 8 : type == 3 ? 16 : type);
    }
    // The file's authoring application decides the attenuation: 3ds Max
    // (mode 2) a decaying light gets the default falloff, Maya none.
    if (mode == 2)
    {
      // The decay tested is the one stored just above. A mode other than 1 or 2 leaves the
      // attenuation as GRPLIGHT had it.
      if (light->GetDecay())
        light->SetAttenuation(1.0f, 0.3f, 0.1f, 0.1f);
      else
        light->SetAttenuation(0.0f, 0.0f, 0.0f, 0.0f);
    }
    else if (mode == 1)
      light->SetAttenuation(0.0f, 0.0f, 0.0f, 0.0f);
    // Intensity takes precedence and sets the multiplier to 1. The 3ds Max multiplier is used only
    // without Intensity, with the intensity fixed at 100. With neither, the values are 100 and 1.
    if (Find(u"Intensity", properties, &p))
    {
      light->SetIntensity(p->GetFloat());
      light->SetMultiplier(1.0f);
    }
    else if (Find(u"3dsMax|ParamBlock_0|Multiplier", properties, &p))
    {
      light->SetIntensity(100.0f);
      light->SetMultiplier(p->GetFloat());
    }
    else
    {
      light->SetIntensity(100.0f);
      light->SetMultiplier(1.0f);
    }
    // The scale factor is the inverse of the unit scale, so 2.54 gives about 0.394. A zero unit
    // scale is skipped to avoid dividing by it.
    if (unitscalefactor != 0.0f) light->SetScaleFactor(1.0f / unitscalefactor);
    if (Find(u"LightType", properties, &p))
    {
      const unsigned int type = p->GetUInt();
      // Types above 2 leave the light's type unchanged. Type 2 also reads its cone angles, and
      // failing to create its aim node fails the light.
      if (type <= 2) light->SetType((int)type);
      if (type == 2)
      {
        if (Find(u"InnerAngle", properties, &p)) light->SetInnerAngle(p->GetFloat());
        if (Find(u"OuterAngle", properties, &p)) light->SetOuterAngle(p->GetFloat());
        if (!CreateAimNode(light)) return false;
      }
    }
  }
  objectKinds.Add(id, 7);
  return true;
}

bool GRPFILE3DFBX::CreateAimNode(GRPLIGHT* light)
{
  // A spot light aims along a node of its own, one unit up the file's up
  // axis in light space; the model light takes it over with the attribute.
  GRPNODE* aim = object->CreateNode();
  if (!aim)
  {
    XTRACE_PRINTCOLOR(0x84, u"GRPFILE3DFBX::LoadNodeAttributeLight : Not Enought Memory");
    return false;
  }
  // The aim node is recorded in creatednodes.
  creatednodes.push_back(aim);
  aim->SetPosition(0.0f, 1.0f, 0.0f);
  aim->GRPATTACHEABLE::SetParent(light);
  light->SetUpNode(aim);
  // An upaxis of 0 aims along x and 2 along z; any other value keeps y.
  switch (upaxis)
  {
    case 0: aim->SetPosition(1.0f, 0.0f, 0.0f); break;
    case 2: aim->SetPosition(0.0f, 0.0f, 1.0f); break;
    default: aim->SetPosition(0.0f, 1.0f, 0.0f); break;
  }
  return true;
}

bool GRPFILE3DFBX::LoadNodeAttributeLimb(uint64_t id, FBXNode* node)
{
  GRPSKINLIMB* limb = new (std::nothrow) GRPSKINLIMB();
  if (!limb)
  {
    XTRACE_PRINTCOLOR(0x84, u"GRPFILE3DFBX::LoadNodeAttributeLimb : Not Enought Memory");
    return false;
  }
  node->cursor = 0;
  FBXNode* properties = nullptr;
  FBXNode* size = nullptr;
  // The size is read only from a Size entry under Properties70; otherwise the limb keeps its
  // default.
  if (Find(u"Properties70", node, &properties) && Find(u"Size", properties, &size)) limb->SetSize(size->GetFloat());
  limbAttributes.Add(id, limb);
  objectKinds.Add(id, 9);
  return true;
}

// ---- Animation -----------------------------------------------------------------

bool GRPFILE3DFBX::LoadAnimationStackNode(uint64_t id, FBXNode* node)
{
  GRPANIMATIONSTACK* stack = new (std::nothrow) GRPANIMATIONSTACK();
  if (!stack)
  {
    XTRACE_PRINTCOLOR(0x84, u" GRPFILE3DFBX::LoadAnimationStackNode : Not enought memory");
    return false;
  }
  // The stack is named after the file at path, not after the node's label.
  XPATH xpath;
  xpath = path.Get();
  XSTRING name;
  xpath.GetNamefile(name);
  stack->SetName(name.Get());
  stack->SetTag((int64_t)id);
  animationStacks.Add(id, stack);
  // Local start and stop default to 0. The start and end times are set only when LocalStart and
  // LocalStop are found.
  stack->SetLocalStart(0);
  stack->SetLocalStop(0);
  node->cursor = 0;
  FBXNode* p = nullptr;
  if (Find(u"LocalStart", node, &p))
  {
    stack->SetLocalStart(p->GetInt64());
    stack->SetStartTime(p->GetInt64());
  }
  if (Find(u"LocalStop", node, &p))
  {
    stack->SetEndTime(p->GetInt64());
    stack->SetLocalStop(p->GetInt64());
  }
  return true;
}

bool GRPFILE3DFBX::LoadAnimationLayerNode(uint64_t id, FBXNode* node)
{
  GRPANIMATIONLAYER* layer = new (std::nothrow) GRPANIMATIONLAYER();
  if (!layer)
  {
    XTRACE_PRINTCOLOR(0x84, u" GRPFILE3DFBX::LoadAnimationLayerNode : Not enought memory");
    return false;
  }
  // Only the name and the tag are taken from the node.
  layer->SetName(node->data->label.Get());
  layer->SetTag((int64_t)id);
  animationLayers.Add(id, layer);
  return true;
}

bool GRPFILE3DFBX::LoadAnimationNode(uint64_t id, FBXNode* node)
{
  // Maps the label's text after its first 15 characters to a curve type. The whole remainder must
  // match, and the first match wins. Color and DiffuseColor share type 5, and UserValue and value
  // share 21.
  static const struct
  {
    const XCHAR* word;
    int type;
  } words[] = {
      {u"T", 1},
      {u"S", 3},
      {u"R", 2},
      {u"Visibility", 4},
      {u"DiffuseColor", 5},
      {u"AmbientColor", 9},
      {u"SpecularColor", 7},
      {u"EmissiveColor", 8},
      {u"Roll", 17},
      {u"Intensity", 16},
      {u"Color", 5},
      {u"ShininessExponent", 10},
      {u"SpecularFactor", 11},
      {u"DiffuseFactor", 6},
      {u"TransparencyFactor", 12},
      {u"FieldOfView", 13},
      {u"FieldOfViewX", 14},
      {u"FieldOfViewY", 15},
      {u"DeformPercent", 20},
      {u"UserValue", 21},
      {u"value", 21},
  };
  const XSTRING& label = node->data->label;
  // A label of 15 characters or fewer has no word to match and returns false, as does an unknown
  // word.
  if (label.GetSize() <= 15) return false;
  const XCHAR* word = label.Get() + 15;
  int type = 0;
  for (const auto& w : words)
    if (!XSTRING::Compare(word, w.word))
    {
      type = w.type;
      break;
    }
  if (!type) return false;

  GRPANIMATIONNODE* animation = new (std::nothrow) GRPANIMATIONNODE();
  if (!animation)
  {
    XTRACE_PRINTCOLOR(0x84, u" GRPFILE3DFBX::LoadAnimationNode : Not enought memory");
    return false;
  }
  animation->SetName(label.Get());
  animation->SetTag((int64_t)id);
  // An existing idLabels entry for this id is rewritten with the node's name.
  if (idLabels.Has(id)) idLabels.Set(id, animation->GetName());
  animationNodes.Add(id, animation);
  animation->SetCurveType(type);

  // Defaults come only from a first child whose name contains Properties. Each of its entries with
  // channel code 0 adds its value, trimmed and parsed, so " 1.5" gives 1.5f.
  if (node->children && node->children->GetSize())
  {
    FBXNode* first = node->children->GetUnchecked(0);
    if (first && first->data && first->data->name.Find(u"Properties", false, 0) != -1 && first->children)
    {
      for (uint32_t c = 0; c < first->children->GetSize(); c++)
      {
        FBXNode* entry = first->children->GetUnchecked(c);
        if (!entry || !entry->data) continue;
        if (GetChannelCode(entry->data->name) != 0) continue;
        XSTRING value;
        value.Set(entry->data->value);
        value.Trim();
        animation->GetDefaultValues()->Add(0, (float)value.ConvertToDouble(0, nullptr, false));
      }
    }
  }
  return true;
}

bool GRPFILE3DFBX::LoadAnimationCurve(uint64_t id, FBXNode* node)
{
  GRPANIMATIONCURVE* curve = new (std::nothrow) GRPANIMATIONCURVE();
  if (!curve)
  {
    XTRACE_PRINTCOLOR(0x84, u" GRPFILE3DFBX::LoadAnimationCurve : Not enought memory");
    return false;
  }
  curve->SetName(node->data->label.Get());
  curve->SetTag((int64_t)id);
  animationCurves.Add(id, curve);
  node->cursor = 0;

  FBXNode* p = nullptr;
  // Each key array is optional and copied element by element. The curve is registered before any
  // of them is read.
  if (Child(u"KeyTime", node, &p) && p->data->integers)
  {
    XVECTOR<int64_t>* list = p->data->integers;
    curve->GetKeyTimes()->SetGrowStep(list->GetSize() + 1);
    for (uint32_t c = 0; c < list->GetSize(); c++) curve->GetKeyTimes()->Add(list->GetUnchecked(c));
  }
  if (Child(u"KeyValueFloat", node, &p) && p->data->doubles)
  {
    XVECTOR<double>* list = p->data->doubles;
    curve->GetKeyValues()->SetGrowStep(list->GetSize() + 1);
    for (uint32_t c = 0; c < list->GetSize(); c++) curve->GetKeyValues()->Add(list->GetUnchecked(c));
  }
  if (Child(u"KeyAttrFlags", node, &p) && p->data->integers)
  {
    XVECTOR<int64_t>* list = p->data->integers;
    curve->GetAttributeFlags()->SetGrowStep(list->GetSize() + 1);
    for (uint32_t c = 0; c < list->GetSize(); c++) curve->GetAttributeFlags()->Add((uint64_t)list->GetUnchecked(c));
  }
  if (Child(u"KeyAttrDataFloat", node, &p) && p->data->integers)
  {
    XVECTOR<int64_t>* list = p->data->integers;
    curve->GetAttributeData()->SetGrowStep(list->GetSize() + 1);
    for (uint32_t c = 0; c < list->GetSize(); c++) curve->GetAttributeData()->Add(list->GetUnchecked(c));
  }
  if (Child(u"KeyAttrRefCount", node, &p) && p->data->integers)
  {
    XVECTOR<int64_t>* list = p->data->integers;
    curve->GetAttributeRefCount()->SetGrowStep(list->GetSize() + 1);
    for (uint32_t c = 0; c < list->GetSize(); c++)
      curve->GetAttributeRefCount()->Add((unsigned int)(uint64_t)list->GetUnchecked(c));
  }
  // Key times and values must pair up. For example 4 times with 3 values fail the curve, which
  // stays registered.
  if (curve->GetKeyTimes()->GetSize() != curve->GetKeyValues()->GetSize())
  {
    XTRACE_PRINTCOLOR(0x84, u"FBX: Error, curve %s has %u key times and %u key values", curve->GetName()->Get(),
                      curve->GetKeyTimes()->GetSize(), curve->GetKeyValues()->GetSize());
    return false;
  }
  return true;
}

// ---- Deformers -----------------------------------------------------------------

bool GRPFILE3DFBX::LoadDeformer(uint64_t id, FBXNode* node)
{
  // Only the name and the tag are taken; the deformer is registered under its id.
  GRPDEFORMER* deformer = new (std::nothrow) GRPDEFORMER();
  if (!deformer)
  {
    XTRACE_PRINTCOLOR(0x84, u" GRPFILE3DFBX::LoadDeformer : Not enought memory");
    return false;
  }
  deformer->SetName(node->data->label.Get());
  deformer->SetTag((int64_t)id);
  deformers.Add(id, deformer);
  return true;
}

bool GRPFILE3DFBX::LoadSubdeformer(uint64_t id, FBXNode* node)
{
  GRPSUBDEFORMER* subdeformer = new (std::nothrow) GRPSUBDEFORMER();
  if (!subdeformer)
  {
    XTRACE_PRINTCOLOR(0x84, u" GRPFILE3DFBX::LoadSubdeformer : Not enought memory");
    return false;
  }
  // As for deformers, only the name and the tag are taken from the node.
  subdeformer->SetName(node->data->label.Get());
  subdeformer->SetTag((int64_t)id);
  subdeformers.Add(id, subdeformer);
  return true;
}

bool GRPFILE3DFBX::LoadSkinDeformer(uint64_t id, FBXNode* node)
{
  GRPSKIN* skin = new (std::nothrow) GRPSKIN();
  if (!skin)
  {
    XTRACE_PRINTCOLOR(0x84, u" GRPFILE3DFBX::LoadSkinDeformer : Not enought memory");
    return false;
  }
  skin->SetName(node->data->label.Get());
  skin->SetTag((int64_t)id);
  skins.Add(id, skin);
  // Skins are also recorded as kind 20.
  objectKinds.Add(id, 20);
  return true;
}

bool GRPFILE3DFBX::LoadSkinCluster(uint64_t id, FBXNode* node)
{
  GRPSKINCLUSTER* cluster = new (std::nothrow) GRPSKINCLUSTER();
  if (!cluster)
  {
    XTRACE_PRINTCOLOR(0x84, u" GRPFILE3DFBX::LoadSkinCluster : Not enought memory");
    return false;
  }
  cluster->SetName(node->data->label.Get());
  cluster->SetTag((int64_t)id);
  skinClusters.Add(id, cluster);
  // Both lists hold repeated values, such as two vertices with the same index weight, so
  // duplicates must be allowed.
  cluster->indices.SetAllowDuplicates(true);
  cluster->weights.SetAllowDuplicates(true);

  node->cursor = 0;
  FBXNode* p = nullptr;
  if (Find(u"Indexes", node, &p) && p->data->integers)
  {
    cluster->indices.SetGrowStep(p->data->integers->GetSize() + 1);
    for (uint32_t c = 0; c < p->data->integers->GetSize(); c++)
      cluster->indices.Add((unsigned int)(uint64_t)p->data->integers->GetUnchecked(c));
  }
  if (Find(u"Weights", node, &p) && p->data->doubles)
  {
    // At most one weight a value (zero weights are left out).
    cluster->weights.SetGrowStep(p->data->doubles->GetSize() + 1);
    for (uint32_t c = 0; c < p->data->doubles->GetSize(); c++)
    {
      const double weight = p->data->doubles->GetUnchecked(c);
      // Each weight is rounded through float and zero weights are dropped, so the two lists can
      // differ in length. Weights 0.5, 0, 0.5 give 2 weights for 3 indices.
      if (weight != 0.0) cluster->weights.Add((double)(float)weight);
    }
  }
  // Pass 0 reads Transform into transform, and pass 1 reads TransformLink into transformlink.
  for (int m = 0; m < 2; m++)
  {
    const XCHAR* name = m ? u"TransformLink" : u"Transform";
    // An array the load flags skipped has no values and leaves the default.
    if (Find(name, node, &p) && p->data->doubles && !p->GetMatrix(m ? cluster->transformlink : cluster->transform))
    {
      XTRACE_PRINTCOLOR(0x84, u"FBX: Error, %s of %s holds fewer than 16 values", name, cluster->GetName()->Get());
      contentbroken = true;
    }
  }
  return true;
}

bool GRPFILE3DFBX::LoadSkinPose(uint64_t id, FBXNode* node)
{
  // A pose without children fails. One without NbPoseNodes succeeds with no entries.
  if (!node->children || !node->children->GetSize()) return false;
  node->cursor = 0;
  FBXNode* count = nullptr;
  if (!Find(u"NbPoseNodes", node, &count)) return true;
  unsigned int n = count->GetUInt();
  // Never more passes than the pose has entries.
  if (n > node->children->GetSize()) n = node->children->GetSize();
  for (unsigned int c = 0; c < n; c++)
  {
    FBXNode* posenode = nullptr;
    // Each pass asks Find for a PoseNode. A miss, or a result that is the pose node itself, skips
    // the pass.
    if (!Find(u"PoseNode", node, &posenode) || posenode == node) continue;
    GRPSKINPOSE* pose = new (std::nothrow) GRPSKINPOSE();
    if (!pose)
    {
      XTRACE_PRINTCOLOR(0x84, u" GRPFILE3DFBX::LoadSkinPose : Not enought memory");
      return false;
    }
    FBXNode* p = nullptr;
    if (Child(u"Node", posenode, &p) && p != posenode)
    {
      // The id is narrowed to 32 bits for nodeid. The target is looked up in limbs, then locators,
      // then meshModels, and stays null if none has it.
      const uint64_t nodeid = (uint64_t)p->GetInt64();
      pose->nodeid = (uint32_t)nodeid;
      GRPNODE* target = limbs.Get(nodeid);
      if (!target) target = locators.Get(nodeid);
      if (!target) target = meshModels.Get(nodeid);
      pose->node = target;
    }
    // A short pose matrix marks the content broken, but the pose is still added.
    if (Child(u"Matrix", posenode, &p) && p != posenode && p->data->doubles && !p->GetMatrix(pose->matrix))
    {
      XTRACE_PRINTCOLOR(0x84, u"FBX: Error, a pose matrix of %s holds fewer than 16 values", node->data->label.Get());
      contentbroken = true;
    }
    const uint64_t key = (uint64_t)pose->nodeid;
    // Poses are keyed by the narrowed node id.
    skinPoses.Add(key, pose);
  }
  return true;
}
