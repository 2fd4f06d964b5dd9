// The XML scene description reader. An XML scene holds no geometry of its
// own: it names layer files (read through nested front ends, each layer's
// animation stack under the layer's id) and describes around them fonts,
// light adjustments, named integer definitions, language strings, milestones,
// text boxes on locators, behaviour (states, overlays and commands of the
// object's AI logic) and sounds tied to animation stacks.
//
// Load parses the document section by section, in the fixed order head,
// config, definitions, strings, layers, states, milestones, overlays, texts,
// commands, audio, into records the reader owns, then builds the target
// object from them and frees the records. A name is resolved through the
// definitions read before it.
//
// Sounds live in a library above this one: the program installs a sound
// binder (GRPFILE3DXML::SetSoundBinder) that registers samples and makes the
// animation listeners; without one the sound steps are skipped.
#pragma once

#include <cstdint>

#include "GRPFile3D.h"
#include "base/XFileXML.h"
#include "base/XMap.h"
#include "base/XString.h"
#include "base/XVector.h"
#include "graphic/images/GRPFont.h"
#include "graphic/scene/GRPVector.h"

class GRPANIMATIONSTACKMILESTONE;
class XFILEXMLELEMENT;
class XTIMER;

namespace AI
{
class COMMAND;
class CONTROLLER;
class STATE;
}  // namespace AI

// What a sound record asks of an animation listener, handed to the binder.
struct GRPFILE3DXMLLISTENERSETUP
{
  XSTRING name;
  XSTRING soundname;
  XSTRING groupname;
  int mode = 1;
  float startframe = 0.0f;
  float endframe = 0.0f;
  // Playlist mode: media id -> sound file, in media table order.
  XVECTOR<unsigned int> ids;
  XVECTOR<XSTRING*> files;
  unsigned int selected = 0;
  float volume = 1.0f;
  bool loop = false;
  int passes = 0;
  bool local = true;
  bool remote = false;
  int64_t tag = 0;
};

// The sound side of XML scenes.
class GRPFILE3DXMLSOUNDBINDER
{
 public:
  virtual ~GRPFILE3DXMLSOUNDBINDER() = default;
  // Whether a sound manager exists to register samples with.
  virtual bool HasManager() = 0;
  // Registers a sample file under its playlist's name as group.
  virtual void AddSample(const XSTRING& file, const XSTRING& group) = 0;
  // A new listener set up as asked; loaded tells whether its sound could be
  // bound (always true in playlist mode). Null when none can be made.
  virtual GRPANIMATIONSTACKMILESTONE* CreateListener(const GRPFILE3DXMLLISTENERSETUP& setup, bool& loaded) = 0;
};

class GRPFILE3DXML : public GRPFILE3D
{
 public:
  struct FONT
  {
    XSTRING name;
    bool used = false;
    XSTRING file;
    GRPFONTATTRIBUTES attributes;
  };

  enum LIGHTBIT
  {
    LIGHTBIT_MULTIPLIER = 0x01,
    LIGHTBIT_CONSTANT = 0x02,
    LIGHTBIT_LINEAR = 0x04,
    LIGHTBIT_QUADRATIC = 0x08,
    LIGHTBIT_CUBIC = 0x10
  };

  struct LIGHT
  {
    XSTRING name;
    bool used = false;
    unsigned int present = 0;
    float multiplier = 0.0f;
    float constant = 0.0f;
    float linear = 0.0f;
    float quadratic = 0.0f;
    float cubic = 0.0f;
  };

  struct LANGUAGE
  {
    XSTRING name;
    bool used = false;
    XMAP<XSTRING*, XSTRING*> strings;
    ~LANGUAGE();
  };

  struct MILESTONE
  {
    XSTRING name;
    bool used = false;
    bool active = false;
    float start = 0.0f;
    float end = 0.0f;
    unsigned int id = 0;
    int passes = 0;
    int type = 0;
  };

  struct SOUND;

  struct LAYER
  {
    XSTRING name;
    bool used = false;
    XSTRING file;
    unsigned int id = 0;
    bool status = false;
    int loadflags = GRPFILE3D_LOADFLAG_ANIMATION;
    int loopmode = 0;
    double speed = 1.0;
    XVECTOR<MILESTONE*> milestones;
    XVECTOR<SOUND*> sounds;
    ~LAYER();
  };

  struct TEXTBOX
  {
    XSTRING name;
    bool used = false;
    XSTRING value, mask, material, font, colour, align;
    unsigned int distribution = 0x200;
    bool spacinginpercent = false;
    float spacing = 0.1f;
    bool paddinginpercent = false;
    float padding = 0.0f;
    bool widthinpercent = false;
    float width = 0.2f;
    bool heightinpercent = false;
    float height = 0.0f;
  };

  struct MEDIA
  {
    XSTRING name;
    bool used = false;
    unsigned int id = 0;
    XSTRING file;
    float volume = 1.0f;
    XSTRING playlist;
  };

  struct SOUND
  {
    XSTRING name;
    bool used = false;
    int mode = 1;
    int mediaid = 0;
    XSTRING playlist;
    XSTRING file;
    float mediavolume = 1.0f;
    unsigned int layerid = 0;
    XSTRING layername;
    bool relative = false;
    float frame = 1.0f;
    float end = 1.0f;
    float volume = 1.0f;
    int passes = 0;
    bool loop = false;
    bool remote = false;
    bool local = true;
  };

  struct OVERLAY
  {
    XSTRING name;
    bool used = false;
    unsigned int id = 0;
    int status = 0;
    XVECTOR<unsigned int> requirements;
    XMAP<unsigned int, unsigned int> attachments;
    OVERLAY();
  };

  GRPFILE3DXML();
  ~GRPFILE3DXML() override;

  GRPOBJECT* Load(const XCHAR* file) override;
  void End() override { Clear(); }

  // The value of the first definition of that name; 0 with a trace line
  // when there is none.
  unsigned int GetDefinition(const XCHAR* name);

  template <typename... A>
  void Output(uint8_t level, const XCHAR* mask, A... args)
  {
    XSTRING text;
    text.Format(mask, args...);
    OutputText(level, text);
  }
  void OutputText(uint8_t level, const XSTRING& text);

  bool ProcessDocument(XFILEXMLELEMENT* root);
  bool ProcessHead(XFILEXMLELEMENT* element);
  bool ProcessConfig(XFILEXMLELEMENT* element);
  bool ProcessDefinitions(XFILEXMLELEMENT* element);
  bool ProcessStrings(XFILEXMLELEMENT* element);
  bool ProcessLanguage(XFILEXMLELEMENT* element, LANGUAGE* language);
  bool ProcessLayers(XFILEXMLELEMENT* element);
  bool ProcessMilestones(XFILEXMLELEMENT* element);
  bool ProcessTexts(XFILEXMLELEMENT* element);
  bool ProcessAudio(XFILEXMLELEMENT* element);
  bool ProcessMedia(XFILEXMLELEMENT* element);
  bool ProcessPlaylist(XFILEXMLELEMENT* element);
  bool ProcessSounds(XFILEXMLELEMENT* element);
  bool ProcessStates(XFILEXMLELEMENT* element);
  bool ProcessAnimations(XFILEXMLELEMENT* element, AI::STATE* state);
  bool ProcessTransitions(XFILEXMLELEMENT* element, AI::STATE* state);
  bool ProcessOverlays(XFILEXMLELEMENT* element);
  bool ProcessCommands(XFILEXMLELEMENT* element);
  bool ProcessChangeState(XFILEXMLELEMENT* element, AI::COMMAND** command);
  bool ProcessChangeOverlay(XFILEXMLELEMENT* element, AI::COMMAND** command);
  bool ProcessAlterProperty(XFILEXMLELEMENT* element, AI::COMMAND** command);

  bool BuildScene();
  bool LoadLayers();
  bool LoadModel();
  bool BuildOverlays();
  bool ApplyLights();
  bool ApplyStrings();
  void Clear();

  XMAP<XSTRING*, XSTRING*>* GetHead() { return &head; }
  XMAP<XSTRING*, unsigned int>* GetDefinitions() { return &definitions; }
  XMAP<XSTRING*, XSTRING*>* GetLayersAttributes() { return &layersattributes; }
  XMAP<XSTRING*, LANGUAGE*>* GetLanguages() { return &languages; }
  XMAP<XSTRING*, FONT*>* GetFonts() { return &fonts; }
  XMAP<XSTRING*, TEXTBOX*>* GetTextBoxes() { return &textboxes; }
  XMAP<XSTRING*, LIGHT*>* GetLights() { return &lights; }
  XMAP<unsigned int, MEDIA*>* GetMedia() { return &media; }
  XMAP<unsigned int, LAYER*>* GetLayers() { return &layers; }
  XMAP<unsigned int, OVERLAY*>* GetOverlays() { return &overlays; }
  XVECTOR<SOUND*>* GetSounds() { return &sounds; }
  GRPVECTOR* GetScale() { return &scale; }
  float GetMasterVolume() const { return mastervolume; }

  // The process's sound binder (installed once at start-up), or null.
  static void SetSoundBinder(GRPFILE3DXMLSOUNDBINDER* binder);
  static GRPFILE3DXMLSOUNDBINDER* GetSoundBinder();

  // Replaces the nested layer loads, for tests and fuzzing: called with the
  // reader, the layer's full path, its load flags and stack id; returns
  // whether the layer loaded. Null restores the real loads.
  using LAYERLOADER = bool (*)(GRPFILE3DXML* reader, const XCHAR* path, int loadflags, unsigned int stackid);
  static void SetLayerLoader(LAYERLOADER loader);
  static LAYERLOADER GetLayerLoader();

 private:
  AI::CONTROLLER* FirstController();
  AI::CONTROLLER* LastController();
  // The overlay status of a word ("started" ...); other for any other word.
  static int OverlayStatus(const XSTRING& text, int other);

  XMAP<XSTRING*, XSTRING*> head;
  XMAP<XSTRING*, unsigned int> definitions;
  XMAP<XSTRING*, XSTRING*> layersattributes;
  XMAP<XSTRING*, LANGUAGE*> languages;
  XMAP<XSTRING*, FONT*> fonts;
  XMAP<XSTRING*, TEXTBOX*> textboxes;
  XMAP<XSTRING*, LIGHT*> lights;
  XMAP<unsigned int, MEDIA*> media;
  XMAP<unsigned int, LAYER*> layers;
  XMAP<unsigned int, OVERLAY*> overlays;
  XVECTOR<SOUND*> sounds;
  GRPVECTOR scale;
  XFILEXML2 document;
  XTIMER* loadtimer;
  // Belongs to this reader: loads on several worker threads do not share it.
  float mastervolume;
};
