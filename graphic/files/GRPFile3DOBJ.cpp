/*
 * Reads Wavefront OBJ text, from a file or a byte buffer, into a GRPOBJECT, and reads the MTL
 * libraries it names into the shared material library. Each "# object" comment closes the current
 * element and opens another with its own node and mesh. v, vn and vt lines fill per-object point
 * lists, f lines become triangles from their first three corners, usemtl sets the node's material
 * and g renames the current element. Before parsing, LoadLines counts for every line the face
 * lines up to the next object line, so that NeedElement can size each mesh. The members
 * currentelement, overflow, the point lists, their running totals, facesahead and readingline
 * carry state between these calls, and each LoadLines resets them.
 */
#include "GRPFile3DOBJ.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>
#include <string_view>

#include "base/XBuffer.h"
#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XFile.h"
#include "base/XFileTXT.h"
#include "base/XPath.h"
#include "graphic/scene/GRPColor.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"
#include "graphic/scene/GRPRenderServices.h"

namespace
{
using TOKEN = std::u16string_view;

// NUL is not a blank; the scanners below treat it as the end of the line instead.
bool IsBlank(XCHAR c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f'; }

// The blank-separated tokens of a line; a token is a view into the line.
std::vector<TOKEN> Tokens(const XSTRING& line)
{
  // For "v  1.5\t2" the tokens are "v", "1.5" and "2". A NUL inside the reported size ends the
  // scan, so text after it is never tokenized.
  std::vector<TOKEN> tokens;
  const XCHAR* text = line.Get();
  const uint32_t size = line.GetSize();
  uint32_t c = 0;
  while (c < size)
  {
    while (c < size && IsBlank(text[c])) c++;
    const uint32_t start = c;
    while (c < size && !IsBlank(text[c]) && text[c]) c++;
    if (c > start) tokens.emplace_back(text + start, c - start);
    if (c < size && !text[c]) break;
  }
  return tokens;
}

// The first token of the line is "f": the cheap test of the face count
// below, which agrees with GetSection.
bool IsFaceLine(const XSTRING& line)
{
  // Only a lone f counts: "fo 1 2 3" and "#f" are not face lines, while an "f" followed by a
  // blank, a NUL or the line's end is.
  const XCHAR* text = line.Get();
  const uint32_t size = line.GetSize();
  uint32_t c = 0;
  while (c < size && IsBlank(text[c])) c++;
  return c < size && text[c] == u'f' && (c + 1 == size || IsBlank(text[c + 1]) || !text[c + 1]);
}

// A token as ASCII; false for tokens too long to be a number or holding
// other characters.
bool Ascii(TOKEN token, char* out, size_t capacity, size_t& length)
{
  // The token must be shorter than the buffer, so ToFloat takes up to 63 characters and ToInt up
  // to 31. No terminating NUL is written; the callers pass an explicit end to from_chars.
  if (token.empty() || token.size() >= capacity) return false;
  for (size_t c = 0; c < token.size(); c++)
  {
    if (token[c] > 0x7F) return false;
    out[c] = (char)token[c];
  }
  length = token.size();
  return true;
}

// The whole token as a finite float.
bool ToFloat(TOKEN token, float& value)
{
  char text[64];
  size_t length = 0;
  if (!Ascii(token, text, sizeof(text), length)) return false;
  const char* start = text;
  // from_chars refuses a leading '+', so it is stepped over here.
  if (*start == '+') start++;
  double parsed = 0.0;
  auto result = std::from_chars(start, text + length, parsed);
  // The whole token must be consumed, so "1.5x" fails. "inf", "nan" and out-of-range values are
  // rejected too, and the 3.0e38 bound keeps the value inside the float range before the narrowing
  // cast.
  if (result.ec != std::errc() || result.ptr != text + length || !std::isfinite(parsed)) return false;
  if (std::fabs(parsed) > 3.0e38) return false;
  value = (float)parsed;
  return true;
}

// The whole token as an integer that fits 32 bits.
bool ToInt(TOKEN token, long long& value)
{
  char text[32];
  size_t length = 0;
  if (!Ascii(token, text, sizeof(text), length)) return false;
  const char* start = text;
  if (*start == '+') start++;
  auto result = std::from_chars(start, text + length, value);
  // from_chars reads into long long, and the range test then refuses anything outside int32, such
  // as "3000000000".
  return result.ec == std::errc() && result.ptr == text + length && value >= INT32_MIN && value <= INT32_MAX;
}

// Reads count floats from tokens[1...]; needs at least `required`, the rest
// stay 0. False when a number is missing or malformed.
bool ReadFloats(const std::vector<TOKEN>& tokens, float* out, size_t count, size_t required)
{
  // Example: "vt 0.5 0.25" with count 3 and required 2 reads two numbers, reaches the end at c = 2
  // and returns true with out[2] = 0; "v 1 2" with required 3 returns false.
  for (size_t c = 0; c < count; c++) out[c] = 0.0f;
  for (size_t c = 0; c < count; c++)
  {
    if (c + 1 >= tokens.size()) return c >= required;
    if (!ToFloat(tokens[c + 1], out[c])) return false;
  }
  return true;
}

// The text after the first token, blanks trimmed on both sides.
XSTRING Rest(const XSTRING& line, TOKEN first)
{
  XSTRING out;
  const XCHAR* text = line.Get();
  // first must be a view into this same line, and its end offset is where the rest starts.
  // Trailing NULs are trimmed like blanks while inner blanks stay, so file names with spaces
  // survive.
  uint32_t start = (uint32_t)(first.data() + first.size() - text);
  uint32_t end = line.GetSize();
  while (start < end && IsBlank(text[start])) start++;
  while (end > start && (IsBlank(text[end - 1]) || !text[end - 1])) end--;
  out.Set(text + start, (int)(end - start));
  return out;
}

// The bytes as the lines of a text file.
bool LinesFromBytes(XFILETXT& file, const char* data, size_t size)
{
  XBUFFER buffer;
  // An empty byte range still reaches AddBufferLines with an empty buffer; the bytes are read as
  // ASCII.
  if (size && !buffer.Add(reinterpret_cast<const unsigned char*>(data), (unsigned int)size)) return false;
  return file.AddBufferLines(XFILETXTFORMAT_ASCII, buffer);
}

bool ReadLines(XFILETXT& file, const XCHAR* path)
{
  XPATH xpath;
  xpath = path;
  if (!file.Open(xpath, true)) return false;
  // The file is closed whether or not the read succeeded.
  bool read = file.ReadAllFile();
  file.Close();
  return read;
}
}  // namespace

// Classifies a line by its first token, which is also returned in token and emptied for a blank
// line; unknown keywords and blank lines give NONE. A "#" token makes the line an object name when
// "object" occurs anywhere in it, and a comment otherwise; "#object" without a space is a single
// token and gives NONE.
GRPFILE3DWAVEFRONTFILESECTION GRPFILE3DOBJ::GetSection(const XSTRING& line, XSTRING& token)
{
  std::vector<TOKEN> tokens = Tokens(line);
  token.Set(u"");
  if (tokens.empty()) return GRPFILE3DWAVEFRONTFILESECTION_NONE;
  token.Set(tokens[0].data(), (int)tokens[0].size());
  static const struct
  {
    const XCHAR* text;
    GRPFILE3DWAVEFRONTFILESECTION kind;
  } kinds[] = {
      {u"v", GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_VERTEX},
      {u"vn", GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_NORMAL},
      {u"vt", GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_TEXTCOORD},
      {u"g", GRPFILE3DWAVEFRONTFILESECTION_GROUP_NAME},
      {u"mtllib", GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_MATERIAL_LIBRARY},
      {u"usemtl", GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_MATERIAL},
      {u"f", GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_FACE},
      {u"s", GRPFILE3DWAVEFRONTFILESECTION_SMOOTHING_GROUP},
  };
  if (!token.Compare(u"#"))
  {
    return line.Find(u"object", true, 0) != -1 ? GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_NAME
                                               : GRPFILE3DWAVEFRONTFILESECTION_COMMENT;
  }
  for (const auto& kind : kinds)
    if (!token.Compare(kind.text)) return kind.kind;
  return GRPFILE3DWAVEFRONTFILESECTION_NONE;
}

GRPOBJECT* GRPFILE3DOBJ::Load(const XCHAR* file)
{
  XFILETXT text;
  // A null path or an unreadable file gives nullptr before LoadLines runs.
  if (!file || !ReadLines(text, file)) return nullptr;
  return LoadLines(text, file);
}

GRPOBJECT* GRPFILE3DOBJ::LoadBuffer(const char* data, size_t size, const XCHAR* file)
{
  XFILETXT text;
  if (!LinesFromBytes(text, data, size)) return nullptr;
  // A null name is passed on as an empty path.
  return LoadLines(text, file ? file : u"");
}

// Returns the open element when there is one, so name is used only when a new element is made.
// Otherwise it creates an element, a mesh and a node, frees whatever was made if any step fails,
// and registers the element with the object.
GRPELEMENT* GRPFILE3DOBJ::NeedElement(const XCHAR* name)
{
  if (currentelement) return currentelement;
  GRPELEMENT* element = new (std::nothrow) GRPELEMENT();
  GRPMESH* mesh = element ? new (std::nothrow) GRPMESH() : nullptr;
  GRPNODE* node = mesh ? object->CreateNode() : nullptr;
  if (!node)
  {
    delete mesh;
    delete element;
    if (verbose & GRPFILE3D_VERBOSE_ERRORS) XTRACE_PRINTCOLOR(0x84, u"GRPFILE3DOBJ::Load : Not enough memory");
    return nullptr;
  }
  // The mesh holds the object's faces: sized for the face lines up to the
  // next object line (those a mesh can take) before they are added.
  const uint32_t faces = facesahead.empty() ? 0 : std::min(facesahead[(size_t)readingline], GRPMESH_MAXFACES);
  if (faces) mesh->GetFaces()->SetGrowStep(faces);
  element->SetMesh(mesh);
  object->AddElement(element);
  element->SetName(name);
  node->SetName(name);
  element->SetNode(node);
  currentelement = element;
  overflow = false;
  return element;
}

// An overflowing mesh is emptied as a whole rather than kept truncated; an intact one with faces
// gets its face buffers built, and an empty one is left as it is. Either way the element is
// closed, and the next face, group or material line opens a new one.
void GRPFILE3DOBJ::CloseElement()
{
  if (!currentelement) return;
  GRPMESH* mesh = currentelement->GetMesh();
  if (mesh && overflow)
  {
    if (verbose & GRPFILE3D_VERBOSE_ERRORS)
      XTRACE_PRINTCOLOR(0x84, u"GRPFILE3DOBJ::Load : %s has more triangles than 16-bit indices number, refused",
                        currentelement->GetName()->Get());
    mesh->FreeData();
  }
  else if (mesh && mesh->GetFaces()->GetSize())
    mesh->SetFaceBuffers();
  currentelement = nullptr;
  overflow = false;
}

GRPOBJECT* GRPFILE3DOBJ::LoadLines(XFILETXT& file, const XCHAR* objpath)
{
  // An object already held by this loader is reused, and the new elements are added to it.
  if (!object)
  {
    object = new (std::nothrow) GRPOBJECT();
    if (!object) return nullptr;
  }
  if (!object->GetNode())
  {
    GRPNODE* root = object->CreateNode();
    if (root) object->SetNode(root);
  }

  currentelement = nullptr;
  overflow = false;
  positions.clear();
  normals.clear();
  texturecoordinates.clear();
  // The totals count the points of earlier objects; AddFace subtracts them from positive indices.
  totalpositions = totalnormals = totaltexturecoordinates = 0;
  {
    XPATH xpath;
    xpath = objpath;
    defaultname.Set(u"");
    // defaultname comes from the path's file name and names elements that a face or usemtl line
    // opens before any object line.
    xpath.GetNamefile(defaultname);
  }

  // For every line, the face lines from there to the next object line: an
  // element made at a line knows how many faces its mesh will be given.
  const int nlines = file.GetNLines() > 0 ? file.GetNLines() : 0;
  facesahead.assign((size_t)nlines, 0);
  XSTRING token;
  // The scan runs backwards so each line's count is ready in one pass. An object line still counts
  // the faces after it before resetting, so it holds the count for its own object.
  for (int l = nlines - 1, count = 0; l >= 0; l--)
  {
    XSTRING* line = file.GetLine(l);
    if (!line) continue;
    if (IsFaceLine(*line)) count++;
    facesahead[(size_t)l] = (uint32_t)count;
    // Only a comment can open an object.
    const XCHAR* text = line->Get();
    uint32_t c = 0;
    while (c < line->GetSize() && IsBlank(text[c])) c++;
    // Testing for '#' first limits GetSection's tokenizing to comment lines.
    if (c < line->GetSize() && text[c] == u'#' && GetSection(*line, token) == GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_NAME)
      count = 0;
  }

  const bool echo = (verbose & GRPFILE3DOBJ_VERBOSE_LINES) != 0;
  for (int l = 0; l < file.GetNLines(); l++)
  {
    // NeedElement reads facesahead at readingline, so it must be set before anything on this line
    // can create an element.
    readingline = l;
    XSTRING* line = file.GetLine(l);
    if (!line) continue;
    const GRPFILE3DWAVEFRONTFILESECTION kind = GetSection(*line, token);
    switch (kind)
    {
      case GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_VERTEX:
      case GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_NORMAL:
      case GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_TEXTCOORD:
      {
        std::vector<TOKEN> tokens = Tokens(*line);
        float v[3];
        const bool texture = kind == GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_TEXTCOORD;
        // Texture coordinates may leave out w.
        if (!ReadFloats(tokens, v, 3, texture ? 2 : 3))
        {
          if (verbose & GRPFILE3D_VERBOSE_ERRORS)
            XTRACE_PRINTCOLOR(0x84, u"GRPFILE3DOBJ::Load : line %d lacks numbers, skipped", l + 1);
          break;
        }
        std::vector<GRPPOINT>& list = kind == GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_VERTEX   ? positions
                                      : kind == GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_NORMAL ? normals
                                                                                             : texturecoordinates;
        list.emplace_back(v[0], v[1], v[2], (int)list.size());
        if (echo)
        {
          if (kind == GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_VERTEX)
            XTRACE_PRINTCOLOR(0x80, u"GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_VERTEX  %s ", token.Get());
          else if (kind == GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_NORMAL)
            XTRACE_PRINTCOLOR(0x80, u"GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_NORMAL  %s ", token.Get());
          else
            XTRACE_PRINTCOLOR(0x80, u"GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_TEXTCOORD  %s ", token.Get());
        }
        break;
      }
      case GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_FACE:
        if (echo) XTRACE_PRINTCOLOR(0x80, u"GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_FACE  %s ", token.Get());
        AddFace(*line, l + 1);
        break;
      case GRPFILE3DWAVEFRONTFILESECTION_GROUP_NAME:
      {
        std::vector<TOKEN> tokens = Tokens(*line);
        XSTRING name;
        if (tokens.size() > 1) name.Set(tokens[1].data(), (int)tokens[1].size());
        if (echo) XTRACE_PRINTCOLOR(0x80, u"GRPFILE3DWAVEFRONTFILESECTION_GROUP_NAME : %s ", name.Get());
        // A g line opens an element only when none is open; otherwise it renames the current one,
        // so groups never split an object.
        if (GRPELEMENT* element = NeedElement(name.Get())) element->SetName(name.Get());
        break;
      }
      case GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_NAME:
      {
        if (echo) XTRACE_PRINTCOLOR(0x80, u"GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_NAME");
        XSTRING name;
        // The name is what the mask reads, whatever the comment says.
        line->UnFormat(u"# object %s", &name);
        // The current element is closed and the list sizes are added to the totals before the
        // lists are cleared, so face indices stay global across objects.
        CloseElement();
        totalpositions += (uint32_t)positions.size();
        totalnormals += (uint32_t)normals.size();
        totaltexturecoordinates += (uint32_t)texturecoordinates.size();
        positions.clear();
        normals.clear();
        texturecoordinates.clear();
        NeedElement(name.Get());
        if (echo) XTRACE_PRINTCOLOR(0x80, u"GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_NAME : %s ", name.Get());
        break;
      }
      case GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_MATERIAL:
      {
        std::vector<TOKEN> tokens = Tokens(*line);
        XSTRING name;
        if (tokens.size() > 1) name.Set(tokens[1].data(), (int)tokens[1].size());
        if (echo) XTRACE_PRINTCOLOR(0x80, u"GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_MATERIAL : %s ", name.Get());
        // A usemtl line opens an element under the default name if none is open; an empty name or
        // one the library lacks sets a null material, replacing any earlier one.
        GRPELEMENT* element = NeedElement(defaultname.Get());
        GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
        if (element && element->GetNode())
          element->GetNode()->SetMaterial(library && name.GetSize() ? library->FindMaterial(name) : nullptr);
        break;
      }
      case GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_MATERIAL_LIBRARY:
      {
        std::vector<TOKEN> tokens = Tokens(*line);
        // tokens[0] exists because this kind is only returned for a non-empty line; Rest keeps the
        // whole remainder, spaces included.
        XSTRING name = Rest(*line, tokens[0]);
        if (echo)
          XTRACE_PRINTCOLOR(0x80, u"GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_MATERIAL_LIBRARY : %s ", name.Get());
        if (name.GetSize()) LoadMaterialLibrary(name.Get(), objpath);
        break;
      }
      default:
        break;
    }
  }

  // The last element is closed here, since no later object line would close it.
  CloseElement();
  positions.clear();
  normals.clear();
  texturecoordinates.clear();
  facesahead.clear();
  readingline = 0;

  GRPRENDERSERVICES* services = GRPRENDERSERVICES::Get();
  // Every loaded object gets the program with key "STX", or null when render services are missing.
  GRPSHADERPROGRAM* program = services ? services->GetProgramByKey("STX") : nullptr;
  object->SetProgram(program);
  return object;
}

// Builds one triangle from the first three corners of an f line; corners past the third are not
// read. The line is refused, and false returned, when a corner is malformed, an index is 0 or
// outside its list, the mesh is full, or memory runs out.
bool GRPFILE3DOBJ::AddFace(const XSTRING& line, int linenumber)
{
  std::vector<TOKEN> tokens = Tokens(line);
  // Position, texture-coordinate and normal index of each of the first three
  // corners; 0 where the corner leaves it out.
  long long index[3][3] = {};
  bool complete = tokens.size() >= 4;
  for (int corner = 0; complete && corner < 3; corner++)
  {
    TOKEN text = tokens[corner + 1];
    // Corner forms and their outcome: "3" and "3/" give a position only, "3/4" adds a texture, and
    // "3//5" a normal without texture; "/4", "3/4/" and "1/2/3/4" are refused.
    int part = 0;
    size_t start = 0;
    while (complete && part < 3)
    {
      size_t slash = text.find(u'/', start);
      TOKEN piece = text.substr(start, slash == TOKEN::npos ? TOKEN::npos : slash - start);
      if (piece.empty())
      {
        // Only the texture index may be left empty between two slashes.
        if (part == 0 || (part == 2 && slash == TOKEN::npos)) complete = false;
      }
      else if (!ToInt(piece, index[corner][part]) || index[corner][part] == 0)
        complete = false;
      part++;
      if (slash == TOKEN::npos) break;
      start = slash + 1;
      if (part == 3) complete = false;  // a fourth number
    }
  }
  if (!complete)
  {
    if (verbose & GRPFILE3D_VERBOSE_ERRORS)
      XTRACE_PRINTCOLOR(0x84, u"GRPFILE3DOBJ::Load : line %d lacks numbers, skipped", linenumber);
    return false;
  }

  // An index into the current object's list: positive ones count from the
  // start of the file, negative ones back from the end of the list; -1 when
  // it falls outside the list.
  auto resolve = [](long long raw, size_t size, uint32_t total) -> long long {
    // Example: with 100 points in earlier objects and 8 in the current one, raw 103 gives 2 and
    // raw -1 gives 7, while raw 50 names an earlier object's point and gives -1.
    long long at = raw > 0 ? raw - 1 - (long long)total : (long long)size + raw;
    return (at >= 0 && at < (long long)size) ? at : -1;
  };
  long long at[3][3];
  for (int corner = 0; corner < 3; corner++)
  {
    at[corner][0] = resolve(index[corner][0], positions.size(), totalpositions);
    // -2 marks an index the corner left out, kept apart from -1, which refuses the face.
    at[corner][1] = index[corner][1] ? resolve(index[corner][1], texturecoordinates.size(), totaltexturecoordinates) : -2;
    at[corner][2] = index[corner][2] ? resolve(index[corner][2], normals.size(), totalnormals) : -2;
    if (at[corner][0] < 0 || at[corner][1] == -1 || at[corner][2] == -1)
    {
      if (verbose & GRPFILE3D_VERBOSE_ERRORS)
        XTRACE_PRINTCOLOR(0x84, u"GRPFILE3DOBJ::Load : line %d has an index outside its list, face skipped", linenumber);
      return false;
    }
  }

  GRPELEMENT* element = NeedElement(defaultname.Get());
  GRPMESH* mesh = element ? element->GetMesh() : nullptr;
  if (!mesh) return false;
  // Once the mesh holds GRPMESH_MAXFACES faces, every further face is refused, and the flag makes
  // CloseElement empty the mesh.
  if (mesh->GetFaces()->GetSize() >= GRPMESH_MAXFACES)
  {
    overflow = true;
    return false;
  }

  GRPFACE* face = new (std::nothrow) GRPFACE();
  if (!face) return false;
  bool hasnormals = true;
  for (int corner = 0; corner < 3; corner++)
  {
    const GRPPOINT& p = positions[at[corner][0]];
    face->vertices[corner] = new GRPPOINT(p.x, p.y, p.z, p.tag);
    face->vertexindices[corner] = (uint32_t)at[corner][0];
    if (at[corner][1] >= 0)
    {
      const GRPPOINT& t = texturecoordinates[at[corner][1]];
      face->texturecoordinates[corner] = new GRPPOINT(t.x, t.y, t.z, t.tag);
    }
    else
      face->texturecoordinates[corner] = new GRPPOINT(0.0f, 0.0f, 0.0f, -1);
    if (at[corner][2] >= 0)
    {
      const GRPPOINT& n = normals[at[corner][2]];
      face->normals[corner] = new GRPPOINT(n.x, n.y, n.z, n.tag);
    }
    else
      hasnormals = false;
  }
  face->nvertices = 3;
  // The first corner's normal becomes the face normal only when all three corners have one;
  // otherwise the computed normal replaces every corner's normal, given ones included.
  if (hasnormals)
    face->normal = *face->normals[0];
  else
  {
    // Corners without normals take the face's geometric normal.
    face->CalculateNormal();
    for (int corner = 0; corner < 3; corner++)
    {
      delete face->normals[corner];
      face->normals[corner] = new GRPPOINT(face->normal.x, face->normal.y, face->normal.z, -1);
    }
  }
  // A face the mesh does not accept is deleted here.
  if (!mesh->GetFaces()->Add(face))
  {
    delete face;
    return false;
  }
  return true;
}

// Tries the name joined to the obj file's folder, or the name as written when it starts with '/',
// then only its last segment in that folder, and keeps the first that exists. Example: obj
// "/m/a.obj" and name "tex\b.png" try "/m/tex\b.png", then "/m/b.png". found is empty on failure,
// including when there is no factory.
bool GRPFILE3DOBJ::FindRelative(const XSTRING& name, const XCHAR* objpath, XSTRING& found)
{
  found.Set(u"");
  if (!xfactory || !name.GetSize()) return false;
  XFILE* probe = xfactory->Create_File();
  if (!probe) return false;

  XPATH obj;
  obj = objpath ? objpath : u"";
  XSTRING folder;
  obj.GetPath(folder);

  // The last segment of the name, whatever separator it was written with.
  XSTRING bare;
  {
    int cut = -1;
    for (uint32_t c = 0; c < name.GetSize(); c++)
      if (name.Get()[c] == u'/' || name.Get()[c] == u'\\') cut = (int)c;
    // With no separator, cut stays -1 and bare is the whole name.
    bare.Set(name.Get() + cut + 1);
  }

  std::vector<XSTRING> candidates(2);
  if (name.Get()[0] == u'/')
    candidates[0].Set(name);
  else
  {
    XPATH joined;
    joined = folder.Get();
    if (folder.GetSize()) joined.Slash_Add();
    joined.Add(name);
    candidates[0].Set(joined);
  }
  {
    XPATH joined;
    joined = folder.Get();
    if (folder.GetSize()) joined.Slash_Add();
    joined.Add(bare);
    candidates[1].Set(joined);
  }
  for (XSTRING& candidate : candidates)
  {
    if (candidate.GetSize() && probe->Exist(candidate.Get()))
    {
      found.Set(candidate);
      break;
    }
  }
  // The probe file only tests existence and is handed back to the factory on every path after its
  // creation.
  xfactory->Delete_File(probe);
  return found.GetSize() != 0;
}

bool GRPFILE3DOBJ::LoadMaterialLibrary(const XCHAR* name, const XCHAR* objpath)
{
  XSTRING wanted;
  wanted.Set(name ? name : u"");
  XSTRING found;
  XFILETXT file;
  // A library that cannot be found or read is logged and gives false; otherwise the result is that
  // of ReadMaterialLines.
  if (!FindRelative(wanted, objpath, found) || !ReadLines(file, found.Get()))
  {
    if (verbose & GRPFILE3D_VERBOSE_ERRORS)
      XTRACE_PRINTCOLOR(0x84, u"GRPFILE3DOBJ::LoadMaterialLibrary : Can't read %s", wanted.Get());
    return false;
  }
  return ReadMaterialLines(file, objpath);
}

bool GRPFILE3DOBJ::LoadMaterialLibraryBuffer(const char* data, size_t size, const XCHAR* objpath)
{
  XFILETXT file;
  if (!LinesFromBytes(file, data, size)) return false;
  return ReadMaterialLines(file, objpath);
}

// Each newmtl line starts a material that is registered in the shared library under the library's
// lock; the lines up to the next one mentioning newmtl set its attributes. Returns false only when
// the library is missing or a material cannot be allocated; a missing image or a duplicate name
// skips just that part.
bool GRPFILE3DOBJ::ReadMaterialLines(XFILETXT& file, const XCHAR* objpath)
{
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  if (!library) return false;

  int l = 0;
  const int n = file.GetNLines();
  while (l < n)
  {
    XSTRING* line = file.GetLine(l++);
    if (!line) continue;
    std::vector<TOKEN> tokens = Tokens(*line);
    if (tokens.empty() || tokens[0] != TOKEN(u"newmtl")) continue;

    XSTRING name;
    if (tokens.size() > 1) name.Set(tokens[1].data(), (int)tokens[1].size());
    GRPMATERIAL* material = new (std::nothrow) GRPMATERIAL();
    if (!material) return false;
    material->SetName(name.Get());
    library->Lock();
    if (!library->Add(material))
    {
      // A material of that name is already registered: it stays, and this
      // block only is skipped.
      delete material;
      material = nullptr;
    }
    library->UnLock();

    // The block's lines up to the next one that mentions newmtl.
    for (; l < n; l++)
    {
      XSTRING* entry = file.GetLine(l);
      if (!entry) continue;
      // Any line containing newmtl ends the block, even a comment; l is left on it, so the outer
      // loop reads it next.
      if (entry->Find(u"newmtl", true, 0) != -1) break;
      if (!material) continue;
      std::vector<TOKEN> words = Tokens(*entry);
      if (words.empty()) continue;
      const TOKEN key = words[0];
      GRPMATERIALATTRIBUTES* attributes = material->GetAttributes();
      float v[3];
      if (key == TOKEN(u"d"))
      {
        // Absent or malformed numbers leave 0, so d always sets the factor and ReadFloats' result
        // is not needed.
        ReadFloats(words, v, 1, 0);
        attributes->SetFactor4(v[0]);
      }
      else if (key == TOKEN(u"illum"))
      {
        long long value = 0;
        if (words.size() > 1) ToInt(words[1], value);
        // Any nonzero value turns illumination on; a missing value reads as 0 and turns it off.
        attributes->SetIllumination(value != 0);
      }
      else if (key == TOKEN(u"Ka") || key == TOKEN(u"Kd") || key == TOKEN(u"Ks") || key == TOKEN(u"Ke"))
      {
        // Missing or malformed numbers read as 0.
        for (size_t c = 0; c < 3; c++)
          if (c + 1 >= words.size() || !ToFloat(words[c + 1], v[c])) v[c] = 0.0f;
        // Colours from these keys are opaque, with alpha 1.
        GRPCOLOR colour(v[0], v[1], v[2], 1.0f);
        if (key == TOKEN(u"Ka"))
          attributes->SetAmbient(colour);
        else if (key == TOKEN(u"Kd"))
          attributes->SetDiffuse(colour);
        else if (key == TOKEN(u"Ks"))
          attributes->SetSpecular(colour);
        else
          attributes->SetEmissive(colour);
      }
      else if (key == TOKEN(u"map_Kd") && words.size() > 1)
      {
        // The image name is the rest of the line; with options before it,
        // the last word.
        XSTRING image;
        // words[1] is never empty, since tokens never are. Example: "map_Kd -s 1 1 1 wood.png"
        // uses "wood.png", while "map_Kd my wood.png" uses "my wood.png".
        if (words[1][0] == u'-')
          image.Set(words.back().data(), (int)words.back().size());
        else
          image = Rest(*entry, key);
        XSTRING path;
        // A "%" would make the library read a numbered image sequence.
        if (image.Find(u"%") >= 0 || !FindRelative(image, objpath, path))
        {
          if (verbose & GRPFILE3D_VERBOSE_ERRORS)
            XTRACE_PRINTCOLOR(0x84, u"GRPFILE3DOBJ::LoadMaterialLibrary : image %s not found", image.Get());
          continue;
        }
        XPATH xpath;
        xpath = path.Get();
        XSTRING bare;
        xpath.GetNamefileExt(bare);
        // The library keeps the texture (under its file name) and owns it;
        // the material shares it as its next layer.
        if (library->Load(path.Get(), bare.Get()) == GRPMATERIALLIBRARY_LOAD_FAILED) continue;
        // The texture is fetched as layer 0 of the library material found under bare; without that
        // material or layer, nothing is added.
        GRPMATERIAL* holder = library->FindMaterial(bare);
        GRPTEXTURE* texture = holder ? holder->GetLayer(0) : nullptr;
        if (texture) material->AddLayer(texture);
      }
    }
  }
  return true;
}
