// Shared pieces of the scene-file tests: a fixture with the platform
// factory, a trace recorder and a fresh folder; loading through the front
// end; releasing a loaded object with its nodes; a small FBX text scene that
// uses every kind of object the reader builds; and the triangulation of FBX
// text that the tests apply to files whose polygons are not triangles.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FBXTriangulate.h"
#include "LoadedObject.h"
#include "Platforms/TempFolder.h"
#include "Platforms/Windows/GRPWindowsFactory.h"
#include "Platforms/Windows/XWindowsFactory.h"
#include "TraceRecorder.h"
#include "base/XPathsManager.h"
#include "base/XString.h"
#include "graphic/files/GRPFile3D.h"
#include "graphic/files/GRPFile3DFBX.h"
#include "graphic/render/GRPSceneServices.h"
#include "graphic/render/GRPShader.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPLight.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"

inline std::u16string U16(const std::string& text)
{
  XSTRING s;
  s.ConvertFromUTF8(reinterpret_cast<const unsigned char*>(text.data()), (int)text.size());
  return std::u16string(s.Get());
}

inline std::string U8(const XSTRING& text)
{
  std::string out;
  for (uint32_t c = 0; c < text.GetSize(); c++)
  {
    const uint32_t ch = text.Get()[c];
    if (ch < 0x80)
      out += (char)ch;
    else if (ch < 0x800)
    {
      out += (char)(0xC0 | (ch >> 6));
      out += (char)(0x80 | (ch & 0x3F));
    }
    else
    {
      out += (char)(0xE0 | (ch >> 12));
      out += (char)(0x80 | ((ch >> 6) & 0x3F));
      out += (char)(0x80 | (ch & 0x3F));
    }
  }
  return out;
}

// Brings every node's local and world matrix up to date.
inline void UpdateMatrices(GRPOBJECT* object)
{
  XVECTOR<GRPNODE*>* nodes = object->GetNodes();
  for (uint32_t c = 0; c < nodes->GetSize(); c++) nodes->Get(c)->UpdateLocalMatrix();
  if (object->GetNode()) object->GetNode()->UpdateLocalMatrix();
  for (uint32_t c = 0; c < nodes->GetSize(); c++) nodes->Get(c)->UpdateWorldMatrix();
}

class FBXTEST : public ::testing::Test
{
 protected:
  void SetUp() override
  {
    saved = xfactory;
    xfactory = new XWINDOWSFACTORY();
    // The graphics factory the program makes at start-up: image files
    // become bitmaps through it, so textures load.
    savedgraphics = grpfactory;
    grpfactory = new GRPWINDOWSFACTORY();
    trace = new TRACERECORDER();
    services.Install();
    // The process-wide libraries exist before any load, as in the program:
    // loader threads only use them.
    GRPMATERIALLIBRARY::GetInstance();
    GRPSHADERLIBRARY::GetInstance();
  }
  void TearDown() override
  {
    for (GRPOBJECT* object : objects) DeleteLoadedObject(object);
    objects.clear();
    // The library gives its textures back through the services.
    GRPMATERIALLIBRARY::DelInstance();
    services.Uninstall();
    GRPSHADERLIBRARY::DelInstance();
    delete trace;
    delete grpfactory;
    grpfactory = savedgraphics;
    delete xfactory;
    xfactory = saved;
  }

  // The folder as the program's resources: its graphics and fonts folders
  // as the path sections, with "arial.ttf", the font the generated scene
  // documents name.
  void UseAsResources()
  {
    XPATHSMANAGER& paths = XPATHSMANAGER::GetInstance();
    paths.AddPathSection(XPATHSMANAGERSECTIONTYPE_ROOT, U16(folder.path).c_str());
    paths.AddPathSection(XPATHSMANAGERSECTIONTYPE_GRAPHICS, u"graphics");
    paths.AddPathSection(XPATHSMANAGERSECTIONTYPE_FONTS, u"fonts");
    std::filesystem::create_directories(folder / "graphics");
    std::filesystem::create_directories(folder / "fonts");
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", folder / "fonts/arial.ttf");
  }

  // Loads a file through a front end; the object (when any) is released by
  // the fixture.
  GRPOBJECT* Load(const std::string& path, int flags = 0x1FD, GRPOBJECT* target = nullptr, int verbose = 1)
  {
    GRPFILE3D front;
    front.SetVerbose(verbose);
    front.SetLoadFlags(flags);
    if (target) front.SetObject(target);
    GRPOBJECT* object = front.Load(U16(path).c_str());
    if (object && object != target) objects.push_back(object);
    return object;
  }

  std::string Write(const std::string& name, const std::string& text)
  {
    const std::string path = folder / name;
    TempFolder::WriteText(path, text);
    return path;
  }

  bool Traced(const std::string& part)
  {
    const std::u16string wanted = U16(part);
    for (auto& line : trace->lines)
      if (line.find(wanted) != std::u16string::npos) return true;
    return false;
  }

  XFACTORY* saved = nullptr;
  GRPFACTORY* savedgraphics = nullptr;
  TRACERECORDER* trace = nullptr;
  GRPSCENESERVICES services;
  TempFolder folder;
  std::vector<GRPOBJECT*> objects;
};

// The start of a scene file as an exporter writes it: the header naming the
// application, then the global settings (axes, unit scale and the extra
// property lines given).
inline std::string ScenePreamble(const std::string& application, const std::string& unitscale = "1",
                                 const std::string& settings = "")
{
  return "; FBX 7.4.0 project file\n"
         "FBXHeaderExtension:  {\n"
         "\tFBXHeaderVersion: 1003\n"
         "\tSceneInfo: \"SceneInfo::GlobalInfo\", \"UserData\" {\n"
         "\t\tProperties70:  {\n"
         "\t\t\tP: \"Original|ApplicationName\", \"KString\", \"\", \"\", \"" +
         application +
         "\"\n"
         "\t\t}\n"
         "\t}\n"
         "}\n"
         "GlobalSettings:  {\n"
         "\tProperties70:  {\n"
         "\t\tP: \"UpAxis\", \"int\", \"Integer\", \"\",1\n"
         "\t\tP: \"UpAxisSign\", \"int\", \"Integer\", \"\",1\n"
         "\t\tP: \"FrontAxis\", \"int\", \"Integer\", \"\",2\n"
         "\t\tP: \"FrontAxisSign\", \"int\", \"Integer\", \"\",1\n"
         "\t\tP: \"CoordAxis\", \"int\", \"Integer\", \"\",0\n"
         "\t\tP: \"CoordAxisSign\", \"int\", \"Integer\", \"\",1\n"
         "\t\tP: \"UnitScaleFactor\", \"double\", \"Number\", \"\"," +
         unitscale + "\n" + settings +
         "\t}\n"
         "}\n";
}

// A small scene as an exporter writes it: a null with a two-triangle mesh
// below it (normals by polygon vertex, texture coordinates by index), a
// material, a camera, a point light, an animation stack with a translation
// curve, a two-bone skin with its bind pose and a blend shape.
inline std::string SmallScene(const std::string& application = "Maya", const std::string& polygons = "0,1,-3,0,2,-4")
{
  std::ostringstream s;
  s << ScenePreamble(application, "1",
                     "\t\tP: \"DefaultCamera\", \"KString\", \"\", \"\", \"Eye\"\n"
                     "\t\tP: \"TimeMode\", \"enum\", \"\", \"\",6\n")
    << "Definitions:  {\n"
       "\tVersion: 100\n"
       "\tObjectType: \"Model\" {\n"
       "\t\tCount: 1\n"
       "\t}\n"
       "}\n"
       "Objects:  {\n"
       "\tGeometry: 100, \"Geometry::Quad\", \"Mesh\" {\n"
       "\t\tVertices: *12 {\n"
       "\t\t\ta: 0,0,0,1,0,0,\n"
       "1,1,0,0,1,0\n"
       "\t\t} \n"
       "\t\tPolygonVertexIndex: *6 {\n"
       "\t\t\ta: "
    << polygons
    << "\n"
       "\t\t} \n"
       "\t\tLayerElementNormal: 0 {\n"
       "\t\t\tMappingInformationType: \"ByPolygonVertex\"\n"
       "\t\t\tReferenceInformationType: \"Direct\"\n"
       "\t\t\tNormals: *18 {\n"
       "\t\t\t\ta: 0,0,1,0,0,1,0,0,1,0,0,1,0,0,1,0,0,1\n"
       "\t\t\t} \n"
       "\t\t}\n"
       "\t\tLayerElementUV: 0 {\n"
       "\t\t\tMappingInformationType: \"ByPolygonVertex\"\n"
       "\t\t\tReferenceInformationType: \"IndexToDirect\"\n"
       "\t\t\tUV: *8 {\n"
       "\t\t\t\ta: 0,0,1,0,1,1,0,1\n"
       "\t\t\t} \n"
       "\t\t\tUVIndex: *6 {\n"
       "\t\t\t\ta: 0,1,2,0,2,3\n"
       "\t\t\t} \n"
       "\t\t}\n"
       "\t\tLayerElementMaterial: 0 {\n"
       "\t\t\tMappingInformationType: \"AllSame\"\n"
       "\t\t}\n"
       "\t}\n"
       "\tGeometry: 101, \"Geometry::Smile\", \"Shape\" {\n"
       "\t\tIndexes: *2 {\n"
       "\t\t\ta: 1,2\n"
       "\t\t} \n"
       "\t\tVertices: *6 {\n"
       "\t\t\ta: 0,0,1,0,0,1\n"
       "\t\t} \n"
       "\t}\n"
       "\tModel: 200, \"Model::Holder\", \"Null\" {\n"
       "\t\tProperties70:  {\n"
       "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",10,0,0\n"
       "\t\t\tP: \"UserValue\", \"KString\", \"\", \"U\", \"Hello\"\n"
       "\t\t}\n"
       "\t}\n"
       "\tModel: 201, \"Model::Quad\", \"Mesh\" {\n"
       "\t\tProperties70:  {\n"
       "\t\t\tP: \"InheritType\", \"enum\", \"\", \"\",1\n"
       "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",0,2,0\n"
       "\t\t\tP: \"Lcl Rotation\", \"Lcl Rotation\", \"\", \"A\",0,0,90\n"
       "\t\t\tP: \"Lcl Scaling\", \"Lcl Scaling\", \"\", \"A\",2,2,2\n"
       "\t\t}\n"
       "\t}\n"
       "\tModel: 202, \"Model::Eye\", \"Camera\" {\n"
       "\t\tProperties70:  {\n"
       "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",0,0,5\n"
       "\t\t}\n"
       "\t}\n"
       "\tNodeAttribute: 302, \"NodeAttribute::Eye\", \"Camera\" {\n"
       "\t\tProperties70:  {\n"
       "\t\t\tP: \"FieldOfView\", \"FieldOfView\", \"\", \"A\",40\n"
       "\t\t\tP: \"FocalLength\", \"Number\", \"\", \"A\",35\n"
       "\t\t}\n"
       "\t\tTypeFlags: \"Camera\"\n"
       "\t}\n"
       "\tModel: 203, \"Model::Lamp\", \"Light\" {\n"
       "\t\tProperties70:  {\n"
       "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",0,4,0\n"
       "\t\t}\n"
       "\t}\n"
       "\tNodeAttribute: 303, \"NodeAttribute::Lamp\", \"Light\" {\n"
       "\t\tProperties70:  {\n"
       "\t\t\tP: \"Color\", \"Color\", \"\", \"A\",1,0.5,0.25\n"
       "\t\t\tP: \"Intensity\", \"Number\", \"\", \"A\",50\n"
       "\t\t\tP: \"LightType\", \"enum\", \"\", \"\",0\n"
       "\t\t}\n"
       "\t\tTypeFlags: \"Light\"\n"
       "\t}\n"
       "\tModel: 204, \"Model::Bone1\", \"LimbNode\" {\n"
       "\t\tProperties70:  {\n"
       "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",0,0,0\n"
       "\t\t}\n"
       "\t}\n"
       "\tModel: 205, \"Model::Bone2\", \"LimbNode\" {\n"
       "\t\tProperties70:  {\n"
       "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",0,1,0\n"
       "\t\t}\n"
       "\t}\n"
       "\tNodeAttribute: 304, \"NodeAttribute::Bone1\", \"LimbNode\" {\n"
       "\t\tProperties70:  {\n"
       "\t\t\tP: \"Size\", \"double\", \"Number\", \"\",3\n"
       "\t\t}\n"
       "\t\tTypeFlags: \"Skeleton\"\n"
       "\t}\n"
       "\tMaterial: 400, \"Material::Red\", \"\" {\n"
       "\t\tShadingModel: \"phong\"\n"
       "\t\tProperties70:  {\n"
       "\t\t\tP: \"DiffuseColor\", \"Color\", \"\", \"A\",0.8,0.1,0.2\n"
       "\t\t\tP: \"Opacity\", \"double\", \"Number\", \"\",0.5\n"
       "\t\t}\n"
       "\t}\n"
       "\tDeformer: 500, \"Deformer::Skin\", \"Skin\" {\n"
       "\t\tVersion: 101\n"
       "\t}\n"
       "\tDeformer: 501, \"SubDeformer::Bone1\", \"Cluster\" {\n"
       "\t\tIndexes: *3 {\n"
       "\t\t\ta: 0,1,2\n"
       "\t\t} \n"
       "\t\tWeights: *3 {\n"
       "\t\t\ta: 1,0,0.1\n"
       "\t\t} \n"
       "\t\tTransform: *16 {\n"
       "\t\t\ta: 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1\n"
       "\t\t} \n"
       "\t\tTransformLink: *16 {\n"
       "\t\t\ta: 1,0,0,0,0,1,0,0,0,0,1,0,0,2,0,1\n"
       "\t\t} \n"
       "\t}\n"
       "\tDeformer: 502, \"SubDeformer::Bone2\", \"Cluster\" {\n"
       "\t\tIndexes: *1 {\n"
       "\t\t\ta: 3\n"
       "\t\t} \n"
       "\t\tWeights: *1 {\n"
       "\t\t\ta: 1\n"
       "\t\t} \n"
       "\t\tTransform: *16 {\n"
       "\t\t\ta: 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1\n"
       "\t\t} \n"
       "\t\tTransformLink: *16 {\n"
       "\t\t\ta: 1,0,0,0,0,1,0,0,0,0,1,0,0,3,0,1\n"
       "\t\t} \n"
       "\t}\n"
       "\tDeformer: 510, \"Deformer::Morph\", \"BlendShape\" {\n"
       "\t}\n"
       "\tDeformer: 511, \"SubDeformer::Smile\", \"BlendShapeChannel\" {\n"
       "\t\tDeformPercent: 0\n"
       "\t}\n"
       "\tPose: 600, \"Pose::BIND_POSES\", \"BindPose\" {\n"
       "\t\tType: \"BindPose\"\n"
       "\t\tNbPoseNodes: 2\n"
       "\t\tPoseNode:  {\n"
       "\t\t\tNode: 204\n"
       "\t\t\tMatrix: *16 {\n"
       "\t\t\t\ta: 1,0,0,0,0,1,0,0,0,0,1,0,0,2,0,1\n"
       "\t\t\t} \n"
       "\t\t}\n"
       "\t\tPoseNode:  {\n"
       "\t\t\tNode: 205\n"
       "\t\t\tMatrix: *16 {\n"
       "\t\t\t\ta: 1,0,0,0,0,1,0,0,0,0,1,0,0,3,0,1\n"
       "\t\t\t} \n"
       "\t\t}\n"
       "\t}\n"
       "\tAnimationStack: 700, \"AnimStack::Take\", \"\" {\n"
       "\t\tProperties70:  {\n"
       "\t\t\tP: \"LocalStart\", \"KTime\", \"Time\", \"\",0\n"
       "\t\t\tP: \"LocalStop\", \"KTime\", \"Time\", \"\",46186158000\n"
       "\t\t}\n"
       "\t}\n"
       "\tAnimationLayer: 701, \"AnimLayer::Base\", \"\" {\n"
       "\t}\n"
       "\tAnimationCurveNode: 702, \"AnimCurveNode::T\", \"\" {\n"
       "\t\tProperties70:  {\n"
       "\t\t\tP: \"d|X\", \"Number\", \"\", \"A\",10\n"
       "\t\t}\n"
       "\t}\n"
       "\tAnimationCurve: 703, \"AnimCurve::\", \"\" {\n"
       "\t\tDefault: 0\n"
       "\t\tKeyVer: 4009\n"
       "\t\tKeyTime: *2 {\n"
       "\t\t\ta: 0,46186158000\n"
       "\t\t} \n"
       "\t\tKeyValueFloat: *2 {\n"
       "\t\t\ta: 10,20\n"
       "\t\t} \n"
       "\t\tKeyAttrFlags: *1 {\n"
       "\t\t\ta: 24836\n"
       "\t\t} \n"
       "\t\tKeyAttrDataFloat: *4 {\n"
       "\t\t\ta: 0,0,255790911,0\n"
       "\t\t} \n"
       "\t\tKeyAttrRefCount: *1 {\n"
       "\t\t\ta: 2\n"
       "\t\t} \n"
       "\t}\n"
       "}\n"
       "Connections:  {\n"
       "\t;Model::Holder, Model::RootNode\n"
       "\tC: \"OO\",200,0\n"
       "\tC: \"OO\",201,200\n"
       "\tC: \"OO\",100,201\n"
       "\tC: \"OO\",400,201\n"
       "\tC: \"OO\",202,0\n"
       "\tC: \"OO\",302,202\n"
       "\tC: \"OO\",203,0\n"
       "\tC: \"OO\",303,203\n"
       "\tC: \"OO\",204,0\n"
       "\tC: \"OO\",205,204\n"
       "\tC: \"OO\",304,204\n"
       "\tC: \"OO\",500,100\n"
       "\tC: \"OO\",501,500\n"
       "\tC: \"OO\",502,500\n"
       "\tC: \"OO\",204,501\n"
       "\tC: \"OO\",205,502\n"
       "\tC: \"OO\",510,100\n"
       "\tC: \"OO\",511,510\n"
       "\tC: \"OO\",101,511\n"
       "\tC: \"OO\",701,700\n"
       "\tC: \"OO\",702,701\n"
       "\tC: \"OP\",702,200, \"Lcl Translation\"\n"
       "\tC: \"OP\",703,702, \"d|X\"\n"
       "}\n";
  return s.str();
}

