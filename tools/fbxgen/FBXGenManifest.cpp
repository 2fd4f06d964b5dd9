/*
 * Serialises a SCENE into JSON text by plain string concatenation, with one top-level array each
 * for models, meshes, materials, stacks, skins and blend shapes, in the order of the scene's
 * vectors. Small helpers turn strings, numbers, vectors, matrices and lists into JSON fragments.
 * Numbers go through FBXGENWRITER::Number, the same formatting function the writer offers. Indices
 * held in the scene (parents, materials, curve targets, bones, skinned models) are written as the
 * referenced entry's name; a model's mesh is the one index left as a number. All matrices come
 * from SCENE::World, so they describe the rest pose.
 */
#include "FBXGenManifest.h"

#include "FBXGenWriter.h"

namespace fbxgen
{

namespace
{

// Quotes a string for JSON by putting a backslash before each double quote and each backslash, so
// a"b becomes "a\"b"; every other character is copied as it is.
std::string Text(const std::string& text)
{
  std::string out = "\"";
  for (char c : text)
  {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string Num(double v) { return FBXGENWRITER::Number(v); }

std::string Vec(const VEC3& v) { return "[" + Num(v.x) + "," + Num(v.y) + "," + Num(v.z) + "]"; }

// Joins the results of each(value) with commas inside brackets: an empty vector gives [] and a
// single value gives [x] with no comma.
template <typename T, typename F>
std::string List(const std::vector<T>& values, F each)
{
  std::string out = "[";
  for (size_t i = 0; i < values.size(); i++)
  {
    if (i) out += ",";
    out += each(values[i]);
  }
  return out + "]";
}

std::string Matrix(const MATRIX& m)
{
  // Prints the 16 elements in stored order, column after column, so the translation lands at
  // positions 12 to 14 of the JSON array.
  return List(std::vector<double>(m.begin(), m.end()), [](double v) { return Num(v); });
}

const char* KindName(int kind)
{
  switch (kind)
  {
    case MODELKIND_MESH: return "mesh";
    case MODELKIND_CAMERA: return "camera";
    case MODELKIND_LIGHT: return "light";
    case MODELKIND_LIMB: return "limb";
    // MODELKIND_NULL and any value outside the enum reach the default and print as the kind string
    // "null", not as JSON null.
    default: return "null";
  }
}

}  // namespace

std::string FBXGENMANIFEST::Write(const SCENE& scene)
{
  std::string out = "{\n";
  out += "\"application\":" + Text(scene.application) + ",\n";
  out += "\"timemode\":" + std::to_string(scene.timemode) + ",\n";
  // Written so that readers can turn the tick values of the curves below back into seconds.
  out += "\"ticks_per_second\":" + std::to_string(TICKSPERSECOND) + ",\n";

  out += "\"models\":[\n";
  for (size_t i = 0; i < scene.models.size(); i++)
  {
    const MODEL& m = scene.models[i];
    // The separator goes before every entry except the first, so no array ends with a trailing
    // comma; the stacks, skins and blend shapes below follow the same pattern.
    out += i ? ",\n" : "";
    out += "{\"name\":" + Text(m.name) + ",\"kind\":\"" + KindName(m.kind) + "\"";
    // A negative parent index means the scene root and becomes JSON null; otherwise the parent is
    // named, so a reader can match models without knowing the scene's indices.
    out += ",\"parent\":" + (m.parent < 0 ? std::string("null") : Text(scene.models[m.parent].name));
    out += ",\"translation\":" + Vec(m.translation) + ",\"rotation\":" + Vec(m.rotation) + ",\"scaling\":" + Vec(m.scaling);
    // The world matrix chains the local transforms of the model and all its ancestors, as computed
    // by SCENE::World.
    out += ",\"world\":" + Matrix(scene.World((int)i));
    // Only mesh models report their mesh index; every other kind prints -1, whatever its mesh
    // field holds.
    out += ",\"mesh\":" + std::to_string(m.kind == MODELKIND_MESH ? m.mesh : -1);
    out += ",\"material\":" + (m.material < 0 ? std::string("null") : Text(scene.materials[m.material].name));
    // Each of the camera, light and limb blocks is added only for its own kind, so a null model
    // has none of them.
    if (m.kind == MODELKIND_CAMERA)
      out += ",\"camera\":{\"fieldofview\":" + Num(m.camera.fieldofview) + ",\"aspectwidth\":" + Num(m.camera.aspectwidth) +
             ",\"aspectheight\":" + Num(m.camera.aspectheight) + ",\"near\":" + Num(m.camera.nearplane) +
             ",\"far\":" + Num(m.camera.farplane) + ",\"interest\":" + Vec(m.camera.interest) + ",\"up\":" + Vec(m.camera.up) + "}";
    if (m.kind == MODELKIND_LIGHT)
      out += ",\"light\":{\"type\":" + std::to_string(m.light.type) + ",\"colour\":" + Vec(m.light.colour) +
             ",\"intensity\":" + Num(m.light.intensity) + ",\"decay\":" + std::to_string(m.light.decay) + "}";
    if (m.kind == MODELKIND_LIMB) out += ",\"size\":" + Num(m.limbsize);
    out += "}";
  }
  out += "],\n";

  out += "\"meshes\":[\n";
  for (size_t i = 0; i < scene.meshes.size(); i++)
  {
    const MESH& mesh = scene.meshes[i];
    out += i ? ",\n" : "";
    out += "{\"name\":" + Text(mesh.name) + ",\"points\":" + List(mesh.points, Vec);
    std::vector<int> corners;
    // Triangles are flattened into one corner list of control-point indices, three per triangle,
    // so two triangles give six entries; normals and uvs are stored per corner and line up with
    // this list.
    for (const auto& t : mesh.triangles) corners.insert(corners.end(), t.begin(), t.end());
    out += ",\"corners\":" + List(corners, [](int v) { return std::to_string(v); });
    out += ",\"normals\":" + List(mesh.normals, Vec);
    out += ",\"uvs\":" + List(mesh.uvs, [](const std::array<double, 2>& uv) { return "[" + Num(uv[0]) + "," + Num(uv[1]) + "]"; });
    out += "}";
  }
  out += "],\n";

  out += "\"materials\":[\n";
  for (size_t i = 0; i < scene.materials.size(); i++)
  {
    const MATERIAL& m = scene.materials[i];
    out += i ? ",\n" : "";
    out += "{\"name\":" + Text(m.name) + ",\"diffuse\":" + Vec(m.diffuse) + ",\"ambient\":" + Vec(m.ambient) +
           ",\"specular\":" + Vec(m.specular) + ",\"emissive\":" + Vec(m.emissive) + ",\"opacity\":" + Num(m.opacity) +
           ",\"shininess\":" + Num(m.shininess) + ",\"specularfactor\":" + Num(m.specularfactor);
    // texture carries the path under textures/, while texturefile repeats the bare file name; both
    // are null when the material has no diffuse map.
    out += ",\"texture\":" + (m.texture < 0 ? std::string("null") : Text("textures/" + scene.textures[m.texture].file));
    out += ",\"texturefile\":" + (m.texture < 0 ? std::string("null") : Text(scene.textures[m.texture].file));
    out += "}";
  }
  out += "],\n";

  out += "\"stacks\":[\n";
  for (size_t s = 0; s < scene.stacks.size(); s++)
  {
    const STACK& stack = scene.stacks[s];
    out += s ? ",\n" : "";
    out += "{\"name\":" + Text(stack.name) + ",\"start\":" + Num(stack.start) + ",\"stop\":" + Num(stack.stop) + ",\"layers\":[";
    for (size_t l = 0; l < stack.layers.size(); l++)
    {
      const LAYER& layer = stack.layers[l];
      out += l ? ",\n" : "\n";
      out += "{\"name\":" + Text(layer.name) + ",\"nodes\":[";
      for (size_t n = 0; n < layer.nodes.size(); n++)
      {
        const CURVENODE& node = layer.nodes[n];
        // The index is looked up in the table chosen by targetkind: materials by name, blend
        // channels by the blend shape's channel name, and anything else as a model.
        std::string target = node.targetkind == CURVETARGET_MATERIAL       ? scene.materials[node.target].name
                             : node.targetkind == CURVETARGET_BLENDCHANNEL ? scene.blendshapes[node.target].channel
                                                                           : scene.models[node.target].name;
        const char* kind = node.targetkind == CURVETARGET_MATERIAL       ? "material"
                           : node.targetkind == CURVETARGET_BLENDCHANNEL ? "blendchannel"
                                                                         : "model";
        out += n ? ",\n" : "\n";
        out += "{\"targetkind\":\"" + std::string(kind) + "\",\"target\":" + Text(target) + ",\"property\":" +
               Text(node.property) + ",\"word\":" + Text(node.word) + ",\"curves\":[";
        for (size_t c = 0; c < node.curves.size(); c++)
        {
          const CURVE& curve = node.curves[c];
          out += c ? "," : "";
          out += "{\"channel\":" + Text(curve.channel) + ",\"interpolation\":" + std::to_string(curve.interpolation);
          // Key times become integer FBX ticks, for example 0.5 s gives 23093079000.
          out += ",\"ticks\":" + List(curve.seconds, [](double t) { return std::to_string(Ticks(t)); });
          // Key values are floats; they are widened to double for the shared Number formatter.
          out += ",\"values\":" + List(curve.values, [](float v) { return FBXGENWRITER::Number(v); });
          out += "}";
        }
        out += "]}";
      }
      out += "]}";
    }
    out += "]}";
  }
  out += "],\n";

  out += "\"skins\":[\n";
  for (size_t s = 0; s < scene.skins.size(); s++)
  {
    const SKIN& skin = scene.skins[s];
    out += s ? ",\n" : "";
    // The bind pose is the rest pose, so the skinned model's transform and each bone's
    // transformlink are their rest-pose world matrices.
    out += "{\"model\":" + Text(scene.models[skin.model].name) + ",\"transform\":" + Matrix(scene.World(skin.model)) +
           ",\"clusters\":[";
    for (size_t c = 0; c < skin.clusters.size(); c++)
    {
      const CLUSTER& cluster = skin.clusters[c];
      out += c ? "," : "";
      out += "{\"bone\":" + Text(scene.models[cluster.bone].name) +
             ",\"indices\":" + List(cluster.indices, [](int v) { return std::to_string(v); }) +
             ",\"weights\":" + List(cluster.weights, Num) + ",\"transformlink\":" + Matrix(scene.World(cluster.bone)) + "}";
    }
    out += "]}";
  }
  out += "],\n";

  out += "\"blendshapes\":[\n";
  for (size_t b = 0; b < scene.blendshapes.size(); b++)
  {
    const BLENDSHAPE& shape = scene.blendshapes[b];
    out += b ? ",\n" : "";
    out += "{\"model\":" + Text(scene.models[shape.model].name) + ",\"channel\":" + Text(shape.channel) +
           ",\"percent\":" + Num(shape.percent) + ",\"indices\":" + List(shape.indices, [](int v) { return std::to_string(v); }) +
           ",\"offsets\":" + List(shape.offsets, Vec) + "}";
  }
  // Closes the last array and the outer object, with no comma after the final section.
  out += "]\n}\n";
  return out;
}

}  // namespace fbxgen
