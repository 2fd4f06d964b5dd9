// GLSL shaders, shader programs and the library of programs keyed by three
// letters. Programs are built on the GPU the first time their GL name is
// asked for, on the thread that owns the GL context. GRPSHADER also keeps
// the program cache (which program is current).
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <vector>

#include "base/XMap.h"
#include "base/XString.h"
#include "base/XVector.h"
#include "graphic/scene/GRPNamed.h"

// The stage of a shader, holding its GL enum.
enum GRPSHADERPROGRAMTYPE : uint32_t
{
  GRPSHADERPROGRAMTYPE_VERTEX = GL_VERTEX_SHADER,
  GRPSHADERPROGRAMTYPE_FRAGMENT = GL_FRAGMENT_SHADER
};

// Number of rows of the built-in program table.
#define GRPSHADERLIBRARY_TABLESIZE 31

class GRPSHADERPROGRAM;

class GRPSHADER
{
 public:
  GRPSHADER(GRPSHADERPROGRAMTYPE type, const XCHAR* source);
  GRPSHADER(GRPSHADERPROGRAMTYPE type, const char* source);
  virtual ~GRPSHADER();

  // Compiles on first use; the GL shader name (0 when none could be made).
  GLuint GetID();
  // Compiles and traces the log; on an error also the source lines around
  // the line the log names. Returns true.
  bool Compile();
  GRPSHADERPROGRAMTYPE GetType() const { return type; }
  bool IsCompiled() const { return compiled; }
  // The compile status that OpenGL reported.
  bool IsCompiledOK() const { return compiledok; }
  XSTRING* GetSource() { return &source; }

  // Traces the lines of a source within two of the line that the first
  // message of a compile log names ("0(7) : ..." or "0:7(12): ..."); the
  // number of lines traced.
  static int TraceErrorLines(const char* source, const char* log);

  // The program cache. A program: makes it current (building it at first
  // use) and answers the current GL name; a program that cannot be built
  // answers 0 and changes nothing; null answers the current name.
  static int UseProgram(GRPSHADERPROGRAM* program);
  // A GL name: makes it current and forgets the current program object.
  static int UseProgram(int name);
  // Makes a name current for a while without changing the cache.
  static int PushProgram(int name);
  // Puts the cached current program back after PushProgram.
  static int PopProgram();
  // The program object made current last (null after UseProgram by name).
  static GRPSHADERPROGRAM* GetCurrentProgram();
  // Forgets the current GL name, so that the next use reaches OpenGL.
  static void ResetCurrentProgram();

 private:
  GRPSHADERPROGRAMTYPE type;
  GLuint id;
  XSTRING source;
  bool compiled;
  bool compiledok;
};

class GRPSHADERPROGRAM : public virtual GRPNAMED
{
 public:
  GRPSHADERPROGRAM();
  ~GRPSHADERPROGRAM() override;

  void SetKey(const char* key);
  void SetKey(const XCHAR* key);
  const char* GetKey() const { return key; }
  void SetIndex(int value) { index = value; }
  int GetIndex() const { return index; }
  void SetDescription(const char* text) { description = text; }
  const char* GetDescription() const { return description; }

  // Refused when the stage already has a shader; the program then does not
  // own the shader.
  bool AddShader(GRPSHADER* shader);
  GRPSHADER* GetShader(GRPSHADERPROGRAMTYPE type);

  // Builds the program when it is not linked yet; the GL program name, 0
  // when no program object could be made (tried again next time), and -1
  // for a program whose shaders do not compile or link (never tried again).
  int GetID() { return linked && !failed ? static_cast<int>(id) : BuildForID(); }
  // Compiles both shaders, binds the fixed attribute locations, links and
  // caches the locations; returns the linked flag.
  bool Compile();
  bool CacheLocations();
  bool IsLinked() const { return linked; }

  // Sends one 4 x 4 matrix to a uniform location of this program, which
  // must be the current one, unless the program already holds that value
  // from an earlier call; true when the value was sent. Linking again, a new
  // context and the start of a pass (GLForgetDrawState) forget the values.
  bool SendMatrix(int location, const float* values);
  bool IsFailed() const { return failed; }

  // Cached locations; -1 when the program does not use the name.
  GLint lightDataMatrixLoc;
  GLint lightColorMatrixLoc;
  GLint lightSpaceMatrixLoc;
  GLint positionLoc;
  GLint normalLoc;
  GLint texCoordLoc;
  GLint textureLoc;
  GLint textureChannelLoc[5];  // textureChannel1 to textureChannel5
  GLint textureSize5Loc;
  GLint binormalLoc;
  GLint tangentLoc;
  GLint boneIndicesLoc;
  GLint boneWeightsLoc;
  GLint positionMorphLoc[12];  // a_positionMorph1 to a_positionMorph12
  GLint modelMatLoc;
  GLint viewMatLoc;
  GLint invViewMatLoc;
  GLint projectionMatLoc;
  GLint invProjectionMatLoc;
  GLint normalMatLoc;
  GLint modelviewMatLoc;
  GLint modelviewprojectionMatLoc;
  GLint materialDataMatLoc;
  GLint iGlobalTimeLoc;
  GLint iResolutionLoc;
  GLint boneMatricesLoc;
  GLint bonePoseMatricesLoc;
  GLint boneRootMatrixLoc;
  GLint channelsMorphLoc;
  GLint channelsMorph2Loc;
  GLint channelsMorph3Loc;

 private:
  void ClearLocations();
  // GetID for a program not linked yet or failed: builds it when it may.
  int BuildForID();

  // Locations past this one are sent every time.
  static constexpr int kCachedLocations = 64;
  struct UNIFORMVALUE
  {
    bool known = false;
    float values[16];
  };

  char key[4];
  const char* description;
  bool linked;
  bool failed;
  int index;
  GLuint id;
  XMAP<uint32_t, GRPSHADER*> shaders;
  std::vector<UNIFORMVALUE> uniformvalues;
  uint32_t uniformgeneration = 0;
};

// One row of the built-in table: five static texts.
struct GRPSHADERLIBRARYENTRY
{
  const char* key;
  const char* name;
  const char* vertexshader;
  const char* fragmentshader;
  const char* description;
};

// The built-in table, ended by a row with a null key.
extern const GRPSHADERLIBRARYENTRY grpshaderlibrarytable[];

class GRPSHADERLIBRARY
{
 public:
  static GRPSHADERLIBRARY* GetInstance();
  static bool DelInstance();

  // Adds every row of the built-in table, in order; nothing is compiled.
  bool Load();
  bool AddProgram(int index, const char* key, const char* name, const char* vertexshader,
                  const char* fragmentshader, const char* description);
  bool AddProgram(int index, const XCHAR* key, const XCHAR* name, const XCHAR* vertexshader,
                  const XCHAR* fragmentshader, const char* description);

  XVECTOR<GRPSHADERPROGRAM*>* GetPrograms() { return &programs; }
  // The table program of that key; a missing key traces the miss and gives
  // the last program; null only for an empty library.
  GRPSHADERPROGRAM* GetProgramByKey(const char* key);
  GRPSHADERPROGRAM* GetProgramByKey(const XCHAR* key);
  // The first program of that name, compared with case; null when none.
  GRPSHADERPROGRAM* GetProgramByName(const XCHAR* name);
  // The program at index, the last one past the end, null when empty.
  GRPSHADERPROGRAM* GetProgramByIndex(int index);
  GRPSHADERPROGRAM* GetLastProgram();

 private:
  GRPSHADERLIBRARY() = default;
  ~GRPSHADERLIBRARY();
  bool AddProgram(int index, const XSTRING& key, const XCHAR* name, GRPSHADER* vertex, GRPSHADER* fragment,
                  const char* description);

  static GRPSHADERLIBRARY* instance;
  XVECTOR<GRPSHADERPROGRAM*> programs;
};
