/*
 * Turns a SCENE into the text of an ASCII scene file, and WriteTexture renders one TEXTURE as an
 * uncompressed checker image. Write first hands out every object id from one counter, so the
 * Connections section can refer to any object wherever it was written. It then counts objects per
 * type for Definitions, writes the objects section by section, links them by id, and ends with one
 * Take per animation stack. The file-local OUT gathers the text with tab indentation, and Number
 * spells floats and doubles the same way in single properties and in arrays. Ids live in vectors
 * parallel to the scene's own, so a scene index is also the lookup for its id.
 */
#include "FBXGenWriter.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <algorithm>
#include <map>

namespace fbxgen
{

namespace
{

// Values per array line before the text goes on in a continuation line.
constexpr size_t ARRAYLINEVALUES = 60;

// Object ids: fixed, increasing in the order objects are made, below 2^31
// so that every reader can hold them in 32 bits.
constexpr int64_t FIRSTID = 1000001;

// Appends to one growing string, writing whole lines at a given tab depth; the caller must pair
// Open and Close at matching depths, since nothing checks the nesting.
class OUT
{
 public:
  std::string text;

  // The text is taken as it is, with no quoting or escaping.
  void Line(int depth, const std::string& line)
  {
    text.append(depth, '\t');
    text += line;
    text += '\n';
  }
  // An Open at depth d is ended by Close(d), which puts the closing brace back at the same
  // indentation.
  void Open(int depth, const std::string& line) { Line(depth, line + " {"); }
  void Close(int depth) { Line(depth, "}"); }

  // Writes "name: *count {", then the values after "a: " separated by commas; after every
  // ARRAYLINEVALUES-th value the comma is followed by a line break, so 130 values come out as
  // lines of 60, 60 and 10. An empty vector gives "*0" and a bare "a: " line.
  template <typename T>
  void Array(int depth, const std::string& name, const std::vector<T>& values)
  {
    Line(depth, name + ": *" + std::to_string(values.size()) + " {");
    text.append(depth + 1, '\t');
    text += "a: ";
    for (size_t i = 0; i < values.size(); i++)
    {
      if (i)
      {
        text += ',';
        // The break comes after the comma, so each continuation line starts with a value and the
        // list stays one comma-separated run.
        if (i % ARRAYLINEVALUES == 0) text += '\n';
      }
      text += Value(values[i]);
    }
    text += '\n';
    Line(depth, "} ");
  }

  // Floating values go through Number so arrays and single properties spell a value identically;
  // integers are printed exactly.
  static std::string Value(double v) { return FBXGENWRITER::Number(v); }
  static std::string Value(float v) { return FBXGENWRITER::Number(v); }
  static std::string Value(int64_t v) { return std::to_string(v); }
  static std::string Value(int v) { return std::to_string(v); }
};

// Wraps the text in double quotes as it is, without escaping.
std::string Quote(const std::string& text) { return "\"" + text + "\""; }

// The three components comma-separated with no spaces, as property values take them, e.g. {1, 0.5,
// 0} gives "1,0.5,0".
std::string Triple(const VEC3& v)
{
  return FBXGENWRITER::Number(v.x) + "," + FBXGENWRITER::Number(v.y) + "," + FBXGENWRITER::Number(v.z);
}

// P: "name", "type", "subtype", "flags",values
std::string P(const std::string& name, const std::string& type, const std::string& subtype,
              const std::string& flags, const std::string& values)
{
  // Name, type, subtype and flags are always quoted; values follow a bare comma and are left off
  // entirely when empty, which is how Compound properties such as "Original" are written.
  std::string line = "P: " + Quote(name) + ", " + Quote(type) + ", " + Quote(subtype) + ", " + Quote(flags);
  if (!values.empty()) line += "," + values;
  return line;
}

// A string property: the flags slot is always empty and the single value is quoted, e.g.
// PText("UVSet", "KString", "", "UVChannel_1").
std::string PText(const std::string& name, const std::string& type, const std::string& subtype, const std::string& text)
{
  return "P: " + Quote(name) + ", " + Quote(type) + ", " + Quote(subtype) + ", \"\", " + Quote(text);
}

// Copies the elements in storage order; the camera code reads translation from elements 12 to 14,
// so that order keeps the translation in the last group of four.
std::vector<double> Flatten(const MATRIX& m) { return std::vector<double>(m.begin(), m.end()); }

// Hands out consecutive ids from FIRSTID, one per call, so ids are unique within a file and a
// taken id is never 0, which lets 0 stand for "no pose" and for the root node.
struct IDS
{
  int64_t next = FIRSTID;
  int64_t Take() { return next++; }
};

// The class word of a Model object; any kind other than mesh, camera, light or limb is written as
// Null, matching the default node attribute below.
const char* ModelClass(int kind)
{
  switch (kind)
  {
    case MODELKIND_MESH: return "Mesh";
    case MODELKIND_CAMERA: return "Camera";
    case MODELKIND_LIGHT: return "Light";
    case MODELKIND_LIMB: return "LimbNode";
    default: return "Null";
  }
}

}  // namespace

std::string FBXGENWRITER::Number(double value)
{
  // Twelve significant digits, as exporters write them; the shortest text
  // that reads back as that value.
  char buffer[64];
  // E.g. 0.1 + 0.2 is stored as 0.30000000000000004; "%.12g" gives "0.3", which reads back as
  // exactly 0.3.
  snprintf(buffer, sizeof(buffer), "%.12g", value);
  value = strtod(buffer, nullptr);
  // Magnitudes below 1e-12, negative zero included, are written as "0"; 1e-12 itself is kept and
  // comes out as "1e-12".
  if (std::fabs(value) < 1e-12) return "0";
  // to_chars with no format gives the shortest text that round-trips the rounded value, so 0.3
  // stays "0.3" rather than seventeen digits.
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

std::string FBXGENWRITER::Number(float value)
{
  // Negative zero compares equal to zero, so both spell "0"; other floats get their shortest
  // round-trip text without the twelve-digit rounding of the double version.
  if (value == 0.0f) return "0";
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

std::string FBXGENWRITER::WriteTexture(const TEXTURE& texture)
{
  // An 18-byte header, zero except where set below; the pixel bytes are appended after it.
  std::string data(18, '\0');
  data[2] = 2;  // uncompressed true colour
  // Width and height are stored little-endian in 16 bits, low byte first, so only their low 16
  // bits are kept.
  data[12] = (char)(texture.width & 0xFF);
  data[13] = (char)((texture.width >> 8) & 0xFF);
  data[14] = (char)(texture.height & 0xFF);
  data[15] = (char)((texture.height >> 8) & 0xFF);
  // 24 bits per pixel, matching the three bytes and no alpha appended for each pixel below.
  data[16] = 24;
  data[17] = 0x20;  // first row at the top
  // Clamps a channel to [0, 1], scales to 255 and rounds, e.g. 0.5 gives 127.5 and then 128, while
  // -0.2 gives 0.
  auto byte = [](double v) { return (char)(unsigned char)std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * 255.0); };
  for (int y = 0; y < texture.height; y++)
    for (int x = 0; x < texture.width; x++)
    {
      // A checker of 2 by 2 pixel cells: at x = 2, y = 0 the sum 1 + 0 is odd and picks colour2,
      // while every pixel with x and y in 0..1 gives colour1.
      const VEC3& c = ((x / 2 + y / 2) % 2) ? texture.colour2 : texture.colour1;
      // Bytes go blue, green, red, so z is written first and x last.
      data += byte(c.z);
      data += byte(c.y);
      data += byte(c.x);
    }
  return data;
}

std::string FBXGENWRITER::Write(const SCENE& scene, const std::string& filename)
{
  // Every id is made before any text, in the fixed order below, so an object's id depends only on
  // the scene's contents and the connections at the end can name objects written earlier or later.
  IDS ids;
  // Ids of every object, made in the order they are written.
  std::vector<int64_t> geometryid(scene.meshes.size()), modelid(scene.models.size()),
      attributeid(scene.models.size(), 0), materialid(scene.materials.size()), textureid(scene.textures.size()),
      videoid(scene.textures.size());
  // Only non-mesh models get a node attribute; mesh models keep 0 here and are linked to their
  // geometry instead.
  for (size_t i = 0; i < scene.models.size(); i++)
    if (scene.models[i].kind != MODELKIND_MESH) attributeid[i] = ids.Take();
  for (size_t i = 0; i < scene.meshes.size(); i++) geometryid[i] = ids.Take();
  std::vector<int64_t> shapeid(scene.blendshapes.size());
  // Blend shape targets take ids right after the meshes because they are written as Geometry
  // objects as well.
  for (size_t i = 0; i < scene.blendshapes.size(); i++) shapeid[i] = ids.Take();
  for (size_t i = 0; i < scene.models.size(); i++) modelid[i] = ids.Take();
  // One bind pose covers every skin, and exists only when there is at least one skin; 0 means
  // none, and the Definitions and Pose sections test it.
  int64_t poseid = scene.skins.empty() ? 0 : ids.Take();
  for (size_t i = 0; i < scene.materials.size(); i++) materialid[i] = ids.Take();
  std::vector<int64_t> skinid(scene.skins.size());
  std::vector<std::vector<int64_t>> clusterid(scene.skins.size());
  // Each skin's id is followed by its clusters' ids, so clusterid[i] runs parallel to
  // scene.skins[i].clusters.
  for (size_t i = 0; i < scene.skins.size(); i++)
  {
    skinid[i] = ids.Take();
    for (size_t c = 0; c < scene.skins[i].clusters.size(); c++) clusterid[i].push_back(ids.Take());
  }
  std::vector<int64_t> blendid(scene.blendshapes.size()), channelid(scene.blendshapes.size());
  // Each blend shape becomes two deformers, the BlendShape and its single channel, with
  // consecutive ids.
  for (size_t i = 0; i < scene.blendshapes.size(); i++)
  {
    blendid[i] = ids.Take();
    channelid[i] = ids.Take();
  }
  // Each texture gets a Video clip id and then a Texture id.
  for (size_t i = 0; i < scene.textures.size(); i++)
  {
    videoid[i] = ids.Take();
    textureid[i] = ids.Take();
  }
  std::vector<int64_t> stackid, layerid;
  std::vector<std::vector<int64_t>> nodeid;                             // [layer][node]
  std::vector<std::vector<std::vector<int64_t>>> curveid;               // [layer][node][curve]
  // Layers are numbered across all stacks, not per stack, so the writing loops later keep a
  // running layerindex to find these ids again.
  for (const STACK& stack : scene.stacks)
  {
    stackid.push_back(ids.Take());
    for (const LAYER& layer : stack.layers)
    {
      layerid.push_back(ids.Take());
      nodeid.emplace_back();
      curveid.emplace_back();
      for (const CURVENODE& node : layer.nodes)
      {
        nodeid.back().push_back(ids.Take());
        curveid.back().emplace_back();
        for (size_t c = 0; c < node.curves.size(); c++) curveid.back().back().push_back(ids.Take());
      }
    }
  }

  // Totals for the Definitions counts; layers, too, is summed over every stack.
  size_t animationnodes = 0, animationcurves = 0, layers = 0;
  for (const STACK& stack : scene.stacks)
    for (const LAYER& layer : stack.layers)
    {
      layers++;
      animationnodes += layer.nodes.size();
      for (const CURVENODE& node : layer.nodes) animationcurves += node.curves.size();
    }

  OUT out;
  // Semicolon lines are comments in this format and carry no data; these open the file with its
  // banner.
  out.Line(0, "; FBX 7.4.0 project file");
  out.Line(0, "; Copyright (C) 1997-2015 Autodesk Inc. and/or its licensors.");
  out.Line(0, "; All rights reserved.");
  out.Line(0, "; ----------------------------------------------------");
  out.text += '\n';

  // Header.
  out.Open(0, "FBXHeaderExtension: ");
  out.Line(1, "FBXHeaderVersion: 1003");
  out.Line(1, "FBXVersion: 7400");
  // The time stamp is fixed rather than read from the clock, so writing the same scene twice gives
  // identical text.
  out.Open(1, "CreationTimeStamp: ");
  out.Line(2, "Version: 1000");
  out.Line(2, "Year: 2026");
  out.Line(2, "Month: 1");
  out.Line(2, "Day: 1");
  out.Line(2, "Hour: 12");
  out.Line(2, "Minute: 0");
  out.Line(2, "Second: 0");
  out.Line(2, "Millisecond: 0");
  out.Close(1);
  out.Line(1, "Creator: \"FBX SDK/FBX Plugins version 2019.0\"");
  out.Open(1, "SceneInfo: \"SceneInfo::GlobalInfo\", \"UserData\"");
  out.Line(2, "Type: \"UserData\"");
  out.Line(2, "Version: 100");
  out.Open(2, "MetaData: ");
  out.Line(3, "Version: 100");
  out.Line(3, "Title: \"\"");
  out.Line(3, "Subject: \"\"");
  out.Line(3, "Author: \"\"");
  out.Line(3, "Keywords: \"\"");
  out.Line(3, "Revision: \"\"");
  out.Line(3, "Comment: \"\"");
  out.Close(2);
  out.Open(2, "Properties70: ");
  // The file name passed to Write is only recorded as text, as the document's URL and original
  // file name; Write does not open it.
  out.Line(3, PText("DocumentUrl", "KString", "Url", filename));
  out.Line(3, PText("SrcDocumentUrl", "KString", "Url", filename));
  out.Line(3, P("Original", "Compound", "", "", ""));
  // Vendor, application and version come from the scene and are written twice, for the original
  // and the last-saved application.
  out.Line(3, PText("Original|ApplicationVendor", "KString", "", scene.vendor));
  out.Line(3, PText("Original|ApplicationName", "KString", "", scene.application));
  out.Line(3, PText("Original|ApplicationVersion", "KString", "", scene.version));
  out.Line(3, PText("Original|DateTime_GMT", "DateTime", "", "01/01/2026 12:00:00.000"));
  out.Line(3, PText("Original|FileName", "KString", "", filename));
  out.Line(3, P("LastSaved", "Compound", "", "", ""));
  out.Line(3, PText("LastSaved|ApplicationVendor", "KString", "", scene.vendor));
  out.Line(3, PText("LastSaved|ApplicationName", "KString", "", scene.application));
  out.Line(3, PText("LastSaved|ApplicationVersion", "KString", "", scene.version));
  out.Line(3, PText("LastSaved|DateTime_GMT", "DateTime", "", "01/01/2026 12:00:00.000"));
  out.Close(2);
  out.Close(1);
  out.Close(0);
  out.Line(0, "FileId: \"vantrel-scene\"");
  out.Line(0, "CreationTime: \"2026-01-01 12:00:00:000\"");
  out.Line(0, "Creator: \"FBX SDK/FBX Plugins version 2019.0\"");

  // Global settings.
  double stop = 0.0;
  // stop is the latest stop of any stack, or 0 when there are none, since fmax starts from 0; it
  // becomes TimeSpanStop.
  for (const STACK& stack : scene.stacks) stop = std::fmax(stop, stack.stop);
  out.Open(0, "GlobalSettings: ");
  out.Line(1, "Version: 1000");
  out.Open(1, "Properties70: ");
  out.Line(2, P("UpAxis", "int", "Integer", "", "1"));
  out.Line(2, P("UpAxisSign", "int", "Integer", "", "1"));
  out.Line(2, P("FrontAxis", "int", "Integer", "", "2"));
  out.Line(2, P("FrontAxisSign", "int", "Integer", "", "1"));
  out.Line(2, P("CoordAxis", "int", "Integer", "", "0"));
  out.Line(2, P("CoordAxisSign", "int", "Integer", "", "1"));
  out.Line(2, P("OriginalUpAxis", "int", "Integer", "", "1"));
  out.Line(2, P("OriginalUpAxisSign", "int", "Integer", "", "1"));
  // Current and original unit scale are both the scene's unitscale, so no unit change is recorded
  // between them.
  out.Line(2, P("UnitScaleFactor", "double", "Number", "", Number(scene.unitscale)));
  out.Line(2, P("OriginalUnitScaleFactor", "double", "Number", "", Number(scene.unitscale)));
  out.Line(2, P("AmbientColor", "ColorRGB", "Color", "", "0,0,0"));
  out.Line(2, PText("DefaultCamera", "KString", "", scene.defaultcamera));
  // The scene's timemode is written as the number it holds.
  out.Line(2, P("TimeMode", "enum", "", "", std::to_string(scene.timemode)));
  out.Line(2, P("TimeProtocol", "enum", "", "", "2"));
  out.Line(2, P("SnapOnFrameMode", "enum", "", "", "0"));
  out.Line(2, P("TimeSpanStart", "KTime", "Time", "", "0"));
  // Ticks turns seconds into the integer KTime used for every time here, key times and take ranges
  // included.
  out.Line(2, P("TimeSpanStop", "KTime", "Time", "", std::to_string(Ticks(stop))));
  out.Line(2, P("CustomFrameRate", "double", "Number", "", "-1"));
  out.Line(2, P("TimeMarker", "Compound", "", "", ""));
  out.Line(2, P("CurrentTimeMarker", "int", "Integer", "", "-1"));
  out.Close(1);
  out.Close(0);
  out.text += '\n';

  // Documents and references.
  out.Line(0, "; Documents Description");
  out.Line(0, ";------------------------------------------------------------------");
  out.text += '\n';
  out.Open(0, "Documents: ");
  out.Line(1, "Count: 1");
  // The document has the fixed id 1000000, just below FIRSTID, so no object id can equal it;
  // RootNode 0 is the id that parentless models are connected to.
  out.Open(1, "Document: 1000000, \"\", \"Scene\"");
  out.Open(2, "Properties70: ");
  out.Line(3, P("SourceObject", "object", "", "", ""));
  // The first stack is the active one; the name is empty when there are no stacks.
  out.Line(3, PText("ActiveAnimStackName", "KString", "", scene.stacks.empty() ? "" : scene.stacks[0].name));
  out.Close(2);
  out.Line(2, "RootNode: 0");
  out.Close(1);
  out.Close(0);
  out.text += '\n';
  out.Line(0, "; Document References");
  out.Line(0, ";------------------------------------------------------------------");
  out.text += '\n';
  // An empty References block: the file points at no other documents.
  out.Open(0, "References: ");
  out.Close(0);
  out.text += '\n';

  // Definitions: how many objects of each type follow.
  std::vector<std::pair<std::string, size_t>> definitions;
  // Geometry counts both meshes and blend shape targets, since targets are written as Shape
  // geometries.
  size_t attributes = 0, deformers = 0, geometries = scene.meshes.size() + scene.blendshapes.size();
  for (const MODEL& model : scene.models)
    if (model.kind != MODELKIND_MESH) attributes++;
  for (const SKIN& skin : scene.skins) deformers += 1 + skin.clusters.size();
  // Each skin counts one deformer plus one per cluster, each blend shape two; one skin with 3
  // clusters and 2 blend shapes give 4 + 4 = 8 deformers.
  deformers += 2 * scene.blendshapes.size();
  // Types with no objects are left out, except GlobalSettings, always one; AnimationLayer is
  // listed whenever there is a stack, even with zero layers.
  definitions.push_back({"GlobalSettings", 1});
  if (attributes) definitions.push_back({"NodeAttribute", attributes});
  if (geometries) definitions.push_back({"Geometry", geometries});
  if (!scene.models.empty()) definitions.push_back({"Model", scene.models.size()});
  if (poseid) definitions.push_back({"Pose", 1});
  if (!scene.materials.empty()) definitions.push_back({"Material", scene.materials.size()});
  if (deformers) definitions.push_back({"Deformer", deformers});
  if (!scene.textures.empty())
  {
    definitions.push_back({"Video", scene.textures.size()});
    definitions.push_back({"Texture", scene.textures.size()});
  }
  if (!scene.stacks.empty())
  {
    definitions.push_back({"AnimationStack", scene.stacks.size()});
    definitions.push_back({"AnimationLayer", layers});
    if (animationnodes) definitions.push_back({"AnimationCurveNode", animationnodes});
    if (animationcurves) definitions.push_back({"AnimationCurve", animationcurves});
  }
  size_t total = 0;
  // The top-level Count is the sum of the per-type counts, GlobalSettings included.
  for (auto& d : definitions) total += d.second;
  out.Line(0, "; Object definitions");
  out.Line(0, ";------------------------------------------------------------------");
  out.text += '\n';
  out.Open(0, "Definitions: ");
  out.Line(1, "Version: 100");
  out.Line(1, "Count: " + std::to_string(total));
  for (auto& d : definitions)
  {
    out.Open(1, "ObjectType: " + Quote(d.first));
    out.Line(2, "Count: " + std::to_string(d.second));
    out.Close(1);
  }
  out.Close(0);
  out.text += '\n';

  out.Line(0, "; Object properties");
  out.Line(0, ";------------------------------------------------------------------");
  out.text += '\n';
  out.Open(0, "Objects: ");

  // Node attributes of cameras, lights, limbs and nulls.
  for (size_t i = 0; i < scene.models.size(); i++)
  {
    const MODEL& model = scene.models[i];
    // Mesh models have no attribute; their Geometry takes that place.
    if (model.kind == MODELKIND_MESH) continue;
    std::string id = std::to_string(attributeid[i]);
    switch (model.kind)
    {
      case MODELKIND_CAMERA:
      {
        const CAMERA& c = model.camera;
        // The position is the world translation from elements 12 to 14 of the world matrix, so a
        // camera under a moved parent reports where it ends up, not its local translation.
        MATRIX world = scene.World((int)i);
        VEC3 position{world[12], world[13], world[14]};
        out.Open(1, "NodeAttribute: " + id + ", \"NodeAttribute::" + model.name + "\", \"Camera\"");
        out.Open(2, "Properties70: ");
        // Position, up and interest appear both as properties and as the plain fields below, with
        // the same values.
        out.Line(3, P("Position", "Vector", "", "A", Triple(position)));
        out.Line(3, P("UpVector", "Vector", "", "A", Triple(c.up)));
        out.Line(3, P("InterestPosition", "Vector", "", "A", Triple(c.interest)));
        out.Line(3, P("AspectWidth", "double", "Number", "", Number(c.aspectwidth)));
        out.Line(3, P("AspectHeight", "double", "Number", "", Number(c.aspectheight)));
        out.Line(3, P("FieldOfView", "FieldOfView", "", "A", Number(c.fieldofview)));
        out.Line(3, P("NearPlane", "double", "Number", "", Number(c.nearplane)));
        out.Line(3, P("FarPlane", "double", "Number", "", Number(c.farplane)));
        out.Line(3, P("ApertureMode", "enum", "", "", "0"));
        out.Close(2);
        out.Line(2, "TypeFlags: \"Camera\"");
        out.Line(2, "GeometryVersion: 124");
        out.Line(2, "Position: " + Triple(position));
        out.Line(2, "Up: " + Triple(c.up));
        out.Line(2, "LookAt: " + Triple(c.interest));
        out.Line(2, "ShowInfoOnMoving: 1");
        out.Line(2, "ShowAudio: 0");
        out.Line(2, "AudioColor: 0,1,0");
        out.Line(2, "CameraOrthoZoom: 1");
        out.Close(1);
        break;
      }
      case MODELKIND_LIGHT:
      {
        const LIGHT& l = model.light;
        // Type, decay and intensity are written as the numbers the LIGHT holds; casting light and
        // shadows is always switched on.
        out.Open(1, "NodeAttribute: " + id + ", \"NodeAttribute::" + model.name + "\", \"Light\"");
        out.Open(2, "Properties70: ");
        out.Line(3, P("Color", "Color", "", "A", Triple(l.colour)));
        out.Line(3, P("LightType", "enum", "", "", std::to_string(l.type)));
        out.Line(3, P("CastLightOnObject", "bool", "", "", "1"));
        out.Line(3, P("Intensity", "Number", "", "A", Number(l.intensity)));
        out.Line(3, P("DecayType", "enum", "", "", std::to_string(l.decay)));
        out.Line(3, P("CastShadows", "bool", "", "", "1"));
        out.Close(2);
        out.Line(2, "TypeFlags: \"Light\"");
        out.Line(2, "GeometryVersion: 124");
        out.Close(1);
        break;
      }
      case MODELKIND_LIMB:
        out.Open(1, "NodeAttribute: " + id + ", \"NodeAttribute::" + model.name + "\", \"LimbNode\"");
        out.Open(2, "Properties70: ");
        // A bone attribute carries only its display size.
        out.Line(3, P("Size", "double", "Number", "", Number(model.limbsize)));
        out.Close(2);
        out.Line(2, "TypeFlags: \"Skeleton\"");
        out.Close(1);
        break;
      default:
        // Null attributes get an empty name, unlike the other kinds.
        out.Open(1, "NodeAttribute: " + id + ", \"NodeAttribute::\", \"Null\"");
        out.Open(2, "Properties70: ");
        out.Line(3, P("Look", "enum", "", "", "0"));
        out.Close(2);
        out.Line(2, "TypeFlags: \"Null\"");
        out.Close(1);
        break;
    }
  }

  // Geometries: control points, triangles, normals, uvs, one material.
  for (size_t g = 0; g < scene.meshes.size(); g++)
  {
    const MESH& mesh = scene.meshes[g];
    out.Open(1, "Geometry: " + std::to_string(geometryid[g]) + ", \"Geometry::" + mesh.name + "\", \"Mesh\"");
    std::vector<double> vertices;
    // Control points flattened to x,y,z triples in point order.
    for (const VEC3& p : mesh.points) vertices.insert(vertices.end(), {p.x, p.y, p.z});
    out.Array(2, "Vertices", vertices);
    // Polygons end with the complement of their last index; every edge is
    // listed once, by the polygon vertex it starts at.
    std::vector<int> polygons;
    std::vector<int> edges;
    std::map<std::pair<int, int>, int> seen;
    for (const auto& t : mesh.triangles)
    {
      for (int k = 0; k < 3; k++)
      {
        int a = t[k], b = t[(k + 1) % 3];
        // The pair is ordered low-high so a shared edge matches from either triangle, and only the
        // first polygon vertex to reach it is recorded: for (0,1,2) then (2,1,3), the first gives
        // edges 0, 1, 2; in the second 2-1 is already seen, 1-3 starts at vertex 4 and 3-2 at
        // vertex 5.
        if (seen.emplace(std::make_pair(std::min(a, b), std::max(a, b)), 0).second)
          edges.push_back((int)polygons.size() + k);
      }
      // The last index goes in as ~t[2], that is -t[2] - 1, so (0, 1, 2) becomes 0, 1, -3, and a
      // closing index 0 becomes -1 rather than a plain 0.
      polygons.insert(polygons.end(), {t[0], t[1], ~t[2]});
    }
    out.Array(2, "PolygonVertexIndex", polygons);
    out.Array(2, "Edges", edges);
    out.Line(2, "GeometryVersion: 124");
    out.Open(2, "LayerElementNormal: 0");
    out.Line(3, "Version: 101");
    out.Line(3, "Name: \"\"");
    out.Line(3, "MappingInformationType: \"ByPolygonVertex\"");
    out.Line(3, "ReferenceInformationType: \"Direct\"");
    std::vector<double> normals;
    // Normals are written as given with Direct reference, so mesh.normals has to hold one normal
    // per polygon vertex, three per triangle, in triangle order.
    for (const VEC3& n : mesh.normals) normals.insert(normals.end(), {n.x, n.y, n.z});
    out.Array(3, "Normals", normals);
    out.Close(2);
    // Texture coordinates: each distinct pair once, indexed per polygon vertex.
    std::map<std::array<double, 2>, int> uvindex;
    std::vector<double> uvs;
    std::vector<int> indices;
    for (const auto& uv : mesh.uvs)
    {
      // Pairs match only when exactly equal as doubles, and the UV array keeps first-seen order:
      // (0,0), (1,0), (0,0) give UV 0,0,1,0 and UVIndex 0,1,0.
      auto found = uvindex.find(uv);
      if (found == uvindex.end())
      {
        // The size is read before the new entry goes in, so the first new pair gets 0, the next 1,
        // matching its place in uvs.
        found = uvindex.emplace(uv, (int)uvindex.size()).first;
        uvs.insert(uvs.end(), {uv[0], uv[1]});
      }
      indices.push_back(found->second);
    }
    out.Open(2, "LayerElementUV: 0");
    out.Line(3, "Version: 101");
    out.Line(3, "Name: \"UVChannel_1\"");
    out.Line(3, "MappingInformationType: \"ByPolygonVertex\"");
    out.Line(3, "ReferenceInformationType: \"IndexToDirect\"");
    out.Array(3, "UV", uvs);
    out.Array(3, "UVIndex", indices);
    out.Close(2);
    out.Open(2, "LayerElementMaterial: 0");
    out.Line(3, "Version: 101");
    out.Line(3, "Name: \"\"");
    // One material, index 0, for the whole mesh: the model's single material connection is the one
    // it stands for.
    out.Line(3, "MappingInformationType: \"AllSame\"");
    out.Line(3, "ReferenceInformationType: \"IndexToDirect\"");
    out.Array(3, "Materials", std::vector<int>{0});
    out.Close(2);
    out.Open(2, "Layer: 0");
    out.Line(3, "Version: 100");
    // The layer lists the three elements written above, each at index 0.
    for (const char* type : {"LayerElementNormal", "LayerElementMaterial", "LayerElementUV"})
    {
      out.Open(3, "LayerElement: ");
      out.Line(4, std::string("Type: \"") + type + "\"");
      out.Line(4, "TypedIndex: 0");
      out.Close(3);
    }
    out.Close(2);
    out.Close(1);
  }

  // Morph targets: offsets of the control points they move.
  for (size_t b = 0; b < scene.blendshapes.size(); b++)
  {
    const BLENDSHAPE& shape = scene.blendshapes[b];
    // A target is named after its channel, and the connections below tie the Shape, SubDeformer
    // and channel together by that name.
    out.Open(1, "Geometry: " + std::to_string(shapeid[b]) + ", \"Geometry::" + shape.channel + "\", \"Shape\"");
    out.Line(2, "Version: 100");
    // Indexes name the control points moved and Vertices hold one offset per index; the normals
    // are zero offsets of the same count.
    out.Array(2, "Indexes", shape.indices);
    std::vector<double> offsets, normals;
    for (const VEC3& o : shape.offsets)
    {
      offsets.insert(offsets.end(), {o.x, o.y, o.z});
      normals.insert(normals.end(), {0.0, 0.0, 0.0});
    }
    out.Array(2, "Vertices", offsets);
    out.Array(2, "Normals", normals);
    out.Close(1);
  }

  // Models.
  for (size_t i = 0; i < scene.models.size(); i++)
  {
    const MODEL& model = scene.models[i];
    // The class word comes from ModelClass, so an unrecognised kind is written as Null.
    out.Open(1, "Model: " + std::to_string(modelid[i]) + ", \"Model::" + model.name + "\", \"" + ModelClass(model.kind) + "\"");
    out.Line(2, "Version: 232");
    out.Open(2, "Properties70: ");
    out.Line(3, P("RotationActive", "bool", "", "", "1"));
    out.Line(3, P("InheritType", "enum", "", "", "1"));
    out.Line(3, P("ScalingMax", "Vector3D", "Vector", "", "0,0,0"));
    out.Line(3, P("DefaultAttributeIndex", "int", "Integer", "", "0"));
    // Local translation, rotation and scaling as the scene holds them; world placement comes from
    // the parent connections.
    out.Line(3, P("Lcl Translation", "Lcl Translation", "", "A", Triple(model.translation)));
    out.Line(3, P("Lcl Rotation", "Lcl Rotation", "", "A", Triple(model.rotation)));
    out.Line(3, P("Lcl Scaling", "Lcl Scaling", "", "A", Triple(model.scaling)));
    // A 1-based handle from the model's index.
    out.Line(3, P("MaxHandle", "int", "Integer", "UH", std::to_string(i + 1)));
    out.Close(2);
    out.Line(2, "Shading: T");
    out.Line(2, "Culling: \"CullingOff\"");
    out.Close(1);
  }

  // The bind pose: the rest-pose world matrix of every skinned mesh and bone.
  if (poseid)
  {
    // Each skin contributes its mesh model and then every cluster's bone, in order; NbPoseNodes
    // counts the entries as listed.
    std::vector<int> posed;
    for (const SKIN& skin : scene.skins)
    {
      posed.push_back(skin.model);
      for (const CLUSTER& cluster : skin.clusters) posed.push_back(cluster.bone);
    }
    out.Open(1, "Pose: " + std::to_string(poseid) + ", \"Pose::BIND_POSES\", \"BindPose\"");
    out.Line(2, "Type: \"BindPose\"");
    out.Line(2, "Version: 100");
    out.Line(2, "NbPoseNodes: " + std::to_string(posed.size()));
    for (int model : posed)
    {
      out.Open(2, "PoseNode: ");
      out.Line(3, "Node: " + std::to_string(modelid[model]));
      // The pose matrix is the world matrix the scene holds now, so the scene's own transforms are
      // its bind pose.
      out.Array(3, "Matrix", Flatten(scene.World(model)));
      out.Close(2);
    }
    out.Close(1);
  }

  // Materials.
  for (size_t m = 0; m < scene.materials.size(); m++)
  {
    const MATERIAL& material = scene.materials[m];
    out.Open(1, "Material: " + std::to_string(materialid[m]) + ", \"Material::" + material.name + "\", \"\"");
    out.Line(2, "Version: 102");
    out.Line(2, "ShadingModel: " + Quote(material.shading));
    out.Line(2, "MultiLayer: 0");
    out.Open(2, "Properties70: ");
    out.Line(3, PText("ShadingModel", "KString", "", material.shading));
    out.Line(3, P("EmissiveColor", "Color", "", "A", Triple(material.emissive)));
    out.Line(3, P("AmbientColor", "Color", "", "A", Triple(material.ambient)));
    out.Line(3, P("DiffuseColor", "Color", "", "A", Triple(material.diffuse)));
    out.Line(3, P("DiffuseFactor", "Number", "", "A", "1"));
    // Transparency is written as 1 - opacity, so opacity 0.25 gives TransparencyFactor 0.75, with
    // Opacity itself also written.
    out.Line(3, P("TransparencyFactor", "Number", "", "A", Number(1.0 - material.opacity)));
    out.Line(3, P("SpecularColor", "Color", "", "A", Triple(material.specular)));
    out.Line(3, P("SpecularFactor", "Number", "", "A", Number(material.specularfactor)));
    out.Line(3, P("ShininessExponent", "Number", "", "A", Number(material.shininess)));
    // The colours are repeated in Vector3D properties with the same values.
    out.Line(3, P("Emissive", "Vector3D", "Vector", "", Triple(material.emissive)));
    out.Line(3, P("Ambient", "Vector3D", "Vector", "", Triple(material.ambient)));
    out.Line(3, P("Diffuse", "Vector3D", "Vector", "", Triple(material.diffuse)));
    out.Line(3, P("Specular", "Vector3D", "Vector", "", Triple(material.specular)));
    out.Line(3, P("Shininess", "double", "Number", "", Number(material.shininess)));
    out.Line(3, P("Opacity", "double", "Number", "", Number(material.opacity)));
    out.Line(3, P("Reflectivity", "double", "Number", "", "0"));
    out.Close(2);
    out.Close(1);
  }

  // Deformers: skins with their clusters, blend shapes with their channels.
  for (size_t s = 0; s < scene.skins.size(); s++)
  {
    const SKIN& skin = scene.skins[s];
    // A skin deformer takes its mesh model's name, and the connections below rebuild the same
    // name.
    out.Open(1, "Deformer: " + std::to_string(skinid[s]) + ", \"Deformer::" + scene.models[skin.model].name + "\", \"Skin\"");
    out.Line(2, "Version: 101");
    out.Line(2, "Link_DeformAcuracy: 50");
    out.Close(1);
    // The mesh's world matrix at writing time serves as its bind matrix, shared by all its
    // clusters.
    MATRIX meshworld = scene.World(skin.model);
    for (size_t c = 0; c < skin.clusters.size(); c++)
    {
      const CLUSTER& cluster = skin.clusters[c];
      out.Open(1, "Deformer: " + std::to_string(clusterid[s][c]) + ", \"SubDeformer::" + scene.models[cluster.bone].name +
                      "\", \"Cluster\"");
      out.Line(2, "Version: 100");
      out.Line(2, "UserData: \"\", \"\"");
      // Indexes and Weights are written as the cluster holds them, paired by position.
      out.Array(2, "Indexes", cluster.indices);
      out.Array(2, "Weights", cluster.weights);
      // As exporters store them: the link is the bone's world matrix at bind
      // time, the transform the mesh's bind matrix in the bone's space.
      MATRIX link = scene.World(cluster.bone);
      // Inverse(link) times the mesh's world matrix: for a mesh at the origin and a bone
      // translated by (0, 2, 0), Transform translates by (0, -2, 0) and TransformLink by (0, 2,
      // 0).
      out.Array(2, "Transform", Flatten(Multiply(Inverse(link), meshworld)));
      out.Array(2, "TransformLink", Flatten(link));
      out.Close(1);
    }
  }
  for (size_t b = 0; b < scene.blendshapes.size(); b++)
  {
    const BLENDSHAPE& shape = scene.blendshapes[b];
    // The blend shape deformer is named after the model with "Morph" appended; the connections
    // section rebuilds the same string.
    out.Open(1, "Deformer: " + std::to_string(blendid[b]) + ", \"Deformer::" + scene.models[shape.model].name + "Morph\", \"BlendShape\"");
    out.Line(2, "Version: 100");
    out.Close(1);
    out.Open(1, "Deformer: " + std::to_string(channelid[b]) + ", \"SubDeformer::" + shape.channel + "\", \"BlendShapeChannel\"");
    out.Line(2, "Version: 100");
    // The current weight in percent; FullWeights of 100 says the single target is reached in full
    // at 100.
    out.Line(2, "DeformPercent: " + Number(shape.percent));
    out.Array(2, "FullWeights", std::vector<double>{100.0});
    out.Close(1);
  }

  // Textures and their clips.
  for (size_t t = 0; t < scene.textures.size(); t++)
  {
    const TEXTURE& texture = scene.textures[t];
    // Textures are referenced relative to a textures folder under their own file name; Write only
    // records the path, the image bytes come from WriteTexture.
    std::string path = "textures/" + texture.file;
    out.Open(1, "Video: " + std::to_string(videoid[t]) + ", \"Video::" + texture.name + "\", \"Clip\"");
    out.Line(2, "Type: \"Clip\"");
    out.Open(2, "Properties70: ");
    out.Line(3, PText("Path", "KString", "XRefUrl", path));
    out.Close(2);
    out.Line(2, "UseMipMap: 0");
    out.Line(2, "Filename: " + Quote(path));
    out.Line(2, "RelativeFilename: " + Quote(path));
    out.Close(1);
    out.Open(1, "Texture: " + std::to_string(textureid[t]) + ", \"Texture::" + texture.name + "\", \"\"");
    // The texture names its clip through Media and is also linked to it by id in the connections.
    out.Line(2, "Type: \"TextureVideoClip\"");
    out.Line(2, "Version: 202");
    out.Line(2, "TextureName: \"Texture::" + texture.name + "\"");
    out.Open(2, "Properties70: ");
    out.Line(3, PText("UVSet", "KString", "", "UVChannel_1"));
    out.Line(3, P("UseMaterial", "bool", "", "", "1"));
    out.Close(2);
    out.Line(2, "Media: \"Video::" + texture.name + "\"");
    out.Line(2, "FileName: " + Quote(path));
    out.Line(2, "RelativeFilename: " + Quote(path));
    out.Line(2, "ModelUVTranslation: 0,0");
    out.Line(2, "ModelUVScaling: 1,1");
    out.Line(2, "Texture_Alpha_Source: \"None\"");
    out.Line(2, "Cropping: 0,0,0,0");
    out.Close(1);
  }

  // Animation: stacks, layers, curve nodes and curves.
  size_t layerindex = 0;
  // layerindex counts layers across all stacks, in the order the ids were made, to index layerid,
  // nodeid and curveid.
  for (size_t s = 0; s < scene.stacks.size(); s++)
  {
    const STACK& stack = scene.stacks[s];
    // The stack's start and stop in ticks serve as both its local and its reference span.
    out.Open(1, "AnimationStack: " + std::to_string(stackid[s]) + ", \"AnimStack::" + stack.name + "\", \"\"");
    out.Open(2, "Properties70: ");
    out.Line(3, P("LocalStart", "KTime", "Time", "", std::to_string(Ticks(stack.start))));
    out.Line(3, P("LocalStop", "KTime", "Time", "", std::to_string(Ticks(stack.stop))));
    out.Line(3, P("ReferenceStart", "KTime", "Time", "", std::to_string(Ticks(stack.start))));
    out.Line(3, P("ReferenceStop", "KTime", "Time", "", std::to_string(Ticks(stack.stop))));
    out.Close(2);
    out.Close(1);
    for (size_t l = 0; l < stack.layers.size(); l++, layerindex++)
    {
      const LAYER& layer = stack.layers[l];
      for (size_t n = 0; n < layer.nodes.size(); n++)
      {
        const CURVENODE& node = layer.nodes[n];
        for (size_t c = 0; c < node.curves.size(); c++)
        {
          const CURVE& curve = node.curves[c];
          // Curves are written before their node and nodes before their layer; the links go by id,
          // so file order does not tie them together.
          out.Open(1, "AnimationCurve: " + std::to_string(curveid[layerindex][n][c]) + ", \"AnimCurve::\", \"\"");
          // The default is the first key's value, or 0 for a curve with no keys.
          out.Line(2, "Default: " + Number(curve.values.empty() ? 0.0f : curve.values[0]));
          out.Line(2, "KeyVer: 4009");
          std::vector<int64_t> times;
          // Key times are converted with the same Ticks as the stack ranges.
          for (double t : curve.seconds) times.push_back(Ticks(t));
          out.Array(2, "KeyTime", times);
          out.Array(2, "KeyValueFloat", curve.values);
          // One flag word chosen by interpolation, anything but cubic or constant counting as
          // linear; the semicolon line written next only names the choice for readers.
          int flags = curve.interpolation == INTERPOLATION_CUBIC      ? 24840
                      : curve.interpolation == INTERPOLATION_CONSTANT ? 8450
                                                                      : 24836;
          out.Line(2, curve.interpolation == INTERPOLATION_CUBIC
                          ? ";KeyAttrFlags: Cubic|TangeantAuto|GenericTimeIndependent|GenericClampProgressive"
                      : curve.interpolation == INTERPOLATION_CONSTANT ? ";KeyAttrFlags: Constant|ConstantStandard"
                                                                      : ";KeyAttrFlags: Linear");
          out.Array(2, "KeyAttrFlags", std::vector<int>{flags});
          out.Line(2, ";KeyAttrDataFloat: RightAuto:0, NextLeftAuto:0");
          out.Array(2, "KeyAttrDataFloat", std::vector<int>{0, 0, 218434821, 0});
          // One flags entry and one data entry are shared by all keys: the reference count is the
          // number of keys, so 1000 keys give KeyAttrRefCount 1000.
          out.Array(2, "KeyAttrRefCount", std::vector<int>{(int)curve.values.size()});
          out.Close(1);
        }
        out.Open(1, "AnimationCurveNode: " + std::to_string(nodeid[layerindex][n]) + ", \"AnimCurveNode::" + node.word + "\", \"\"");
        out.Open(2, "Properties70: ");
        for (const CURVE& curve : node.curves)
          out.Line(3, P("d|" + curve.channel, "Number", "", "A", Number(curve.values.empty() ? 0.0f : curve.values[0])));
        out.Close(2);
        out.Close(1);
      }
      // A layer carries no properties; it gathers its nodes through connections.
      out.Open(1, "AnimationLayer: " + std::to_string(layerid[layerindex]) + ", \"AnimLayer::" + layer.name + "\", \"\"");
      out.Close(1);
    }
  }
  out.Close(0);
  out.text += '\n';

  // Connections.
  out.Line(0, "; Object connections");
  out.Line(0, ";------------------------------------------------------------------");
  out.text += '\n';
  out.Open(0, "Connections: ");
  // "OO" puts a child object under a parent object; each link is preceded by a semicolon line
  // naming both.
  auto oo = [&](const std::string& from, const std::string& to, int64_t child, int64_t parent) {
    out.Line(1, ";" + from + ", " + to);
    out.Line(1, "C: \"OO\"," + std::to_string(child) + "," + std::to_string(parent));
    out.text += '\n';
  };
  // "OP" links an object to a named property of the parent rather than to the parent itself.
  auto op = [&](const std::string& from, const std::string& to, int64_t child, int64_t parent, const std::string& property) {
    out.Line(1, ";" + from + ", " + to);
    out.Line(1, "C: \"OP\"," + std::to_string(child) + "," + std::to_string(parent) + ", " + Quote(property));
    out.text += '\n';
  };
  // Names in the semicolon lines are rebuilt the way the objects were named and are for readers
  // only; the ids make the link.
  auto modelname = [&](int i) { return "Model::" + scene.models[i].name; };
  for (size_t i = 0; i < scene.models.size(); i++)
  {
    const MODEL& model = scene.models[i];
    // Parentless models go under the root, id 0; the others under their parent's id.
    if (model.parent < 0)
      oo(modelname((int)i), "Model::RootNode", modelid[i], 0);
    else
      oo(modelname((int)i), modelname(model.parent), modelid[i], modelid[model.parent]);
  }
  for (size_t i = 0; i < scene.models.size(); i++)
  {
    const MODEL& model = scene.models[i];
    // Non-mesh models get their attribute; a mesh model whose mesh is below 0 gets no geometry.
    if (model.kind != MODELKIND_MESH)
      oo("NodeAttribute::" + model.name, modelname((int)i), attributeid[i], modelid[i]);
    else if (model.mesh >= 0)
      oo("Geometry::" + scene.meshes[model.mesh].name, modelname((int)i), geometryid[model.mesh], modelid[i]);
    // A material is connected for any model with a material index of 0 or more, whatever its kind.
    if (model.material >= 0)
      oo("Material::" + scene.materials[model.material].name, modelname((int)i), materialid[model.material], modelid[i]);
    // A camera or light aimed at a null: the target's link to its property.
    if (model.lookat >= 0 && (model.kind == MODELKIND_CAMERA || model.kind == MODELKIND_LIGHT))
      op(modelname(model.lookat), modelname((int)i), modelid[model.lookat], modelid[i], "LookAtProperty");
  }
  for (size_t m = 0; m < scene.materials.size(); m++)
  {
    const MATERIAL& material = scene.materials[m];
    // A diffuse texture and an opacity texture link to the material's DiffuseColor and
    // TransparentColor properties; negative indices mean none.
    if (material.texture >= 0)
      op("Texture::" + scene.textures[material.texture].name, "Material::" + material.name, textureid[material.texture],
         materialid[m], "DiffuseColor");
    if (material.opacitytexture >= 0)
      op("Texture::" + scene.textures[material.opacitytexture].name, "Material::" + material.name,
         textureid[material.opacitytexture], materialid[m], "TransparentColor");
  }
  // Each clip goes under its texture.
  for (size_t t = 0; t < scene.textures.size(); t++)
    oo("Video::" + scene.textures[t].name, "Texture::" + scene.textures[t].name, videoid[t], textureid[t]);
  for (size_t s = 0; s < scene.skins.size(); s++)
  {
    const SKIN& skin = scene.skins[s];
    // A skin deforms the geometry of its model's mesh, so the skin's model has to be a mesh model
    // with a valid mesh index.
    const MESH& mesh = scene.meshes[scene.models[skin.model].mesh];
    oo("Deformer::" + scene.models[skin.model].name, "Geometry::" + mesh.name, skinid[s], geometryid[scene.models[skin.model].mesh]);
    for (size_t c = 0; c < skin.clusters.size(); c++)
    {
      // Each cluster goes under its skin, and its bone model under the cluster.
      oo("SubDeformer::" + scene.models[skin.clusters[c].bone].name, "Deformer::" + scene.models[skin.model].name,
         clusterid[s][c], skinid[s]);
      oo(modelname(skin.clusters[c].bone), "SubDeformer::" + scene.models[skin.clusters[c].bone].name,
         modelid[skin.clusters[c].bone], clusterid[s][c]);
    }
  }
  for (size_t b = 0; b < scene.blendshapes.size(); b++)
  {
    const BLENDSHAPE& shape = scene.blendshapes[b];
    int mesh = scene.models[shape.model].mesh;
    // The chain runs BlendShape under the model's mesh geometry, channel under BlendShape, target
    // Shape under channel.
    oo("Deformer::" + scene.models[shape.model].name + "Morph", "Geometry::" + scene.meshes[mesh].name, blendid[b], geometryid[mesh]);
    oo("SubDeformer::" + shape.channel, "Deformer::" + scene.models[shape.model].name + "Morph", channelid[b], blendid[b]);
    oo("Geometry::" + shape.channel, "SubDeformer::" + shape.channel, shapeid[b], channelid[b]);
  }
  // Resetting layerindex replays the same layer numbering as the objects loop.
  layerindex = 0;
  for (size_t s = 0; s < scene.stacks.size(); s++)
  {
    const STACK& stack = scene.stacks[s];
    for (size_t l = 0; l < stack.layers.size(); l++, layerindex++)
    {
      const LAYER& layer = stack.layers[l];
      oo("AnimLayer::" + layer.name, "AnimStack::" + stack.name, layerid[layerindex], stackid[s]);
      for (size_t n = 0; n < layer.nodes.size(); n++)
      {
        const CURVENODE& node = layer.nodes[n];
        int64_t id = nodeid[layerindex][n];
        oo("AnimCurveNode::" + node.word, "AnimLayer::" + layer.name, id, layerid[layerindex]);
        // The curve node attaches to node.property of its target: a material, a blend channel, or
        // otherwise a model.
        switch (node.targetkind)
        {
          case CURVETARGET_MATERIAL:
            op("AnimCurveNode::" + node.word, "Material::" + scene.materials[node.target].name, id, materialid[node.target],
               node.property);
            break;
          case CURVETARGET_BLENDCHANNEL:
            op("AnimCurveNode::" + node.word, "SubDeformer::" + scene.blendshapes[node.target].channel, id,
               channelid[node.target], node.property);
            break;
          default:
            op("AnimCurveNode::" + node.word, modelname(node.target), id, modelid[node.target], node.property);
            break;
        }
        // Each curve attaches to its node's "d|" property for its channel.
        for (size_t c = 0; c < node.curves.size(); c++)
          op("AnimCurve::", "AnimCurveNode::" + node.word, curveid[layerindex][n][c], id, "d|" + node.curves[c].channel);
      }
    }
  }
  out.Close(0);

  // Takes.
  if (!scene.stacks.empty())
  {
    // Takes repeat each stack's range by name; the first stack is current, as in
    // ActiveAnimStackName.
    out.Line(0, ";Takes section");
    out.Line(0, ";----------------------------------------------------");
    out.text += '\n';
    out.Open(0, "Takes: ");
    out.Line(1, "Current: " + Quote(scene.stacks[0].name));
    for (const STACK& stack : scene.stacks)
    {
      out.Open(1, "Take: " + Quote(stack.name));
      // The take's file name is the stack name with ".tak" appended.
      out.Line(2, "FileName: " + Quote(stack.name + ".tak"));
      out.Line(2, "LocalTime: " + std::to_string(Ticks(stack.start)) + "," + std::to_string(Ticks(stack.stop)));
      out.Line(2, "ReferenceTime: " + std::to_string(Ticks(stack.start)) + "," + std::to_string(Ticks(stack.stop)));
      out.Close(1);
    }
    out.Close(0);
  }
  // The whole file as one string; nothing is written to disk here.
  return out.text;
}

}  // namespace fbxgen
