// Renderer services for scene tests that run without OpenGL: programs with
// chosen ids and locations, textures that are plain records, viewports that
// only keep a window size, and a text element stand-in. Everything the scene
// model asks for is recorded so that tests can check it.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPInterfaceAnimable.h"
#include "graphic/scene/GRPMatrix.h"
#include "graphic/scene/GRPRenderServices.h"

// Stands in for a shader program. Get hands out this record's own address as a GRPSHADERPROGRAM*,
// and the services cast it back with From, so only pointers made by Get may be passed to them.
struct FAKEPROGRAM
{
  std::string key;
  uint32_t id = 0;
  unsigned int glname = 0;
  // Every slot starts at -1, the same value GetLocation gives for a null program. A test sets a
  // slot to give the scene code a location.
  int locations[GRPSHADERLOCATION_COUNT];

  // The GL name is the same number as the id, so a test can predict both from one value.
  FAKEPROGRAM(std::string k, uint32_t i) : key(std::move(k)), id(i), glname(i)
  {
    for (int& location : locations) location = -1;
  }
  GRPSHADERPROGRAM* Get() { return reinterpret_cast<GRPSHADERPROGRAM*>(this); }
  static FAKEPROGRAM* From(GRPSHADERPROGRAM* program) { return reinterpret_cast<FAKEPROGRAM*>(program); }
};

// A texture as a plain record. It is handed out through Get and read back through From, the same
// way as FAKEPROGRAM. Whoever holds the pointer owns it until DeleteTexture frees it.
struct FAKETEXTURE
{
  XSTRING name;
  XSTRING file;
  // MakeTexture sets this only when it is given a non-zero handle.
  bool uploaded = false;
  unsigned int handle = 0;
  bool cubemap = false;
  int width = 0;
  int height = 0;
  GRPTEXTURE* Get() { return reinterpret_cast<GRPTEXTURE*>(this); }
  static FAKETEXTURE* From(GRPTEXTURE* texture) { return reinterpret_cast<FAKETEXTURE*>(texture); }
};

struct FAKEVIEWPORT
{
  float width = 0.0f;
  float height = 0.0f;
  // GetProjectionMatrix returns this matrix unchanged, and CopyViewport copies it along with the
  // size.
  GRPMATRIX projection{1};
};

// The text element stand-in: an element that also takes animated values.
class FAKETEXTELEMENT : public GRPELEMENT, public GRPINTERFACEANIMABLE
{
 public:
  // Only the value is kept; the other arguments are ignored and the call always succeeds.
  bool SetAnimatedValue(int, int, double value, double) override
  {
    lastvalue = value;
    return true;
  }
  XSTRING font;
  int align = 0;
  XSTRING value;
  XSTRING mask;
  bool hasmask = false;
  double lastvalue = 0.0;
};

// Constructing one installs it as the global render services. Every call the scene code makes is
// kept in the public fields below.
class FAKERENDERSERVICES : public GRPRENDERSERVICES
{
 public:
  FAKERENDERSERVICES()
  {
    // Each key is added with id 0, so the four programs get ids 100, 101, 102 and 103 in this
    // order.
    for (const char* key : {"MPH", "MPD", "SKN", "SKD"}) AddProgram(key, 0);
    previous = GRPRENDERSERVICES::Get();
    GRPRENDERSERVICES::Set(this);
  }
  // Destruction sets the global services to null.
  ~FAKERENDERSERVICES() override { GRPRENDERSERVICES::Set(nullptr); }

  FAKEPROGRAM* AddProgram(const std::string& key, uint32_t id)
  {
    // An id of 0 picks 100 plus the current count. After the four built-in programs, the next
    // program added with 0 gets 104. Duplicate keys are accepted.
    programs.push_back(std::make_unique<FAKEPROGRAM>(key, id ? id : 100 + static_cast<uint32_t>(programs.size())));
    return programs.back().get();
  }
  FAKEPROGRAM* Program(const std::string& key)
  {
    // A linear search where the first program with a matching key wins; a key added twice keeps
    // resolving to the earlier one.
    for (auto& program : programs)
      if (program->key == key) return program.get();
    return nullptr;
  }

  GRPSHADERPROGRAM* GetProgramByKey(const char* key) override
  {
    FAKEPROGRAM* program = Program(key);
    return program ? program->Get() : nullptr;
  }
  uint32_t GetProgramID(GRPSHADERPROGRAM* program) override { return program ? FAKEPROGRAM::From(program)->id : 0; }
  unsigned int GetProgramGLName(GRPSHADERPROGRAM* program) override
  {
    return program ? FAKEPROGRAM::From(program)->glname : 0;
  }
  int GetLocation(GRPSHADERPROGRAM* program, GRPSHADERLOCATION which) override
  {
    // The slot index is not range-checked here; a null program gives -1.
    return program ? FAKEPROGRAM::From(program)->locations[which] : -1;
  }
  void SetCurrentMaterial(GRPMATERIAL* material) override { currentmaterial = material; }
  // Every selection is appended, so tests see the order as well as the count.
  void SelectTextureUnit(unsigned int unit) override { selectedunits.push_back(unit); }
  // Only the last name set for each unit survives.
  void SetTextureUnit(unsigned int unit, unsigned int name) override { units[unit] = name; }

  XSTRING* GetTextureName(GRPTEXTURE* texture) override { return texture ? &FAKETEXTURE::From(texture)->name : nullptr; }
  XSTRING* GetTextureFileName(GRPTEXTURE* texture) override
  {
    return texture ? &FAKETEXTURE::From(texture)->file : nullptr;
  }
  bool IsTextureUploaded(GRPTEXTURE* texture) override { return texture && FAKETEXTURE::From(texture)->uploaded; }
  unsigned int GetTextureHandle(GRPTEXTURE* texture) override
  {
    return texture ? FAKETEXTURE::From(texture)->handle : 0;
  }
  bool BindTexture(GRPTEXTURE* texture, unsigned int unit) override
  {
    // Every call is recorded, null textures included. The unit is ignored and the call always
    // succeeds.
    bound.push_back(texture);
    return true;
  }
  // Only the latest time is kept. The -1 it starts at shows the call never happened.
  void SetTextureFrame(GRPTEXTURE* texture, float time) override { frametime = time; }
  void DeleteTexture(GRPTEXTURE* texture) override
  {
    // A null texture is neither counted nor freed.
    if (!texture) return;
    deletedtextures++;
    delete FAKETEXTURE::From(texture);
  }
  // Every texture this class makes passes through here, so loads counts file, sequence, cube map
  // and render textures alike. A null file becomes an empty string.
  FAKETEXTURE* MakeTexture(const XCHAR* name, const XCHAR* file, unsigned int handle = 0)
  {
    FAKETEXTURE* texture = new FAKETEXTURE();
    texture->name.Set(name);
    texture->file.Set(file ? file : u"");
    texture->handle = handle;
    texture->uploaded = handle != 0;
    loads++;
    return texture;
  }
  // Paths holding "missing" cannot be read.
  GRPTEXTURE* LoadTexture(const XCHAR* path, const XCHAR* name) override
  {
    // A failed load returns before MakeTexture, so it does not add to loads.
    if (XSTRING(path).Find(u"missing") >= 0) return nullptr;
    return MakeTexture(name, path)->Get();
  }
  GRPTEXTURE* LoadSequenceTexture(const XCHAR* pattern, int first, int end) override
  {
    // The frame range is ignored, and the pattern serves as both name and file.
    if (XSTRING(pattern).Find(u"missing") >= 0) return nullptr;
    return MakeTexture(pattern, pattern)->Get();
  }
  GRPTEXTURE* LoadCubeMapTexture(XVECTOR<XSTRING*>* paths, const XCHAR* name) override
  {
    // A null list or one with fewer than six entries fails. Longer lists are accepted, and the
    // paths are never read.
    if (!paths || paths->GetSize() < 6) return nullptr;
    FAKETEXTURE* texture = MakeTexture(name, u"");
    texture->cubemap = true;
    return texture->Get();
  }
  GRPTEXTURE* CreateRenderTexture(int width, int height, int channels, int bits, int type, bool cubemap,
                                  const XCHAR* name) override
  {
    // The fixed handle 77 makes every render texture count as uploaded.
    FAKETEXTURE* texture = MakeTexture(name, u"", 77);
    texture->cubemap = cubemap;
    texture->width = width;
    texture->height = height;
    // The format arguments are stored in call order, since the texture record has no fields for
    // them.
    rendertextures.push_back({channels, bits, type});
    return texture->Get();
  }
  // The texture is not kept; only the attachment is recorded.
  GRPRENDERTARGET* CreateRenderTarget(int width, int height, GRPTEXTURE* texture, unsigned int attachment) override
  {
    attachments.push_back(attachment);
    livetargets++;
    // The handle is a heap int that encodes the size, so 640 by 480 gives 6400480. livetargets
    // counts creations minus deletions.
    return reinterpret_cast<GRPRENDERTARGET*>(new int(width * 10000 + height));
  }
  void DeleteRenderTarget(GRPRENDERTARGET* target) override
  {
    if (!target) return;
    livetargets--;
    delete reinterpret_cast<int*>(target);
  }

  GRPVIEWPORT* CreateViewport() override { return reinterpret_cast<GRPVIEWPORT*>(new FAKEVIEWPORT()); }
  void DeleteViewport(GRPVIEWPORT* viewport) override { delete reinterpret_cast<FAKEVIEWPORT*>(viewport); }
  void CopyViewport(GRPVIEWPORT* to, GRPVIEWPORT* from) override
  {
    // Nothing happens if either pointer is null; otherwise the whole record is copied, projection
    // included.
    if (to && from) *reinterpret_cast<FAKEVIEWPORT*>(to) = *reinterpret_cast<FAKEVIEWPORT*>(from);
  }
  bool GetProjectionMatrix(GRPVIEWPORT* viewport, GRPMATRIX* out) override
  {
    // Only the viewport is checked; out must be valid.
    if (!viewport) return false;
    *out = reinterpret_cast<FAKEVIEWPORT*>(viewport)->projection;
    return true;
  }
  bool GetWindowSize(GRPVIEWPORT* viewport, float* width, float* height) override
  {
    if (!viewport) return false;
    *width = reinterpret_cast<FAKEVIEWPORT*>(viewport)->width;
    *height = reinterpret_cast<FAKEVIEWPORT*>(viewport)->height;
    return true;
  }
  void SetWindowSize(GRPVIEWPORT* viewport, float width, float height) override
  {
    if (!viewport) return;
    reinterpret_cast<FAKEVIEWPORT*>(viewport)->width = width;
    reinterpret_cast<FAKEVIEWPORT*>(viewport)->height = height;
  }

  bool GetDefaultFontName(XSTRING* name) override
  {
    // The same name comes back on every call.
    name->Set(u"default.ttf");
    return true;
  }
  bool HasFont(const XCHAR* name) override
  {
    // Every query is logged before the lookup, so failed ones show up in askedfonts too.
    askedfonts.push_back(std::u16string(name));
    for (const std::u16string& font : fonts)
      if (font == name) return true;
    return false;
  }
  // The node is not used. hasmask keeps a null mask apart from an empty one.
  GRPTEXTELEMENT* CreateTextElement(GRPNODE* node, const XCHAR* font, int align, const XCHAR* value,
                                    const XCHAR* mask) override
  {
    FAKETEXTELEMENT* text = new FAKETEXTELEMENT();
    text->font.Set(font);
    text->align = align;
    text->value.Set(value);
    text->hasmask = mask != nullptr;
    if (mask) text->mask.Set(mask);
    return reinterpret_cast<GRPTEXTELEMENT*>(text);
  }
  GRPELEMENT* GetTextElementPart(GRPTEXTELEMENT* text) override
  {
    // The handle is the FAKETEXTELEMENT's own address. Casting it back to the full type before the
    // static_cast moves to the right base subobject, which matters for GRPINTERFACEANIMABLE, the
    // second base.
    return text ? static_cast<GRPELEMENT*>(reinterpret_cast<FAKETEXTELEMENT*>(text)) : nullptr;
  }
  GRPINTERFACEANIMABLE* GetTextElementAnimable(GRPTEXTELEMENT* text) override
  {
    return text ? static_cast<GRPINTERFACEANIMABLE*>(reinterpret_cast<FAKETEXTELEMENT*>(text)) : nullptr;
  }
  static FAKETEXTELEMENT* Text(GRPTEXTELEMENT* text) { return reinterpret_cast<FAKETEXTELEMENT*>(text); }

  std::vector<std::unique_ptr<FAKEPROGRAM>> programs;
  GRPMATERIAL* currentmaterial = nullptr;
  std::vector<unsigned int> selectedunits;
  std::map<unsigned int, unsigned int> units;
  std::vector<GRPTEXTURE*> bound;
  float frametime = -1.0f;
  int deletedtextures = 0;
  // Atomic so that increments from several threads are not lost.
  std::atomic<int> loads{0};
  int livetargets = 0;
  std::vector<unsigned int> attachments;
  struct FORMAT
  {
    int channels;
    int bits;
    int type;
  };
  std::vector<FORMAT> rendertextures;
  std::vector<std::u16string> fonts;
  std::vector<std::u16string> askedfonts;
  // Holds the services that were global when this one was constructed.
  GRPRENDERSERVICES* previous = nullptr;
};
