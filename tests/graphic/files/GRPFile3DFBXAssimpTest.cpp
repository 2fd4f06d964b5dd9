// The FBX reader on FBX text files other tools exported (Debian's
// assimp-testmodels: Maya and 3ds Max exports), checked against Assimp's
// reading of the same files at test time.
//
// Where the reader differs from Assimp by design, the test normalises:
// - node names keep their "Model::" prefix (Assimp drops it);
// - models of the same name are one node (Assimp keeps both): names that
//   occur more than once are compared by face count only;
// - one element per geometry, three vertices of its own per triangle
//   (Assimp shares vertices between the triangles of a polygon): vertex
//   counts are compared as distinct positions;
// - the reader keeps the diffuse factor beside the colour (Assimp gives
//   their product), and Assimp drops stacks that animate nothing;
// - Assimp turns near-identity translations into exact zeros.
#ifdef VANTREL_HAVE_ASSIMP

#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <assimp/Importer.hpp>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "FBXTestTools.h"
#include "graphic/scene/GRPAnimationControl.h"
#include "graphic/scene/GRPAnimationLayer.h"
#include "graphic/scene/GRPAnimationStack.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPMesh.h"

namespace
{
const char* kModels = "/usr/share/assimp/models/FBX";

std::vector<std::string> Files(bool binary)
{
  std::vector<std::string> files;
  std::error_code ec;
  for (auto& entry : std::filesystem::recursive_directory_iterator(kModels, ec))
  {
    std::string path = entry.path().string();
    std::string ext = entry.path().extension().string();
    for (char& c : ext) c = (char)tolower(c);
    if (ext != ".fbx") continue;
    const std::string head = TempFolder::ReadText(path).substr(0, 18);
    if ((head == "Kaydara FBX Binary") == binary) files.push_back(path);
  }
  std::sort(files.begin(), files.end());
  return files;
}

struct REFNODE
{
  aiMatrix4x4 world;
  unsigned faces = 0;
  std::set<std::tuple<long, long, long>> positions;
  bool hascolour = false;
  aiColor4D diffuse;
};

std::tuple<long, long, long> Key(float x, float y, float z)
{
  return {std::lround(x * 1000.0f), std::lround(y * 1000.0f), std::lround(z * 1000.0f)};
}

void Walk(const aiScene* scene, aiNode* node, const aiMatrix4x4& parent, std::multimap<std::string, REFNODE>& out)
{
  const aiMatrix4x4 world = parent * node->mTransformation;
  if (node != scene->mRootNode)
  {
    REFNODE ref;
    ref.world = world;
    for (unsigned m = 0; m < node->mNumMeshes; m++)
    {
      const aiMesh* mesh = scene->mMeshes[node->mMeshes[m]];
      ref.faces += mesh->mNumFaces;
      for (unsigned v = 0; v < mesh->mNumVertices; v++)
        ref.positions.insert(Key(mesh->mVertices[v].x, mesh->mVertices[v].y, mesh->mVertices[v].z));
      aiColor4D colour;
      if (aiGetMaterialColor(scene->mMaterials[mesh->mMaterialIndex], AI_MATKEY_COLOR_DIFFUSE, &colour) == AI_SUCCESS)
      {
        ref.hascolour = true;
        ref.diffuse = colour;
      }
    }
    out.emplace(node->mName.C_Str(), ref);
  }
  for (unsigned c = 0; c < node->mNumChildren; c++) Walk(scene, node->mChildren[c], world, out);
}

// Tiny images under the names the files' textures reference, in the folder
// the material library searches first. PNGs are written as truecolour: the
// image reader takes only RGB and RGBA PNGs, and ImageMagick writes a
// single-colour image as a palette PNG.
void WriteTextures(const std::string& folder, const std::string& text)
{
  size_t at = 0;
  while ((at = text.find("FileName: \"", at)) != std::string::npos)
  {
    at += 11;
    const size_t end = text.find('"', at);
    std::string name = text.substr(at, end - at);
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const std::string ext = name.size() > 4 ? name.substr(name.size() - 4) : "";
    const std::string prefix = ext == ".png" ? "PNG24:" : "";
    if (ext == ".png" || ext == ".tga" || ext == ".jpg")
    {
      const std::string path = prefix + folder + "/" + name;
      EXPECT_EQ(0, std::system(("convert -size 2x2 xc:'#804020' -compress none '" + path + "'").c_str())) << name;
    }
  }
}
}  // namespace

class FBXASSIMPTEST : public FBXTEST
{
 protected:
  void SetUp() override
  {
    FBXTEST::SetUp();
    if (!std::filesystem::exists(kModels)) GTEST_SKIP() << "assimp-testmodels is not installed";
  }
};

TEST_F(FBXASSIMPTEST, ExportedFilesWithQuadsAreRefusedNamingTheGeometry)
{
  const std::vector<std::string> files = Files(false);
  ASSERT_GE(files.size(), 8u);
  for (const std::string& file : files)
  {
    trace->lines.clear();
    const std::string text = TempFolder::ReadText(file);
    EXPECT_EQ(nullptr, Load(Write("original.fbx", text))) << file;
    // The trace names the refused geometry by its id and label.
    const size_t geometry = text.find("Geometry: ");
    ASSERT_NE(std::string::npos, geometry);
    const std::string id = text.substr(geometry + 10, text.find(',', geometry) - geometry - 10);
    EXPECT_TRUE(Traced("non-triangle faces! (" + id + " Geometry::")) << file;
  }
}

TEST_F(FBXASSIMPTEST, BinaryFilesAreRefusedCleanly)
{
  const std::vector<std::string> files = Files(true);
  ASSERT_GE(files.size(), 5u);
  for (const std::string& file : files)
  {
    trace->lines.clear();
    GRPOBJECT* mine = new GRPOBJECT();
    EXPECT_EQ(nullptr, Load(Write("binary.fbx", TempFolder::ReadText(file)), 0x1FD, mine)) << file;
    EXPECT_TRUE(Traced("binary FBX files are not supported")) << file;
    EXPECT_EQ(0u, mine->GetNodes()->GetSize());
    DeleteLoadedObject(mine);
  }
}

TEST_F(FBXASSIMPTEST, TriangulatedCopiesLoadAsAssimpReadsTheOriginals)
{
  XPATH location;
  location = U16(folder.path).c_str();
  for (const std::string& file : Files(false))
  {
    SCOPED_TRACE(file);
    // Materials are shared by name across loads (the first file to define a
    // name fixes its values): every file starts from an empty library.
    for (GRPOBJECT* loaded : objects) DeleteLoadedObject(loaded);
    objects.clear();
    GRPMATERIALLIBRARY::DelInstance();
    GRPMATERIALLIBRARY::GetInstance()->SetResourceLocation(location);
    Assimp::Importer importer;
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    const aiScene* scene = importer.ReadFile(file, aiProcess_Triangulate);
    ASSERT_NE(nullptr, scene) << importer.GetErrorString();
    std::multimap<std::string, REFNODE> reference;
    Walk(scene, scene->mRootNode, aiMatrix4x4(), reference);

    const std::string text = TempFolder::ReadText(file);
    WriteTextures(folder.path, text);
    trace->lines.clear();
    const std::string triangulated = Write("triangulated.fbx", TriangulateFBXText(text));
    // Textures are read too: a texture the file names that does not load
    // fails the load, and with it the comparison.
    GRPOBJECT* object = Load(triangulated);
    if (!object)
      for (auto& line : trace->lines) ADD_FAILURE() << U8(XSTRING(line.c_str()));
    if (!object) continue;
    UpdateMatrices(object);

    std::map<std::string, GRPNODE*> nodes;
    for (uint32_t c = 0; c < object->GetNodes()->GetSize(); c++)
    {
      GRPNODE* node = object->GetNodes()->Get(c);
      if (node != object->GetNode()) nodes[U8(*node->GetName())] = node;
    }
    std::map<GRPNODE*, std::vector<GRPELEMENT*>> drawn;
    unsigned ourfaces = 0;
    for (uint32_t c = 0; c < object->GetElements()->GetSize(); c++)
    {
      GRPELEMENT* element = object->GetElements()->Get(c);
      drawn[element->GetNode()].push_back(element);
      ourfaces += element->GetMesh()->GetFaces()->GetSize();
    }

    // The same node tree by name.
    unsigned reffaces = 0;
    for (auto& entry : reference) reffaces += entry.second.faces;
    EXPECT_EQ(reffaces, ourfaces);
    for (auto& entry : reference)
    {
      const std::string name = "Model::" + entry.first;
      ASSERT_TRUE(nodes.count(name)) << name;
      if (reference.count(entry.first) > 1) continue;
      GRPNODE* node = nodes[name];
      const REFNODE& ref = entry.second;
      SCOPED_TRACE(name);

      const GRPMATRIX* world = node->GetWorldMatrix();
      const ai_real* rows = &ref.world.a1;
      for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
        {
          // Assimp folds transform parts that are close to identity into
          // the identity (box.FBX translates by 0.000114): an exact zero of
          // Assimp's is matched by a value below that closeness.
          const float ref_ = rows[4 * r + c];
          const float tolerance = (ref_ == 0.0f && c == 3) ? 1e-3f : 1e-4f * std::max(1.0f, std::fabs(ref_));
          EXPECT_NEAR(ref_, world->m[4 * c + r], tolerance) << "row " << r << " column " << c;
        }

      unsigned faces = 0;
      std::set<std::tuple<long, long, long>> positions;
      for (GRPELEMENT* element : drawn[node])
      {
        XVECTOR<GRPFACE*>* list = element->GetMesh()->GetFaces();
        faces += list->GetSize();
        for (uint32_t f = 0; f < list->GetSize(); f++)
          for (int k = 0; k < 3; k++)
          {
            GRPPOINT* p = list->Get(f)->vertices[k];
            positions.insert(Key(p->x, p->y, p->z));
          }
      }
      EXPECT_EQ(ref.faces, faces);
      EXPECT_EQ(ref.positions, positions);
      if (ref.faces && ref.hascolour && node->GetMaterial())
      {
        // The reader keeps the diffuse factor beside the colour; Assimp
        // gives their product.
        GRPMATERIALATTRIBUTES* attributes = node->GetMaterial()->GetAttributes();
        const float factor = attributes->GetDiffuseFactor();
        EXPECT_NEAR(ref.diffuse.r, attributes->GetDiffuse()->GetRed() * factor, 1e-4);
        EXPECT_NEAR(ref.diffuse.g, attributes->GetDiffuse()->GetGreen() * factor, 1e-4);
        EXPECT_NEAR(ref.diffuse.b, attributes->GetDiffuse()->GetBlue() * factor, 1e-4);
      }
    }

    // Animation stacks: the reader keeps the file's first one; Assimp lists
    // only stacks that animate something.
    unsigned stacks = 0;
    if (GRPANIMATIONCONTROL* control = object->GetAnimationControl())
      for (uint32_t c = 0; c < control->GetStacks()->GetSize(); c++)
      {
        GRPANIMATIONSTACK* stack = control->GetStacks()->GetElement(c);
        for (uint32_t l = 0; l < stack->GetLayers()->GetSize(); l++)
          if (stack->GetLayers()->Get(l)->GetCurves()->GetSize())
          {
            stacks++;
            break;
          }
      }
    EXPECT_EQ(std::min(1u, scene->mNumAnimations), stacks);
  }
}

#endif
