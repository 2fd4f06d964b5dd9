/*
 * Compiles GLSL shaders and links them into programs with fixed attribute locations, caching each
 * program's attribute and uniform locations. A static cache of the current GL program in
 * grpopenglstate lets repeated uses skip glUseProgram. Programs are built lazily: GetID calls
 * BuildForID, which runs Compile. Compile compiles each shader through its GetID, links, and then
 * runs CacheLocations. The library singleton holds one program per row of the built-in table,
 * added in table order by Load, and answers lookups by key, name or index.
 */
#include "GRPShader.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "GRPOpenGL.h"
#include "base/XDebugCtrl.h"

// The 8-bit text that OpenGL takes; shader sources are plain ASCII.
static std::string ToBytes(const XSTRING& text)
{
  std::string bytes;
  bytes.reserve(text.GetSize());
  // Each XCHAR is narrowed to one char by a plain cast, so only single-byte text comes through
  // unchanged.
  for (uint32_t index = 0; index < text.GetSize(); index++) bytes.push_back((char)text.Get()[index]);
  return bytes;
}

// The line of the first message of a compile log: "0(7) : error ..." as
// some drivers write it, or "0:7(12): error ..." as Mesa does. 0 when the
// log names none.
static int ErrorLine(const char* log)
{
  int source = 0;
  int line = 0;
  // For "0(7) : error" both fields are read and 7 is returned. A Mesa log "0:7(12): error" stops
  // this pattern after the source number (count 1) and falls through.
  if (sscanf(log, "%d(%d)", &source, &line) == 2) return line;
  line = 0;
  // Here 0, the colon, 7 and the parenthesis match, giving 7; any other text, an empty log
  // included, gives 0.
  if (sscanf(log, "%d:%d(", &source, &line) == 2) return line;
  return 0;
}

// ---- GRPSHADER ---------------------------------------------------------

GRPSHADER::GRPSHADER(GRPSHADERPROGRAMTYPE type, const XCHAR* text)
    : type(type), id(0), compiled(false), compiledok(false)
{
  // A null text gives an empty source; both flags start false, so the first GetID compiles.
  source.Set(text ? text : u"");
}

GRPSHADER::GRPSHADER(GRPSHADERPROGRAMTYPE type, const char* text)
    : type(type), id(0), compiled(false), compiledok(false)
{
  source.Set(text ? text : "");
}

GRPSHADER::~GRPSHADER()
{
  if (id) glDeleteShader(id);
  id = 0;
}

GLuint GRPSHADER::GetID()
{
  // Compiles only once: compiled stays true even after a failed compile, so it is not retried
  // here.
  if (!compiled) Compile();
  return id;
}

bool GRPSHADER::Compile()
{
  // A recompile deletes the earlier GL shader first, so its name is not lost.
  if (id) glDeleteShader(id);
  // The stage enum holds the GL constant itself, so it passes straight to glCreateShader.
  id = glCreateShader((GLenum)type);
  const std::string bytes = ToBytes(source);
  const char* text = bytes.c_str();
  // A null length array makes GL read up to the terminating nul; bytes lives until the function
  // returns.
  glShaderSource(id, 1, &text, nullptr);
  glCompileShader(id);

  GLint status = GL_FALSE;
  glGetShaderiv(id, GL_COMPILE_STATUS, &status);
  char log[500];
  // Zeroing keeps the log terminated when the driver writes nothing or a log of up to 499 bytes.
  memset(log, 0, sizeof(log));
  glGetShaderInfoLog(id, (GLsizei)sizeof(log), nullptr, log);
  XSTRING logtext;
  logtext.Set(log[0] ? log : "Success");
  XTRACE_PRINTCOLOR(0x81, u"[%d] %s Shader Compilation : %s", (int)id,
                    type == GRPSHADERPROGRAMTYPE_FRAGMENT ? u"Fragment" : u"Vertex", logtext.Get());

  // Compile still returns true on an error, so callers must check IsCompiledOK, as
  // GRPSHADERPROGRAM::Compile does.
  compiledok = (status == GL_TRUE);
  if (!compiledok) TraceErrorLines(bytes.c_str(), log);
  compiled = true;
  return true;
}

int GRPSHADER::TraceErrorLines(const char* text, const char* log)
{
  if (!text || !log) return 0;
  const int64_t errorline = ErrorLine(log);
  int shown = 0;
  int64_t number = 1;
  const char* start = text;
  // Only lines ended by a newline are numbered and shown.
  for (const char* end = strchr(start, '\n'); end; end = strchr(start, '\n'))
  {
    if (number >= errorline - 2 && number <= errorline + 2)
    {
      XSTRING line;
      line.Set(std::string(start, (size_t)(end - start)).c_str());
      XTRACE_PRINTCOLOR(number == errorline ? 0x84 : 0x80, u"\t\t[%d] %s", (int)number, line.Get());
      shown++;
    }
    start = end + 1;
    number++;
  }
  return shown;
}

// ---- Program cache -----------------------------------------------------

int GRPSHADER::UseProgram(GRPSHADERPROGRAM* program)
{
  // Null only reports the cached name, which is -1 after ResetCurrentProgram.
  if (!program) return grpopenglstate.currentprogram;
  const int name = program->GetID();
  // GetID gives 0 or -1 for a program that cannot be built; the cache and the current object stay
  // as they were.
  if (name <= 0) return 0;
  // Only a change of name reaches OpenGL and counts as a switch.
  if (name != grpopenglstate.currentprogram)
  {
    grpopenglstate.currentprogram = name;
    grpopengldispatch.UseProgram((GLuint)name);
    grpopenglstate.programswitches++;
  }
  // The object is recorded even when the name is unchanged, so GetCurrentProgram follows the
  // latest object using that name.
  grpopenglstate.currentprogramobject = program;
  return grpopenglstate.currentprogram;
}

int GRPSHADER::UseProgram(int name)
{
  if (name != grpopenglstate.currentprogram)
  {
    grpopenglstate.currentprogram = name;
    // A bare name cannot be mapped back to an object, so the object is cleared.
    grpopenglstate.currentprogramobject = nullptr;
    grpopengldispatch.UseProgram((GLuint)name);
    grpopenglstate.programswitches++;
  }
  return grpopenglstate.currentprogram;
}

int GRPSHADER::PushProgram(int name)
{
  // currentprogram is left alone so that PopProgram can restore it; pushedprogram records what GL
  // now has bound.
  if (name != grpopenglstate.currentprogram) grpopengldispatch.UseProgram((GLuint)name);
  grpopenglstate.pushedprogram = name;
  grpopenglstate.programswitches++;
  return grpopenglstate.currentprogram;
}

int GRPSHADER::PopProgram()
{
  // GL is rebound only when the pushed name differs from the cached one; a cached -1 becomes 0,
  // meaning no program. pushedprogram then returns to -1.
  if (grpopenglstate.pushedprogram != grpopenglstate.currentprogram)
    grpopengldispatch.UseProgram((GLuint)(grpopenglstate.currentprogram < 0 ? 0 : grpopenglstate.currentprogram));
  grpopenglstate.pushedprogram = -1;
  grpopenglstate.programswitches++;
  return grpopenglstate.currentprogram;
}

GRPSHADERPROGRAM* GRPSHADER::GetCurrentProgram()
{
  return grpopenglstate.currentprogramobject;
}

void GRPSHADER::ResetCurrentProgram()
{
  // -1 matches no real GL name, so the next UseProgram always reaches glUseProgram.
  grpopenglstate.currentprogram = -1;
  grpopenglstate.currentprogramobject = nullptr;
}

// ---- GRPSHADERPROGRAM --------------------------------------------------

GRPSHADERPROGRAM::GRPSHADERPROGRAM() : description(nullptr), linked(false), failed(false), index(0), id(0)
{
  name.Set(u"unnasigned");
  // Three dashes plus the nul fill the four-byte key.
  strcpy(key, "---");
  ClearLocations();
}

GRPSHADERPROGRAM::~GRPSHADERPROGRAM()
{
  if (id)
  {
    XTRACE_PRINTCOLOR(0x80, u"Deleting Program %d", (int)id);
    glDeleteProgram(id);
    // A later program may get the same name: the cache must not take it for
    // the one already current.
    if (grpopenglstate.currentprogram == (int)id) grpopenglstate.currentprogram = -1;
  }
  // The object pointer is cleared as well, so GetCurrentProgram does not hand out this deleted
  // program.
  if (grpopenglstate.currentprogramobject == this) grpopenglstate.currentprogramobject = nullptr;
  id = 0;
  // Shaders that AddShader accepted are owned by the program and deleted here, after the GL
  // program.
  for (uint32_t at = 0; at < shaders.GetSize(); at++) delete shaders.GetElement(at);
  shaders.DeleteAll();
}

void GRPSHADERPROGRAM::ClearLocations()
{
  GLint* singles[] = {&lightDataMatrixLoc,   &lightColorMatrixLoc, &lightSpaceMatrixLoc, &positionLoc,
                      &normalLoc,            &texCoordLoc,         &textureLoc,          &textureSize5Loc,
                      &binormalLoc,          &tangentLoc,          &boneIndicesLoc,      &boneWeightsLoc,
                      &modelMatLoc,          &viewMatLoc,          &invViewMatLoc,       &projectionMatLoc,
                      &invProjectionMatLoc,  &normalMatLoc,        &modelviewMatLoc,     &modelviewprojectionMatLoc,
                      &materialDataMatLoc,   &iGlobalTimeLoc,      &iResolutionLoc,      &boneMatricesLoc,
                      &bonePoseMatricesLoc,  &boneRootMatrixLoc,   &channelsMorphLoc,    &channelsMorph2Loc,
                      &channelsMorph3Loc};
  // -1 is also what GL returns for an absent name, so unset and unused locations look alike.
  for (GLint* location : singles) *location = -1;
  for (GLint& location : textureChannelLoc) location = -1;
  for (GLint& location : positionMorphLoc) location = -1;
}

bool GRPSHADERPROGRAM::SendMatrix(int location, const float* values)
{
  if (location < 0 || !values) return false;
  // Locations of 64 and above bypass the value cache and are sent on every call.
  if (location >= kCachedLocations)
  {
    glUniformMatrix4fv(location, 1, GL_FALSE, values);
    return true;
  }
  // A bump of the global generation empties each program's values lazily, on that program's next
  // send.
  if (uniformgeneration != grpopenglstate.uniformgeneration)
  {
    uniformvalues.clear();
    uniformgeneration = grpopenglstate.uniformgeneration;
  }
  // The vector grows to location + 1 slots; location 10 gives 11 slots.
  if ((size_t)location >= uniformvalues.size()) uniformvalues.resize((size_t)location + 1);
  UNIFORMVALUE& held = uniformvalues[(size_t)location];
  // Compared byte for byte, so 0.0f and -0.0f count as different values and are sent.
  if (held.known && memcmp(held.values, values, sizeof(held.values)) == 0) return false;
  glUniformMatrix4fv(location, 1, GL_FALSE, values);
  memcpy(held.values, values, sizeof(held.values));
  held.known = true;
  return true;
}

void GRPSHADERPROGRAM::SetKey(const char* text)
{
  memset(key, 0, sizeof(key));
  // At most three chars are copied and key[3] stays 0; "abcd" becomes "abc".
  if (text) strncpy(key, text, 3);
}

void GRPSHADERPROGRAM::SetKey(const XCHAR* text)
{
  memset(key, 0, sizeof(key));
  for (int at = 0; text && at < 3 && text[at]; at++) key[at] = (char)text[at];
}

bool GRPSHADERPROGRAM::AddShader(GRPSHADER* shader)
{
  // The map is keyed by stage, so a second shader for a stage gives false and the caller keeps it.
  if (!shader || shaders.Find((uint32_t)shader->GetType()) >= 0) return false;
  return shaders.Add((uint32_t)shader->GetType(), shader);
}

GRPSHADER* GRPSHADERPROGRAM::GetShader(GRPSHADERPROGRAMTYPE type)
{
  const int at = shaders.Find((uint32_t)type);
  return at < 0 ? nullptr : shaders.GetElement((uint32_t)at);
}

int GRPSHADERPROGRAM::BuildForID()
{
  // A failed program answers -1 without another build attempt.
  if (failed) return -1;
  if (!linked) Compile();
  if (failed) return -1;
  // id is 0 when glCreateProgram failed; failed stays false, so the next GetID tries again.
  return (int)id;
}

bool GRPSHADERPROGRAM::Compile()
{
  XTRACE_PRINTCOLOR(0x80, u"GRPSHADERPROGRAM::Compile()");
  GRPSHADER* vertex = GetShader(GRPSHADERPROGRAMTYPE_VERTEX);
  GRPSHADER* fragment = GetShader(GRPSHADERPROGRAMTYPE_FRAGMENT);
  if (!vertex || !fragment)
  {
    XTRACE_PRINTCOLOR(0x84, u"GRPSHADERPROGRAM::Compile : %s has no %s shader", name.Get(),
                      vertex ? u"fragment" : u"vertex");
    failed = true;
    return false;
  }
  // Each shader compiles on its first GetID only; a relink reuses the compiled shaders.
  const GLuint vertexid = vertex->GetID();
  const GLuint fragmentid = fragment->GetID();
  // A program whose shaders did not compile is not linked at all: it would
  // only draw with undefined results.
  if (!vertex->IsCompiledOK() || !fragment->IsCompiledOK())
  {
    XTRACE_PRINTCOLOR(0x84, u"GRPSHADERPROGRAM::Compile : %s not linked, its shaders do not compile",
                      name.Get());
    failed = true;
    return false;
  }

  id = glCreateProgram();
  // Returns without setting failed, so the build is retried on a later GetID.
  if (!id) return false;

  static const struct
  {
    const char* name;
    GLuint location;
  } fixed[] = {{"a_position", 0}, {"a_normal", 1},      {"a_binormal", 2},    {"a_tangent", 3},
               {"a_texCoord", 4}, {"a_boneIndices", 6}, {"a_boneWeights", 7}};
  // glBindAttribLocation takes effect only at link, so it must come before glLinkProgram. Every
  // linked program then has a_position at 0, a_normal at 1 and so on.
  for (const auto& attribute : fixed) glBindAttribLocation(id, attribute.location, attribute.name);

  glAttachShader(id, vertexid);
  glAttachShader(id, fragmentid);
  glLinkProgram(id);

  XSTRING descriptiontext;
  descriptiontext.Set(description ? description : "");
  XTRACE_PRINTCOLOR(0x80, u"\t\t...Linking [%d] : %s", (int)id, descriptiontext.Get());

  GLint status = GL_FALSE;
  glGetProgramiv(id, GL_LINK_STATUS, &status);
  if (status != GL_TRUE)
  {
    char log[500];
    memset(log, 0, sizeof(log));
    glGetProgramInfoLog(id, (GLsizei)sizeof(log), nullptr, log);
    XSTRING logtext;
    logtext.Set(log);
    XTRACE_PRINTCOLOR(0x84, u"GRPSHADERPROGRAM::Compile : link failed [%d] %s : %s", (int)id, name.Get(),
                      logtext.Get());
    // A link failure deletes the program and sets failed, so it is never retried; the shaders are
    // kept.
    glDeleteProgram(id);
    id = 0;
    failed = true;
    return false;
  }

  // CacheLocations is what sets linked, so Compile returns true only after locations are cached.
  CacheLocations();
  return linked;
}

bool GRPSHADERPROGRAM::CacheLocations()
{
  // A program links with its uniforms at their defaults.
  uniformvalues.clear();
  // glUniform1i below acts on the current program, so this program is made current by name. That
  // leaves the cache holding no object, so a later UseProgram(program) with the same name only
  // records the object.
  GRPSHADER::UseProgram((int)id);

  positionLoc = glGetAttribLocation(id, "a_position");
  normalLoc = glGetAttribLocation(id, "a_normal");
  binormalLoc = glGetAttribLocation(id, "a_binormal");
  tangentLoc = glGetAttribLocation(id, "a_tangent");
  texCoordLoc = glGetAttribLocation(id, "a_texCoord");
  boneIndicesLoc = glGetAttribLocation(id, "a_boneIndices");
  boneWeightsLoc = glGetAttribLocation(id, "a_boneWeights");
  positionMorphLoc[0] = glGetAttribLocation(id, "a_positionMorph1");
  // Morph attributes 2 to 12 and the morph channel uniforms are looked up only when
  // a_positionMorph1 exists; a_positionMorph3 lands in index 2.
  if (positionMorphLoc[0] != -1)
  {
    char attribute[32];
    for (int morph = 2; morph <= 12; morph++)
    {
      snprintf(attribute, sizeof(attribute), "a_positionMorph%d", morph);
      positionMorphLoc[morph - 1] = glGetAttribLocation(id, attribute);
    }
    channelsMorphLoc = glGetUniformLocation(id, "channelsMorph");
    channelsMorph2Loc = glGetUniformLocation(id, "channelsMorph2");
    channelsMorph3Loc = glGetUniformLocation(id, "channelsMorph3");
  }

  GRPSHADER::UseProgram((int)id);
  textureLoc = glGetUniformLocation(id, "s_texture");
  // s_texture samples unit 0 and textureChannelN samples unit N; textureChannel3 reads unit 3. GL
  // ignores glUniform1i at location -1.
  glUniform1i(textureLoc, 0);
  char sampler[32];
  for (int unit = 1; unit <= 5; unit++)
  {
    snprintf(sampler, sizeof(sampler), "textureChannel%d", unit);
    textureChannelLoc[unit - 1] = glGetUniformLocation(id, sampler);
    if (textureChannelLoc[unit - 1] != -1) glUniform1i(textureChannelLoc[unit - 1], unit);
  }

  static const struct
  {
    const char* name;
    GLint GRPSHADERPROGRAM::*location;
  } uniforms[] = {{"textureSize5", &GRPSHADERPROGRAM::textureSize5Loc},
                  {"boneMatrices", &GRPSHADERPROGRAM::boneMatricesLoc},
                  {"bonePoseMatrices", &GRPSHADERPROGRAM::bonePoseMatricesLoc},
                  {"boneRootMatrix", &GRPSHADERPROGRAM::boneRootMatrixLoc},
                  {"iResolution", &GRPSHADERPROGRAM::iResolutionLoc},
                  {"materialDataMat", &GRPSHADERPROGRAM::materialDataMatLoc},
                  {"modelMat", &GRPSHADERPROGRAM::modelMatLoc},
                  {"viewMat", &GRPSHADERPROGRAM::viewMatLoc},
                  {"invViewMat", &GRPSHADERPROGRAM::invViewMatLoc},
                  {"projectionMat", &GRPSHADERPROGRAM::projectionMatLoc},
                  {"invProjectionMat", &GRPSHADERPROGRAM::invProjectionMatLoc},
                  {"normalMat", &GRPSHADERPROGRAM::normalMatLoc},
                  {"modelviewMat", &GRPSHADERPROGRAM::modelviewMatLoc},
                  {"modelviewprojectionMat", &GRPSHADERPROGRAM::modelviewprojectionMatLoc},
                  {"lightDataMatrix", &GRPSHADERPROGRAM::lightDataMatrixLoc},
                  {"lightColorMatrix", &GRPSHADERPROGRAM::lightColorMatrixLoc},
                  {"lightSpaceMatrix", &GRPSHADERPROGRAM::lightSpaceMatrixLoc},
                  {"iGlobalTime", &GRPSHADERPROGRAM::iGlobalTimeLoc}};
  // Each row writes its looked-up location into the named field of this program through the member
  // pointer.
  for (const auto& uniform : uniforms) this->*uniform.location = glGetUniformLocation(id, uniform.name);

  linked = true;
  return true;
}

// ---- GRPSHADERLIBRARY --------------------------------------------------

GRPSHADERLIBRARY* GRPSHADERLIBRARY::instance = nullptr;

GRPSHADERLIBRARY* GRPSHADERLIBRARY::GetInstance()
{
  // Created on the first call and kept until DelInstance.
  if (!instance) instance = new GRPSHADERLIBRARY();
  return instance;
}

bool GRPSHADERLIBRARY::DelInstance()
{
  if (!instance) return false;
  delete instance;
  instance = nullptr;
  return true;
}

GRPSHADERLIBRARY::~GRPSHADERLIBRARY()
{
  programs.DeleteContents();
  programs.DeleteAll();
}

bool GRPSHADERLIBRARY::Load()
{
  // Stops at the row with a null key; the row number becomes the index, so program i matches table
  // row i.
  for (int row = 0; grpshaderlibrarytable[row].key; row++)
  {
    const GRPSHADERLIBRARYENTRY& entry = grpshaderlibrarytable[row];
    AddProgram(row, entry.key, entry.name, entry.vertexshader, entry.fragmentshader, entry.description);
  }
  return true;
}

bool GRPSHADERLIBRARY::AddProgram(int index, const char* key, const char* name, const char* vertexshader,
                                  const char* fragmentshader, const char* description)
{
  XSTRING keytext;
  XSTRING nametext;
  // A null key or name becomes empty text.
  keytext.Set(key ? key : "");
  nametext.Set(name ? name : "");
  // The two new shaders have different stages, so AddShader accepts both and the program owns
  // them.
  return AddProgram(index, keytext, nametext.Get(), new GRPSHADER(GRPSHADERPROGRAMTYPE_VERTEX, vertexshader),
                    new GRPSHADER(GRPSHADERPROGRAMTYPE_FRAGMENT, fragmentshader), description);
}

bool GRPSHADERLIBRARY::AddProgram(int index, const XCHAR* key, const XCHAR* name, const XCHAR* vertexshader,
                                  const XCHAR* fragmentshader, const char* description)
{
  XSTRING keytext;
  keytext.Set(key ? key : u"");
  return AddProgram(index, keytext, name, new GRPSHADER(GRPSHADERPROGRAMTYPE_VERTEX, vertexshader),
                    new GRPSHADER(GRPSHADERPROGRAMTYPE_FRAGMENT, fragmentshader), description);
}

bool GRPSHADERLIBRARY::AddProgram(int index, const XSTRING& key, const XCHAR* name, GRPSHADER* vertex,
                                  GRPSHADER* fragment, const char* description)
{
  GRPSHADERPROGRAM* program = new GRPSHADERPROGRAM();
  program->AddShader(vertex);
  program->AddShader(fragment);
  program->SetDescription(description);
  program->SetKey(key.Get());
  program->SetName(name);
  program->SetIndex(index);
  return programs.Add(program);
}

GRPSHADERPROGRAM* GRPSHADERLIBRARY::GetProgramByKey(const char* key)
{
  if (programs.IsEmpty()) return nullptr;
  // Four bytes keep the three-char copy terminated; strncmp compares at most three.
  char wanted[4] = {0, 0, 0, 0};
  if (key) strncpy(wanted, key, 3);
  // Matches against the table's keys, then returns the program at the same row. This relies on
  // programs having been added in table order, as Load does. Rows past the program count or the
  // table size are not searched.
  for (int row = 0; row < (int)programs.GetSize() && row < GRPSHADERLIBRARY_TABLESIZE; row++)
    if (!strncmp(wanted, grpshaderlibrarytable[row].key, 3)) return GetProgramByIndex(row);

  // The vector is not empty here, so last is not null. The trace calls GetID, which builds the
  // fallback program if it is not built yet.
  GRPSHADERPROGRAM* last = GetLastProgram();
  XTRACE_PRINTCOLOR(0x80, u"GRPSHADERLIBRARY::GetProgramByKey : Key not found %c%c%c, returning %d instead",
                    (XCHAR)(uint8_t)wanted[0], (XCHAR)(uint8_t)wanted[1], (XCHAR)(uint8_t)wanted[2],
                    last->GetID());
  return last;
}

GRPSHADERPROGRAM* GRPSHADERLIBRARY::GetProgramByKey(const XCHAR* key)
{
  char wanted[4] = {0, 0, 0, 0};
  // Narrowed char by char and cut at three, as SetKey does.
  for (int at = 0; key && at < 3 && key[at]; at++) wanted[at] = (char)key[at];
  return GetProgramByKey(wanted);
}

GRPSHADERPROGRAM* GRPSHADERLIBRARY::GetProgramByName(const XCHAR* name)
{
  if (!name) return nullptr;
  for (uint32_t at = 0; at < programs.GetSize(); at++)
    if (!programs.Get(at)->GetName()->Compare(name)) return programs.Get(at);
  return nullptr;
}

GRPSHADERPROGRAM* GRPSHADERLIBRARY::GetProgramByIndex(int index)
{
  if (programs.IsEmpty()) return nullptr;
  if (index >= 0 && (uint32_t)index < programs.GetSize()) return programs.Get((uint32_t)index);
  // Any index out of range, a negative one included, gives the last program.
  return programs.GetLast();
}

GRPSHADERPROGRAM* GRPSHADERLIBRARY::GetLastProgram()
{
  return programs.IsEmpty() ? nullptr : programs.GetLast();
}
