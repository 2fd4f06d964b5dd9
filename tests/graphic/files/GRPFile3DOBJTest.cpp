// The Wavefront OBJ and MTL reader: files written here in the exporter's
// dialect are read through the 3D file front end and compared with an
// independent python3 parse of the same files; the edge cases of the format
// (objects named in comments, negative and out-of-range indices, four-corner
// faces, material blocks ended by a comment) and its failures; and the OBJ
// models of Debian's assimp-testmodels against Assimp's reading.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "FBXTestTools.h"
#include "Platforms/files/Python.h"
#include "graphic/files/GRPFile3DOBJ.h"
#include "graphic/images/GRPFactory.h"
#include "graphic/render/GRPTexture.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPMesh.h"

#ifdef VANTREL_HAVE_ASSIMP
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <assimp/Importer.hpp>
#endif

namespace
{
// Reads OBJ files as the exporter's dialect lays them out, written without
// reference to the reader: objects open at "# ... object ..." comments,
// indices count from the file start (negative ones back from the end of the
// current object's lists), only a face's first three corners count, a face
// with a missing number or an index outside the current object is dropped;
// corners without a normal take the face's geometric normal. Prints one "E"
// line per element (name, material), its "T" lines (position, texture
// coordinate, normal of each corner) and one "M" line per material.
const char* kReference = R"PY(
import sys, os, math
from PIL import Image

def num(tok):
    try:
        v = float(tok)
    except ValueError:
        return None
    return v if math.isfinite(v) and abs(v) <= 3e38 else None

def ival(tok):
    try:
        v = int(tok)
    except ValueError:
        return None
    return v if -2**31 <= v < 2**31 and v != 0 else None

def unformat_name(line):
    # What the mask "# object %s" reads: nine characters skipped, then up to a blank.
    rest = line[9:]
    return rest.split(' ')[0] if rest else ''

path = sys.argv[1]
folder = os.path.dirname(path)
lines = open(path, encoding='latin-1').read().replace('\r\n', '\n').split('\n')
elements = []     # [name, material, triangles]
materials = {}
cur = None
lists = {'v': [], 'vt': [], 'vn': []}
totals = {'v': 0, 'vt': 0, 'vn': 0}
default = os.path.splitext(os.path.basename(path))[0]

def need(name):
    global cur
    if cur is None:
        cur = [name, '-', []]
        elements.append(cur)
    return cur

def read_mtl(name):
    p = os.path.join(folder, name)
    if not os.path.exists(p):
        return
    mlines = open(p, encoding='latin-1').read().split('\n')
    i = 0
    while i < len(mlines):
        t = mlines[i].split()
        i += 1
        if not t or t[0] != 'newmtl':
            continue
        mname = t[1] if len(t) > 1 else ''
        if mname in materials:
            m = None
        else:
            m = {'kd': [0.0, 0.0, 0.0], 'd': 0.0, 'tex': (0, 0)}
            materials[mname] = m
        while i < len(mlines) and 'newmtl' not in mlines[i].lower():
            w = mlines[i].split()
            i += 1
            if not w or m is None:
                continue
            if w[0] == 'Kd':
                m['kd'] = [(num(w[k]) if k < len(w) and num(w[k]) is not None else 0.0) for k in (1, 2, 3)]
            elif w[0] == 'd':
                m['d'] = num(w[1]) if len(w) > 1 and num(w[1]) is not None else 0.0
            elif w[0] == 'map_Kd' and len(w) > 1:
                ip = os.path.join(folder, w[-1])
                if os.path.exists(ip):
                    m['tex'] = Image.open(ip).size

for line in lines:
    t = line.split()
    if not t:
        continue
    k = t[0]
    if k == '#':
        if 'object' in line.lower():
            cur = None
            for key in lists:
                totals[key] += len(lists[key])
                lists[key] = []
            need(unformat_name(line))
    elif k in ('v', 'vn', 'vt'):
        vals = [num(x) for x in t[1:4]]
        need_n = 2 if k == 'vt' else 3
        if len(vals) < need_n or any(v is None for v in vals):
            continue
        vals += [0.0] * (3 - len(vals))
        lists[k].append(vals)
    elif k == 'g':
        need(t[1] if len(t) > 1 else '')[0] = t[1] if len(t) > 1 else ''
    elif k == 'usemtl':
        need(default)[1] = t[1] if len(t) > 1 and t[1] in materials else '-'
    elif k == 'mtllib':
        read_mtl(line.split(None, 1)[1].strip())
    elif k == 'f':
        if len(t) < 4:
            continue
        corners = []
        ok = True
        for c in t[1:4]:
            parts = c.split('/')
            if len(parts) > 3 or parts[0] == '' or (len(parts) == 3 and parts[2] == ''):
                ok = False
                break
            idx = []
            for j, key in enumerate(('v', 'vt', 'vn')):
                if j >= len(parts) or parts[j] == '':
                    idx.append(None)
                    continue
                r = ival(parts[j])
                if r is None:
                    ok = False
                    break
                at = r - 1 - totals[key] if r > 0 else len(lists[key]) + r
                if at < 0 or at >= len(lists[key]):
                    ok = False
                    break
                idx.append(lists[key][at])
            if not ok:
                break
            corners.append(idx)
        if not ok:
            continue
        p = [c[0] for c in corners]
        if any(c[2] is None for c in corners):
            a = [p[1][i] - p[0][i] for i in range(3)]
            b = [p[2][i] - p[0][i] for i in range(3)]
            n = [a[1]*b[2]-a[2]*b[1], a[2]*b[0]-a[0]*b[2], a[0]*b[1]-a[1]*b[0]]
            l = math.sqrt(sum(x*x for x in n))
            n = [x / l for x in n] if l > 0 else n
            normals = [n] * 3
        else:
            normals = [c[2] for c in corners]
        tri = []
        for c, n in zip(corners, normals):
            tex = c[1] if c[1] is not None else [0.0, 0.0, 0.0]
            tri += c[0] + tex[:2] + n
        need(default)[2].append(tri)

for name, mat, tris in elements:
    print('E', name, mat, len(tris))
    for tri in tris:
        print('T', ' '.join('%.6g' % x for x in tri))
for name, m in materials.items():
    print('M', name, ' '.join('%.6g' % x for x in m['kd']), '%.6g' % m['d'], m['tex'][0], m['tex'][1])
)PY";

// Two objects with per-object lists, negative indices, a four-corner face,
// bare and texture-less corners, indices outside the current object, a
// texture coordinate without w, and the tokens the reader ignores.
const char* kScene =
    "# Max2Obj Version 4.0\n"
    "mtllib scene.mtl\n"
    "#\n"
    "# object Box01\n"
    "#\n"
    "v  0.0 0.0 0.0\n"
    "v  1.0 0.0 0.0\n"
    "v  1.0 1.0 0.0\n"
    "v  0.0 1.0 0.5\n"
    "# 4 vertices\n"
    "vn 0.0 0.0 1.0\n"
    "vn 0.0 1.0 0.0\n"
    "vt 0.0 0.0 0.0\n"
    "vt 1.0 0.0 0.0\n"
    "vt 1.0 1.0 0.0\n"
    "vt 0.0 1.0 0.0\n"
    "g Box01\n"
    "usemtl red\n"
    "s 1\n"
    "f 1/1/1 2/2/1 3/3/2\n"
    "f 1/1/1 3/3/1 4/4/2 2/2/1\n"
    "f -4/-4/-2 -2/-2/-1 -1/-1/-1\n"
    "f 1/1/1 9/1/1 2/2/1\n"
    "f 1/1/1 2/2/1 -5/1/1\n"
    "f 1/1/1 2/2/1\n"
    "f 1/1/1 2/2/x 3/3/1\n"
    "V 1 2 3\n"
    "F 1 2 3\n"
    "o Other\n"
    "#\n"
    "# object Plane02\n"
    "#\n"
    "v  2.0 0.0 0.0\n"
    "v  3.0 0.0 1.0\n"
    "v  2.0 2.0 0.0\n"
    "v  1.0 2.0\n"
    "vn 1.0 0.0 0.0\n"
    "vt 0.25 0.75\n"
    "usemtl textured\n"
    "f 5/5/3 6/5/3 7/5/3\n"
    "f 5//3 6//3 7//3\n"
    "f 7 6 5\n"
    "f 5/5 7/5 6/5\n"
    "f 1/1/1 5/5/3 6/5/3\n"
    "g Renamed\n";

const char* kMaterials =
    "# materials\n"
    "newmtl red\n"
    "\tNs 10.0\n"
    "\tKa 0.1 0.2 0.3\n"
    "\tKd 1.0 0.0 0.0\n"
    "\td 0.5\n"
    "\tillum 2\n"
    "# a note on NEWMTL ends the block\n"
    "\tKd 0.0 1.0 0.0\n"
    "newmtl textured\n"
    "\tKd 0.2 0.4\n"
    "\tmap_Kd tex.png\n";

struct REFERENCE
{
  struct ELEMENT
  {
    std::string name;
    std::string material;
    std::vector<std::vector<float>> triangles;
  };
  struct MATERIAL
  {
    float kd[3];
    float d;
    int width;
    int height;
  };
  std::vector<ELEMENT> elements;
  std::map<std::string, MATERIAL> materials;
};

REFERENCE Parse(const std::string& text)
{
  REFERENCE out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
  {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "E")
    {
      REFERENCE::ELEMENT element;
      words >> element.name >> element.material;
      out.elements.push_back(element);
    }
    else if (kind == "T" && !out.elements.empty())
    {
      std::vector<float> values;
      float v;
      while (words >> v) values.push_back(v);
      out.elements.back().triangles.push_back(values);
    }
    else if (kind == "M")
    {
      std::string name;
      REFERENCE::MATERIAL m;
      words >> name >> m.kd[0] >> m.kd[1] >> m.kd[2] >> m.d >> m.width >> m.height;
      out.materials[name] = m;
    }
  }
  return out;
}

class OBJTEST : public FBXTEST
{
 protected:
  // The reference's reading of a file, or a skip when python3 or Pillow is
  // missing.
  bool Reference(const std::string& path, REFERENCE& out)
  {
    if (!HavePython() || RunPython(folder.path, "import PIL\n", "") != "") return false;
    const std::string text = RunPython(folder.path, kReference, "'" + path + "'");
    EXPECT_EQ(text.find("<failed>"), std::string::npos) << text;
    EXPECT_EQ(text.find("Traceback"), std::string::npos) << text;
    out = Parse(text);
    return true;
  }

  // The object as the reference lays it out: every element's vertex records
  // against the reference's triangles, and every material it names.
  void ExpectMatches(GRPOBJECT* object, const REFERENCE& reference)
  {
    XVECTOR<GRPELEMENT*>* elements = object->GetElements();
    ASSERT_EQ(elements->GetSize(), reference.elements.size());
    for (uint32_t e = 0; e < elements->GetSize(); e++)
    {
      GRPELEMENT* element = elements->Get(e);
      const REFERENCE::ELEMENT& expected = reference.elements[e];
      SCOPED_TRACE(expected.name);
      EXPECT_EQ(U8(*element->GetName()), expected.name);
      ASSERT_NE(element->GetNode(), nullptr);
      GRPMATERIAL* material = element->GetNode()->GetMaterial();
      EXPECT_EQ(material ? U8(*material->GetName()) : std::string("-"), expected.material);
      EXPECT_EQ(element->GetProgram(), services.GetProgramByKey("STX"));

      GRPMESH* mesh = element->GetMesh();
      ASSERT_EQ(mesh->GetFaces()->GetSize(), expected.triangles.size());
      if (expected.triangles.empty()) continue;
      ASSERT_EQ(mesh->GetNVertex(), 3 * expected.triangles.size());
      for (uint32_t t = 0; t < expected.triangles.size(); t++)
      {
        for (int k = 0; k < 3; k++)
        {
          const GRPVERTEX& v = mesh->GetVertexData()[3 * t + k];
          const float* want = &expected.triangles[t][8 * k];
          const float got[8] = {v.position[0], v.position[1], v.position[2], v.texturecoordinate[0],
                                v.texturecoordinate[1], v.normal[0], v.normal[1], v.normal[2]};
          for (int c = 0; c < 8; c++) EXPECT_NEAR(got[c], want[c], 1e-5) << "triangle " << t << " corner " << k;
        }
      }
    }
    for (const auto& [name, want] : reference.materials)
    {
      SCOPED_TRACE(name);
      GRPMATERIAL* material = GRPMATERIALLIBRARY::GetInstance()->FindMaterial(U16(name).c_str());
      ASSERT_NE(material, nullptr);
      GRPCOLOR* diffuse = material->GetAttributes()->GetDiffuse();
      EXPECT_FLOAT_EQ(diffuse->GetRed(), want.kd[0]);
      EXPECT_FLOAT_EQ(diffuse->GetGreen(), want.kd[1]);
      EXPECT_FLOAT_EQ(diffuse->GetBlue(), want.kd[2]);
      EXPECT_FLOAT_EQ(material->GetAttributes()->GetFactor4(), want.d);
      GRPTEXTURE* texture = material->GetLayer(0);
      EXPECT_EQ(texture ? (int)texture->GetWidth() : 0, want.width);
      EXPECT_EQ(texture ? (int)texture->GetHeight() : 0, want.height);
    }
  }

  // The images of material libraries are read through the graphics factory
  // that the scene-file fixture sets up.

  bool MakePNG(const std::string& name, const std::string& size)
  {
    // Eight bits per channel (a flat image would be written with a palette).
    const std::string command = "convert -size " + size + " xc:blue 'PNG24:" + (folder / name) + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
  }
};
}  // namespace

TEST_F(OBJTEST, ExporterDialectMatchesAnIndependentParse)
{
  if (!MakePNG("tex.png", "3x2")) GTEST_SKIP() << "ImageMagick is not installed";
  Write("scene.mtl", kMaterials);
  const std::string path = Write("scene.obj", kScene);
  REFERENCE reference;
  if (!Reference(path, reference)) GTEST_SKIP() << "python3 with Pillow is not installed";
  ASSERT_EQ(reference.elements.size(), 2u);
  EXPECT_EQ(reference.elements[0].triangles.size(), 3u);
  EXPECT_EQ(reference.elements[1].triangles.size(), 4u);

  GRPOBJECT* object = Load(path);
  ASSERT_NE(object, nullptr);
  ExpectMatches(object, reference);
  // Each element on a node of its own; the red material keeps its other
  // values, and the line after the block's end did not reach it.
  EXPECT_NE(object->GetElements()->Get(0)->GetNode(), object->GetElements()->Get(1)->GetNode());
  GRPMATERIAL* red = GRPMATERIALLIBRARY::GetInstance()->FindMaterial(u"red");
  ASSERT_NE(red, nullptr);
  EXPECT_FLOAT_EQ(red->GetAttributes()->GetAmbient()->GetBlue(), 0.3f);
  EXPECT_TRUE(red->GetAttributes()->GetIllumination());
  // Dropped faces are reported.
  EXPECT_TRUE(Traced("index outside its list"));
  EXPECT_TRUE(Traced("lacks numbers"));
}

TEST_F(OBJTEST, LongTokensAndLinesBeforeAnyObject)
{
  // No object comment: the lines get an element made at first need, named
  // after the file; a token far longer than any name is read whole, and a
  // number of hundreds of digits only skips its line.
  const std::string longname(20000, 'n');
  const std::string longnumber(500, '7');
  std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nusemtl " + longname + "\nf 1//1 2//1 3//1\n" +
                     "f 1//1 2//1 " + longnumber + "//1\nv " + longnumber + "e9 0 0\nf 3 2 1\n";
  const std::string path = Write("plain.obj", text);
  REFERENCE reference;
  if (!Reference(path, reference)) GTEST_SKIP() << "python3 with Pillow is not installed";
  GRPOBJECT* object = Load(path);
  ASSERT_NE(object, nullptr);
  ExpectMatches(object, reference);
  EXPECT_EQ(U8(*object->GetElements()->Get(0)->GetName()), "plain");
}

TEST_F(OBJTEST, ObjectCommentsAndGroupNames)
{
  // A comment that mentions objects in passing opens an element, named by
  // what the mask reads there; a group line renames the current element.
  const std::string path = Write("c.obj",
                                 "# 2 objects\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"
                                 "# object Second\nv 0 0 1\nv 1 0 1\nv 0 1 1\nf 4 5 6\ng Third\n");
  GRPOBJECT* object = Load(path);
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(object->GetElements()->GetSize(), 2u);
  EXPECT_EQ(U8(*object->GetElements()->Get(0)->GetName()), "ts");
  EXPECT_EQ(U8(*object->GetElements()->Get(1)->GetName()), "Third");
  EXPECT_EQ(object->GetElements()->Get(1)->GetMesh()->GetVertexData()[0].position[2], 1.0f);
  // Without a material library every element has no material.
  EXPECT_EQ(object->GetElements()->Get(0)->GetNode()->GetMaterial(), nullptr);
}

// Each element's faces are held in one allocation, sized by the face lines
// of its object (a face line that is skipped counted in).
TEST_F(OBJTEST, FacesOfAnObjectAreSizedOnce)
{
  std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
  for (int f = 0; f < 13; f++) text += "f 1 2 3\n";
  text += "# object Second\nv 0 0 1\nv 1 0 1\nv 0 1 1\n";
  for (int f = 0; f < 6; f++) text += " f 4 5 6\n";
  text += "f 4 5 99\n# object Third\nusemtl none\n";
  GRPOBJECT* object = Load(Write("sized.obj", text));
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(object->GetElements()->GetSize(), 3u);
  const struct
  {
    uint32_t faces, capacity;
  } expected[] = {{13, 13}, {6, 7}, {0, 0}};
  for (uint32_t e = 0; e < 3; e++)
  {
    XVECTOR<GRPFACE*>* faces = object->GetElements()->Get(e)->GetMesh()->GetFaces();
    EXPECT_EQ(faces->GetSize(), expected[e].faces) << "element " << e;
    EXPECT_EQ(faces->GetCapacity(), expected[e].capacity) << "element " << e;
  }
}

TEST_F(OBJTEST, FailuresAndTrace)
{
  struct CASE
  {
    const char* name;
    std::string text;
    bool loads;
    const char* traced;
  } cases[] = {
      {"missing.obj", "", false, nullptr},
      {"nomtl.obj", "mtllib absent.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", true, "Can't read absent.mtl"},
      {"noimage.obj", "mtllib noimage.mtl\nusemtl m\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", true,
       "image gone.png not found"},
      {"empty.obj", "", true, nullptr},
  };
  Write("noimage.mtl", "newmtl m\nKd 1\nmap_Kd gone.png\n");
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string path = c.loads ? Write(c.name, c.text) : (folder / c.name);
    GRPOBJECT* object = Load(path);
    EXPECT_EQ(object != nullptr, c.loads);
    if (c.traced)
    {
      EXPECT_TRUE(Traced(c.traced));
    }
  }
  // A colour with missing numbers reads them as 0; the unknown image leaves
  // the material without layers.
  GRPMATERIAL* m = GRPMATERIALLIBRARY::GetInstance()->FindMaterial(u"m");
  ASSERT_NE(m, nullptr);
  EXPECT_FLOAT_EQ(m->GetAttributes()->GetDiffuse()->GetRed(), 1.0f);
  EXPECT_FLOAT_EQ(m->GetAttributes()->GetDiffuse()->GetGreen(), 0.0f);
  EXPECT_EQ(m->GetLayers()->GetSize(), 0u);

  // Lines are echoed only at the line verbosity.
  const std::string path = Write("echo.obj", "v 0 0 0\n");
  Load(path, 0x1FD, nullptr, 1);
  EXPECT_FALSE(Traced("GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_VERTEX  v"));
  Load(path, 0x1FD, nullptr, 1 | GRPFILE3DOBJ_VERBOSE_LINES);
  EXPECT_TRUE(Traced("GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_VERTEX  v"));
}

TEST_F(OBJTEST, MeshesBeyondSixteenBitIndicesAreRefused)
{
  std::string text = "# object Big\nv 0 0 0\nv 1 0 0\nv 0 1 0\n";
  for (uint32_t f = 0; f <= GRPMESH_MAXFACES; f++) text += "f 1 2 3\n";
  text += "# object Small\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 4 5 6\n";
  GRPOBJECT* object = Load(Write("big.obj", text));
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(object->GetElements()->GetSize(), 2u);
  EXPECT_EQ(object->GetElements()->Get(0)->GetMesh()->GetNVertex(), 0u);
  EXPECT_EQ(object->GetElements()->Get(1)->GetMesh()->GetNVertex(), 3u);
  EXPECT_TRUE(Traced("Big has more triangles than 16-bit indices number, refused"));
}

TEST_F(OBJTEST, SectionOfALine)
{
  struct CASE
  {
    const char16_t* line;
    GRPFILE3DWAVEFRONTFILESECTION kind;
  } cases[] = {
      {u"v 1 2 3", GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_VERTEX},
      {u"vn 1 2 3", GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_NORMAL},
      {u"vt 1 2", GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_TEXTCOORD},
      {u"f 1 2 3", GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_FACE},
      {u"g name", GRPFILE3DWAVEFRONTFILESECTION_GROUP_NAME},
      {u"# OBJECT x", GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_NAME},
      {u"# just a note", GRPFILE3DWAVEFRONTFILESECTION_COMMENT},
      {u"usemtl a", GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_MATERIAL},
      {u"mtllib a.mtl", GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_MATERIAL_LIBRARY},
      {u"s off", GRPFILE3DWAVEFRONTFILESECTION_SMOOTHING_GROUP},
      {u"V 1 2 3", GRPFILE3DWAVEFRONTFILESECTION_NONE},
      {u"o name", GRPFILE3DWAVEFRONTFILESECTION_NONE},
      {u"", GRPFILE3DWAVEFRONTFILESECTION_NONE},
  };
  for (const CASE& c : cases)
  {
    XSTRING line;
    line.Set(c.line);
    XSTRING token;
    EXPECT_EQ(GRPFILE3DOBJ::GetSection(line, token), c.kind) << U8(line);
  }
}

#ifdef VANTREL_HAVE_ASSIMP
// Debian's OBJ test models load or fail cleanly; those that load have
// Assimp's count of polygon faces (one triangle each: the first three
// corners) and the same corner positions.
TEST_F(OBJTEST, AssimpTestModelsMatchAssimpCounts)
{
  const char* models = "/usr/share/assimp/models/OBJ";
  std::vector<std::string> files;
  std::error_code ec;
  for (auto& entry : std::filesystem::directory_iterator(models, ec))
    if (entry.path().extension() == ".obj") files.push_back(entry.path().string());
  if (files.empty()) GTEST_SKIP() << "assimp-testmodels is not installed";
  std::sort(files.begin(), files.end());
  int compared = 0;
  for (const std::string& file : files)
  {
    SCOPED_TRACE(file);
    GRPOBJECT* object = Load(file);
    if (!object) continue;
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(file, 0);
    if (!scene) continue;

    auto key = [](float x, float y, float z) {
      return std::make_tuple(std::lround(x * 1000.0f), std::lround(y * 1000.0f), std::lround(z * 1000.0f));
    };
    std::multiset<std::vector<std::tuple<long, long, long>>> theirs, ours;
    for (unsigned m = 0; m < scene->mNumMeshes; m++)
    {
      const aiMesh* mesh = scene->mMeshes[m];
      for (unsigned f = 0; f < mesh->mNumFaces; f++)
      {
        const aiFace& face = mesh->mFaces[f];
        if (face.mNumIndices < 3) continue;
        std::vector<std::tuple<long, long, long>> corners;
        for (int k = 0; k < 3; k++)
        {
          const aiVector3D& p = mesh->mVertices[face.mIndices[k]];
          corners.push_back(key(p.x, p.y, p.z));
        }
        theirs.insert(corners);
      }
    }
    // A file Assimp reads no polygon from (it does not decode UTF-16) is
    // not compared.
    if (theirs.empty()) continue;
    uint32_t vertices = 0;
    for (uint32_t e = 0; e < object->GetElements()->GetSize(); e++)
    {
      GRPMESH* mesh = object->GetElements()->Get(e)->GetMesh();
      vertices += mesh->GetNVertex();
      for (uint32_t v = 0; v + 2 < mesh->GetNVertex(); v += 3)
      {
        std::vector<std::tuple<long, long, long>> corners;
        for (int k = 0; k < 3; k++)
        {
          const GRPVERTEX& p = mesh->GetVertexData()[v + k];
          corners.push_back(key(p.position[0], p.position[1], p.position[2]));
        }
        ours.insert(corners);
      }
    }
    EXPECT_EQ(ours.size(), theirs.size());
    EXPECT_EQ(vertices, 3 * theirs.size());
    EXPECT_TRUE(ours == theirs);
    compared++;
  }
  EXPECT_GT(compared, 5);
}
#endif
