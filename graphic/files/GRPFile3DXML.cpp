/*
 * Reads an XML scene description into the target object's AI logic and into tables of records
 * (fonts, lights, layers, milestones, text boxes, overlays, media, sounds), then builds the scene
 * from them. Load opens and decodes the whole document, makes sure the object has a logic with a
 * controller, and ProcessDocument runs each known top-level section in a fixed order. Names in the
 * document become numbers through the definitions table, which GetDefinition searches, so sections
 * that resolve names depend on definitions read earlier. Each Load ends with Clear, so the records
 * exist only while one load runs; the sound binder and layer loader are shared by every reader.
 */
#include "GRPFile3DXML.h"

#include <atomic>
#include <new>

#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XPath.h"
#include "base/XPathsManager.h"
#include "base/XTimer.h"
#include "base/XVariant.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/scene/AILogic.h"
#include "graphic/scene/AIState.h"
#include "graphic/scene/GRPObject.h"
#include "graphic/scene/XLoader.h"

namespace
{
// File-scope hooks shared by all readers; atomic so a setter on one thread and a loader on another
// always see a whole pointer.
std::atomic<GRPFILE3DXMLSOUNDBINDER*> soundbinder{nullptr};
std::atomic<GRPFILE3DXML::LAYERLOADER> layerloader{nullptr};

// The attribute's text, or null when the element has no such attribute.
const XCHAR* Attribute(XFILEXMLELEMENT* element, const XCHAR* name)
{
  // A null result means the attribute is absent, which Has and Text rely on.
  return element->GetValueAttribute(XSTRING(name));
}

bool Has(XFILEXMLELEMENT* element, const XCHAR* name) { return Attribute(element, name) != nullptr; }

// Text of an attribute; empty when absent.
XSTRING Text(XFILEXMLELEMENT* element, const XCHAR* name)
{
  const XCHAR* text = Attribute(element, name);
  // An absent attribute and an empty one both give an empty string, so callers that must tell them
  // apart check Has first.
  return XSTRING(text ? text : u"");
}

// For an absent attribute these give whatever the element's getters return; callers that want
// their own default check Has first.
int Int(XFILEXMLELEMENT* element, const XCHAR* name) { return element->GetIntValueAttribute(XSTRING(name)); }
float Float(XFILEXMLELEMENT* element, const XCHAR* name) { return element->GetFloatValueAttribute(XSTRING(name)); }
bool Bool(XFILEXMLELEMENT* element, const XCHAR* name) { return element->GetBoolValueAttribute(XSTRING(name)); }

// A float written either plainly or as a percentage ("50%" is 0.5). Keeps
// value when the attribute is absent; sets inpercent for a percentage.
void Percent(XFILEXMLELEMENT* element, const XCHAR* name, float& value, bool* inpercent = nullptr)
{
  const XCHAR* text = Attribute(element, name);
  if (!text) return;
  XSTRING number(text);
  // Any '%' in the text marks a percentage: "50%" becomes "50", then 50 / 100 = 0.5, while "0.5"
  // stays 0.5.
  if (number.FindCharacter(u'%') != -1)
  {
    number.DeleteCharacter(u'%');
    value = (float)(number.ConvertToDouble(0, nullptr, true) / 100.0);
    if (inpercent) *inpercent = true;
  }
  else
    value = (float)number.ConvertToDouble(0, nullptr, true);
}

bool IsComment(XFILEXMLELEMENT* element) { return element->GetType() == XFILEXMLELEMENTTYPE_COMMENT; }

// Exact comparison, so an element named "Font" does not match "font".
bool Named(XFILEXMLELEMENT* element, const XCHAR* name) { return element->GetName().Compare(name) == 0; }

// Words: every keyword found in the text ORs its bit.
struct WORD
{
  // Matched as a substring by Words and Action, and exactly by Keyword.
  const XCHAR* word;
  // The bit ORed in by Words, or the value returned by Keyword and Action.
  unsigned int bit;
};

template <size_t N>
unsigned int Words(const XSTRING& text, const WORD (&words)[N])
{
  // Substring matching: "Geometry Materials" gives 0x02 | 0x04 = 0x06, and every word contained in
  // the text adds its bit.
  unsigned int bits = 0;
  for (const WORD& w : words)
    if (text.Find(w.word) != -1) bits |= w.bit;
  return bits;
}

// The value of the first word equal to the text, or other.
template <size_t N>
int Keyword(const XSTRING& text, const WORD (&words)[N], int other)
{
  // The first exact match wins: with LOOPS, "pingpong" gives 2, while "PingPong" or an empty text
  // gives other.
  for (const WORD& w : words)
    if (text.Compare(w.word) == 0) return (int)w.bit;
  return other;
}

template <typename K, typename V>
void DeleteValues(XMAP<K, V*>& map)
{
  // Only values are deleted: keys here are numbers or point at a field inside the value (such as a
  // font's name), so they go with it.
  for (uint32_t c = 0; c < map.GetSize(); c++) delete map.GetElement(c);
  map.DeleteAll();
}

void DeleteStrings(XMAP<XSTRING*, XSTRING*>& map)
{
  for (uint32_t c = 0; c < map.GetSize(); c++)
  {
    // String tables own both key and value.
    delete map.GetKey(c);
    delete map.GetElement(c);
  }
  map.DeleteAll();
}

// A new pair of strings in a string table; false when it cannot be stored.
bool AddPair(XMAP<XSTRING*, XSTRING*>& map, const XSTRING& key, const XSTRING& value)
{
  // Both strings are made before the check so that a failed allocation or a refused Add frees
  // both; deleting null does nothing.
  XSTRING* k = new (std::nothrow) XSTRING(key);
  XSTRING* v = new (std::nothrow) XSTRING(value);
  if (!k || !v || !map.Add(k, v))
  {
    delete k;
    delete v;
    return false;
  }
  return true;
}

// Read with Words, so "All" ORs 0x1FD and other words add to it: "All Geometry" gives 0x1FD | 0x02
// = 0x1FF.
const WORD LOADFLAGS[] = {{u"All", 0x1FD},     {u"Geometry", 0x02}, {u"Materials", 0x04},  {u"Animation", 0x08},
                          {u"Cameras", 0x80},  {u"Lights", 0x40},   {u"Deformers", 0x100}, {u"Locators", 0x10}};
// Read with Keyword and a default of 0 when the loop attribute is absent or unknown.
const WORD LOOPS[] = {{u"repeat", 1}, {u"pingpong", 2}};
// An unknown milestone type gives 0, the same as "none".
const WORD MILESTONETYPES[] = {{u"none", 0},   {u"hardstop", 1},    {u"finish", 2}, {u"hardfinish", 3},
                               {u"spring", 4}, {u"deccelerate", 5}, {u"bounce", 6}, {u"notify", 7}};
// Read with Words: "centered margins" gives 0x004 | 0x100 = 0x104.
const WORD DISTRIBUTIONS[] = {{u"divideevenly", 0x001}, {u"objectsatend", 0x002},   {u"centered", 0x004},
                              {u"startoffset", 0x008},  {u"endoffset", 0x010},      {u"specifyspacing", 0x020},
                              {u"follow", 0x040},       {u"fixed", 0x080},          {u"margins", 0x100}};
// An unknown sound type keeps the sound's current mode.
const WORD SOUNDTYPES[] = {{u"play", 1}, {u"stop", 3}, {u"playlist", 8}};
// An unknown or absent accept word gives 0, the same as "never".
const WORD ACCEPTS[] = {{u"always", 1}, {u"finished", 2}, {u"never", 0}};
// Words shared with COMMANDSTATUSES carry the same numbers; Keyword matches exactly, so order here
// does not matter.
const WORD OVERLAYSTATUSES[] = {{u"inactive", 6}, {u"playing", 2},  {u"started", 1},
                                {u"stopped", 3},  {u"finished", 4}, {u"paused", 5}};
const WORD COMMANDSTATUSES[] = {{u"started", 1}, {u"finished", 4}, {u"stopped", 3}, {u"inactive", 6}, {u"playing", 2}};
// Animation actions: the first word found wins.
const WORD ACTIONS[] = {{u"pause", 0x02}, {u"forward", 0x08}, {u"rewind", 0x04}, {u"notify", 0x40}};

// Substring search in ACTIONS order, so "rewind and pause" gives 0x02 because pause is checked
// first; no word gives 0.
int Action(XFILEXMLELEMENT* element, const XCHAR* name)
{
  XSTRING text = Text(element, name);
  for (const WORD& w : ACTIONS)
    if (text.Find(w.word) != -1) return (int)w.bit;
  return 0;
}
}  // namespace

// ---- Records -------------------------------------------------------------------------------

GRPFILE3DXML::LANGUAGE::~LANGUAGE() { DeleteStrings(strings); }

// A layer owns its milestones.
GRPFILE3DXML::LAYER::~LAYER()
{
  for (uint32_t c = 0; c < milestones.GetSize(); c++) delete milestones.Get(c);
  milestones.DeleteAll();
}

// Duplicates allowed so the same overlay id can be attached more than once.
GRPFILE3DXML::OVERLAY::OVERLAY() { attachments.SetAllowDuplicates(true); }

// ---- Reader --------------------------------------------------------------------------------

GRPFILE3DXML::GRPFILE3DXML() : loadtimer(nullptr), mastervolume(1.0f)
{
  // Stays zero unless the config section has a scale element, which first resets it to 1, 1, 1.
  scale = GRPVECTOR(0.0f, 0.0f, 0.0f);
  // Nameless or same-named records are all kept: keys are compared by
  // identity, and several definitions may share a value.
  head.SetAllowDuplicates(true);
  // With duplicates allowed, a repeated definition name is added again and GetDefinition keeps
  // returning the first one.
  definitions.SetAllowDuplicates(true);
  layersattributes.SetAllowDuplicates(true);
  languages.SetAllowDuplicates(true);
  lights.SetAllowDuplicates(true);
}

GRPFILE3DXML::~GRPFILE3DXML() { Clear(); }

void GRPFILE3DXML::SetSoundBinder(GRPFILE3DXMLSOUNDBINDER* binder) { soundbinder.store(binder); }
GRPFILE3DXMLSOUNDBINDER* GRPFILE3DXML::GetSoundBinder() { return soundbinder.load(); }
void GRPFILE3DXML::SetLayerLoader(LAYERLOADER loader) { layerloader.store(loader); }
GRPFILE3DXML::LAYERLOADER GRPFILE3DXML::GetLayerLoader() { return layerloader.load(); }

void GRPFILE3DXML::OutputText(uint8_t level, const XSTRING& text)
{
  // With a task, the text goes to its log; otherwise it is traced with bit 0x80 added to the
  // level.
  if (task)
    task->Log(level, text.Get());
  else
    XTRACE_PRINTCOLOR(level | 0x80, u"%s", text.Get());
}

unsigned int GRPFILE3DXML::GetDefinition(const XCHAR* name)
{
  // A null name is searched as empty. The search is linear and the first equal key wins; an
  // unknown name logs at level 4 and gives 0, the same number a definition of value 0 gives.
  const XCHAR* text = name ? name : u"";
  for (uint32_t c = 0; c < definitions.GetSize(); c++)
  {
    XSTRING* key = definitions.GetKey(c);
    if (key && key->Compare(text) == 0) return definitions.GetElement(c);
  }
  Output(4, u"Definition name not found: %s", text);
  return 0;
}

AI::CONTROLLER* GRPFILE3DXML::FirstController()
{
  // Controller 0 of the object's logic; null without an object or logic.
  AI::LOGIC* logic = object ? object->GetLogic() : nullptr;
  return logic ? logic->GetControllers()->Get(0) : nullptr;
}

AI::CONTROLLER* GRPFILE3DXML::LastController()
{
  AI::LOGIC* logic = object ? object->GetLogic() : nullptr;
  // With the one controller Load guarantees, this is the same controller FirstController returns.
  if (!logic || logic->GetControllers()->IsEmpty()) return nullptr;
  return logic->GetControllers()->GetLast();
}

GRPOBJECT* GRPFILE3DXML::Load(const XCHAR* file)
{
  // Reset on every load because ProcessAudio only sets it when a sounds element exists.
  mastervolume = 1.0f;
  if (object)
  {
    // The previous logic is dropped so states and commands of an earlier load do not collide with
    // the new ones as redefinitions.
    delete object->GetLogic();
    object->SetLogic(nullptr);
  }
  // Fonts and text boxes are keyed by pointers to their own names; same-named entries are kept.
  fonts.SetAllowDuplicates(true);
  textboxes.SetAllowDuplicates(true);
  // The timer is made once through the factory and reused; Clear deletes it, so the next Load
  // makes a new one.
  if (xfactory && !loadtimer) loadtimer = xfactory->CreateTimer();
  if (loadtimer) loadtimer->Reset();

  XPATH xpath;
  // A null file name becomes an empty path, which Open then reports as not opened.
  xpath = file ? file : u"";
  if (!document.Open(xpath, true))
  {
    Output(4, u"Unable to open XML file %s", xpath.Get());
    Clear();
    return nullptr;
  }

  // An object made here is the only one a failure may delete: the caller's
  // object is still held by the caller (a loader task, a test).
  bool created = false;
  if (!object)
  {
    object = new (std::nothrow) GRPOBJECT();
    if (!object)
    {
      Clear();
      return nullptr;
    }
    created = true;
  }
  // Every failure from here on goes through fail, so the tables are emptied and object is deleted
  // and nulled only when this call made it.
  auto fail = [&]() -> GRPOBJECT* {
    Clear();
    if (created)
    {
      delete object;
      object = nullptr;
    }
    return nullptr;
  };

  if (!object->GetLogic())
  {
    AI::LOGIC* logic = new (std::nothrow) AI::LOGIC();
    if (!logic) return fail();
    object->SetLogic(logic);
  }
  // Controller 0 is made here when missing because states go to the last controller and commands
  // to the first; without one both sections would drop every entry.
  if (!object->GetLogic()->GetControllers()->Get(0))
  {
    AI::CONTROLLER* controller = new (std::nothrow) AI::CONTROLLER();
    if (!controller) return fail();
    controller->SetOwner(object);
    if (!object->GetLogic()->AddController(controller))
    {
      delete controller;
      return fail();
    }
  }

  // The whole document is decoded into a tree and the file closed before any section is read; the
  // tree stays in memory until Clear.
  if (!document.ReadAndDecodeAllLines())
  {
    Output(4, u"Unable to decode XML file %s", xpath.Get());
    return fail();
  }
  if (!document.Close())
  {
    Output(4, u"Unable to close XML file %s", xpath.Get());
    return fail();
  }
  XFILEXMLELEMENT* root = document.GetRoot();
  if (!root)
  {
    Output(4, u"Unable to access XML root");
    return fail();
  }
  // A false from any section aborts the load.
  if (!ProcessDocument(root))
  {
    Output(4, u"Error parsing XML");
    return fail();
  }
  // Milliseconds since the Reset above; 0 when no timer could be made.
  Output(0, u"XML Parsed in %lld", (long long)(loadtimer ? loadtimer->GetMeasureMilliSeconds() : 0));

  // Success and a failed scene build both end in Clear, so the records are gone once Load returns;
  // only the object keeps what was built.
  if (!BuildScene())
  {
    Clear();
    return nullptr;
  }
  Output(0, u"-------------------------------------- loaded in  %lld",
         (long long)(loadtimer ? loadtimer->GetMeasureMilliSeconds() : 0));
  Clear();
  return object;
}

// Sections run in the order of the table, not of the document: definitions come before strings,
// layers, states and the rest, which resolve names through them. A missing section is logged at
// its level (texts and commands at 0) and skipped.
bool GRPFILE3DXML::ProcessDocument(XFILEXMLELEMENT* root)
{
  using PROCESS = bool (GRPFILE3DXML::*)(XFILEXMLELEMENT*);
  struct SECTION
  {
    const XCHAR* name;
    PROCESS process;
    const XCHAR* missing;
    uint8_t level;
  };
  static const SECTION sections[] = {
      {u"head", &GRPFILE3DXML::ProcessHead, u"No head present on document: %s", 4},
      {u"config", &GRPFILE3DXML::ProcessConfig, u"No config present on document: %s", 4},
      {u"definitions", &GRPFILE3DXML::ProcessDefinitions, u"No definitions present on document: %s", 4},
      {u"strings", &GRPFILE3DXML::ProcessStrings, u"No strings present on document: %s", 4},
      {u"layers", &GRPFILE3DXML::ProcessLayers, u"No layers present on document: %s", 4},
      {u"states", &GRPFILE3DXML::ProcessStates, u"No states present on document: %s", 4},
      {u"milestones", &GRPFILE3DXML::ProcessMilestones, u"No milestones present on document: %s", 4},
      {u"overlays", &GRPFILE3DXML::ProcessOverlays, u"No overlays present on document: %s", 4},
      {u"texts", &GRPFILE3DXML::ProcessTexts, u"No texts present on document: %s", 0},
      {u"commands", &GRPFILE3DXML::ProcessCommands, u"No commands present on document: %s", 0},
      {u"audio", &GRPFILE3DXML::ProcessAudio, u"No audio present on document: %s", 4},
  };
  // Each entry is a member-function pointer called on this reader.
  if (!root) return false;
  for (const SECTION& section : sections)
  {
    XFILEXMLELEMENT* element = nullptr;
    // Only the first child with the section's name is read; a second one is ignored.
    for (int c = 0; c < root->GetNElements() && !element; c++)
    {
      XFILEXMLELEMENT* child = root->GetElement(c);
      if (child && Named(child, section.name)) element = child;
    }
    if (!element)
    {
      Output(section.level, section.missing, filename.Get());
      continue;
    }
    // Reached only for a section that exists; its handler decides whether the load goes on.
    if (!(this->*section.process)(element)) return false;
  }
  return true;
}

// Children in document order, comment nodes skipped.
#define FOREACHCHILD(parent, child)                                  \
  for (int index_##child = 0; index_##child < (parent)->GetNElements(); index_##child++) \
    if (XFILEXMLELEMENT* child = (parent)->GetElement(index_##child); child && !IsComment(child))

bool GRPFILE3DXML::ProcessHead(XFILEXMLELEMENT* element)
{
  // Every child becomes a name/value string pair; repeated names are kept and a failed AddPair is
  // ignored.
  FOREACHCHILD(element, child) AddPair(head, child->GetName(), child->GetValue());
  return true;
}

bool GRPFILE3DXML::ProcessConfig(XFILEXMLELEMENT* element)
{
  FOREACHCHILD(element, child)
  {
    if (Named(child, u"font"))
    {
      // A font without name or file fails the config section and with it the whole load.
      if (!Has(child, u"name") || !Has(child, u"file")) return false;
      FONT* font = new (std::nothrow) FONT();
      if (!font) return false;
      font->name.Set(Text(child, u"name"));
      font->file.Set(Text(child, u"file"));
      GRPFONTATTRIBUTES& a = font->attributes;
      // Defaults used when the element leaves an attribute out; each present attribute overrides
      // its own one.
      a.quality = 4;
      a.front = true;
      a.back = false;
      a.extrude = -0.5f;
      a.unifynormals = false;
      a.reversenormals = false;
      if (Has(child, u"quality")) a.quality = Int(child, u"quality");
      if (Has(child, u"back")) a.back = Bool(child, u"back");
      if (Has(child, u"extrude")) a.extrude = Float(child, u"extrude");
      if (Has(child, u"front")) a.front = Bool(child, u"front");
      if (Has(child, u"reversenormals")) a.reversenormals = Bool(child, u"reversenormals");
      if (Has(child, u"unifynormals")) a.unifynormals = Bool(child, u"unifynormals");
      // The key points at the font's own name, so it is valid as long as the font lives in the
      // table.
      if (!fonts.Add(&font->name, font)) delete font;
    }
    else if (Named(child, u"light"))
    {
      // Only the attributes present are set; each sets its bit in present so later code can tell a
      // given value from a default. Names are matched exactly as written.
      LIGHT* light = new (std::nothrow) LIGHT();
      if (!light) return false;
      struct
      {
        const XCHAR* name;
        unsigned int bit;
        float* value;
      } values[] = {{u"multiplier", LIGHTBIT_MULTIPLIER, &light->multiplier},
                    {u"constantattenuattion", LIGHTBIT_CONSTANT, &light->constant},
                    {u"linearattenuattion", LIGHTBIT_LINEAR, &light->linear},
                    {u"quadraticattenuattion", LIGHTBIT_QUADRATIC, &light->quadratic},
                    {u"cubicattenuattion", LIGHTBIT_CUBIC, &light->cubic}};
      for (auto& v : values)
        if (Has(child, v.name))
        {
          *v.value = Float(child, v.name);
          light->present |= v.bit;
        }
      // Unlike a font, a light the table refuses fails the whole config section.
      if (!lights.Add(&light->name, light))
      {
        delete light;
        return false;
      }
    }
    else if (Named(child, u"scale"))
    {
      // A scale element resets all three axes to 1 first, so scale x="2" gives 2, 1, 1.
      scale = GRPVECTOR(1.0f, 1.0f, 1.0f);
      if (Has(child, u"x")) scale.x = Float(child, u"x");
      if (Has(child, u"y")) scale.y = Float(child, u"y");
      if (Has(child, u"z")) scale.z = Float(child, u"z");
    }
  }

  // After all children are read, each font file is loaded from the fonts path section; a missing
  // builder or manager, or any load failure, fails the config section.
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPFONTMANAGER* manager = builder ? builder->GetFontManager() : nullptr;
  for (uint32_t c = 0; c < fonts.GetSize(); c++)
  {
    FONT* font = fonts.GetElement(c);
    XPATH path;
    path.Create(XPATHSMANAGERSECTIONTYPE_FONTS, 1, font->file.Get());
    if (!manager || !manager->Load(path.Get(), font->name.Get(), &font->attributes))
    {
      Output(1, u"TTF file not loaded! %s", path.Get());
      return false;
    }
  }
  return true;
}

bool GRPFILE3DXML::ProcessDefinitions(XFILEXMLELEMENT* element)
{
  // Also called for nested definitions in strings, audio and commands, so later definitions are
  // appended to the same table.
  definitions.SetAllowDuplicates(true);
  FOREACHCHILD(element, child)
  {
    XSTRING name = Text(child, u"name");
    // A child without name gives an empty key; one without value gives the getter's result for a
    // missing attribute.
    unsigned int value = (unsigned int)Int(child, u"value");
    XSTRING* key = new (std::nothrow) XSTRING(name);
    if (!key || !definitions.Add(key, value))
    {
      // Reached only when allocation or Add fails; 0 is printed in place of an earlier value.
      Output(4, u"Error! Redefinition of %s:%d as %s:%d", name.Get(), 0, name.Get(), (int)value);
      delete key;
    }
  }
  return true;
}

bool GRPFILE3DXML::ProcessStrings(XFILEXMLELEMENT* element)
{
  // Only the language named by the default attribute is read; without that attribute wanted is
  // empty and only a language whose name is empty matches.
  XSTRING wanted = Text(element, u"default");
  FOREACHCHILD(element, child)
  {
    if (Named(child, u"definitions"))
      ProcessDefinitions(child);
    else if (Named(child, u"language"))
    {
      const XCHAR* name = Attribute(child, u"name");
      if (!name || wanted.Compare(name) != 0) continue;
      LANGUAGE* language = new (std::nothrow) LANGUAGE();
      if (!language) continue;
      language->name.Set(name);
      language->strings.SetAllowDuplicates(true);
      ProcessLanguage(child, language);
      if (!languages.Add(&language->name, language)) delete language;
    }
  }
  return true;
}

bool GRPFILE3DXML::ProcessLanguage(XFILEXMLELEMENT* element, LANGUAGE* language)
{
  FOREACHCHILD(element, child)
  {
    // Entries need an id; a missing value is stored as empty.
    if (!Named(child, u"string") || !Has(child, u"id")) continue;
    AddPair(language->strings, Text(child, u"id"), Text(child, u"value"));
  }
  return true;
}

bool GRPFILE3DXML::ProcessLayers(XFILEXMLELEMENT* element)
{
  // Every attribute of the layers element is kept as a string pair.
  for (int c = 0; c < element->GetNAttributes(); c++)
    if (XFILEXMLATTRIBUTE* attribute = element->GetAttribute(c))
      AddPair(layersattributes, attribute->GetName(), attribute->GetValue());

  FOREACHCHILD(element, child)
  {
    if (!Named(child, u"layer")) continue;
    LAYER* layer = new (std::nothrow) LAYER();
    if (!layer) return false;
    layer->file.Set(Text(child, u"file"));
    if (Has(child, u"id"))
    {
      layer->name.Set(Text(child, u"id"));
      // Without an id attribute the layer keeps the name and id LAYER starts with.
      layer->id = GetDefinition(layer->name.Get());
    }
    // Only the exact text "true" turns a layer on.
    layer->status = Text(child, u"status").Compare(u"true") == 0;
    if (Has(child, u"speed")) layer->speed = Text(child, u"speed").ConvertToFloat(0, nullptr, true);
    layer->loopmode = Keyword(Text(child, u"loop"), LOOPS, 0);
    // Load flags are ORed onto the layer's existing value rather than replacing it.
    if (Has(child, u"flags")) layer->loadflags |= (int)Words(Text(child, u"flags"), LOADFLAGS);
    // Layers are keyed by number; a layer the table refuses is deleted without failing the
    // section.
    if (!layers.Add(layer->id, layer)) delete layer;
  }
  return true;
}

bool GRPFILE3DXML::ProcessMilestones(XFILEXMLELEMENT* element)
{
  FOREACHCHILD(element, child)
  {
    if (!Has(child, u"id")) continue;
    // An undefined or unknown layer name gives id 0, so its milestones go to layer 0 if there is
    // one and are otherwise made and deleted one by one.
    LAYER* layer = layers.Get(GetDefinition(Attribute(child, u"id")));
    FOREACHCHILD(child, entry)
    {
      MILESTONE* milestone = new (std::nothrow) MILESTONE();
      if (!milestone) continue;
      milestone->name.Set(Text(entry, u"name"));
      milestone->id = GetDefinition(milestone->name.Get());
      milestone->active = Bool(entry, u"active");
      milestone->start = Float(entry, u"start");
      milestone->end = Float(entry, u"end");
      milestone->passes = Int(entry, u"passes");
      milestone->type = Keyword(Text(entry, u"type"), MILESTONETYPES, 0);
      // Each milestone belongs to its layer from here on.
      if (!layer || !layer->milestones.Add(milestone)) delete milestone;
    }
  }
  return true;
}

bool GRPFILE3DXML::ProcessTexts(XFILEXMLELEMENT* element)
{
  FOREACHCHILD(element, child)
  {
    if (!Named(child, u"text")) continue;
    TEXTBOX* box = new (std::nothrow) TEXTBOX();
    if (!box) return false;
    box->name.Set(Text(child, u"name"));
    box->value.Set(Text(child, u"value"));
    box->font.Set(Text(child, u"font"));
    box->align.Set(Text(child, u"align"));
    box->mask.Set(Text(child, u"mask"));
    box->material.Set(Text(child, u"material"));
    // Absent cell attributes keep the text box defaults; "50%" stores 0.5 and sets the matching
    // in-percent flag.
    Percent(child, u"cellwidth", box->width, &box->widthinpercent);
    Percent(child, u"cellheight", box->height, &box->heightinpercent);
    Percent(child, u"cellspacing", box->spacing, &box->spacinginpercent);
    Percent(child, u"cellpadding", box->padding, &box->paddinginpercent);
    if (Has(child, u"distribution")) box->distribution = Words(Text(child, u"distribution"), DISTRIBUTIONS);
    // A text box the table refuses fails the texts section and the whole load.
    if (!textboxes.Add(&box->name, box))
    {
      delete box;
      return false;
    }
  }
  return true;
}

bool GRPFILE3DXML::ProcessAudio(XFILEXMLELEMENT* element)
{
  FOREACHCHILD(element, child)
  {
    if (Named(child, u"definitions"))
    {
      // ProcessDefinitions returns true, so this check never stops the section.
      if (!ProcessDefinitions(child)) return false;
    }
    else if (Named(child, u"media"))
      ProcessMedia(child);
    else if (Named(child, u"sounds"))
    {
      // Reset per sounds element, so the last one in the document wins; a sounds element without
      // the attribute gives 1.
      mastervolume = 1.0f;
      Percent(child, u"mastervolume", mastervolume);
      // Sounds look samples up in the media table, so media must come before sounds in the
      // document for samples to be found.
      ProcessSounds(child);
    }
  }
  return true;
}

bool GRPFILE3DXML::ProcessMedia(XFILEXMLELEMENT* element)
{
  FOREACHCHILD(element, child)
    if (Named(child, u"playlist") && Has(child, u"name")) ProcessPlaylist(child);
  return true;
}

bool GRPFILE3DXML::ProcessPlaylist(XFILEXMLELEMENT* element)
{
  // Every sample records the name of the playlist it sits in.
  XSTRING playlist = Text(element, u"name");
  FOREACHCHILD(element, child)
  {
    if (!Named(child, u"sample")) continue;
    MEDIA* sample = new (std::nothrow) MEDIA();
    if (!sample) continue;
    if (Has(child, u"id"))
    {
      sample->name.Set(Text(child, u"id"));
      sample->id = GetDefinition(sample->name.Get());
    }
    sample->file.Set(Text(child, u"file"));
    Percent(child, u"volume", sample->volume);
    sample->playlist.Set(playlist);
    // Media are keyed by definition id; a sample without id keeps MEDIA's starting id.
    if (!media.Add(sample->id, sample)) delete sample;
  }
  return true;
}

bool GRPFILE3DXML::ProcessSounds(XFILEXMLELEMENT* element)
{
  sounds.SetAllowDuplicates(true);
  // A group without an id keeps the layer of the group before it; before any such group it is 0
  // with an empty name.
  unsigned int layerid = 0;
  XSTRING layername;
  FOREACHCHILD(element, group)
  {
    if (Has(group, u"id"))
    {
      layername.Set(Text(group, u"id"));
      layerid = GetDefinition(layername.Get());
    }
    FOREACHCHILD(group, child)
    {
      if (!Named(child, u"sound")) continue;
      SOUND* sound = new (std::nothrow) SOUND();
      if (!sound) continue;
      sound->layername.Set(layername);
      sound->layerid = layerid;
      if (Has(child, u"sample"))
      {
        sound->name.Set(Text(child, u"sample"));
        // An unknown sample name gives 0 from GetDefinition.
        sound->mediaid = (int)GetDefinition(sound->name.Get());
        if (sound->mediaid == -1)
        {
          delete sound;
          continue;
        }
        // A sample that is not in the media table gives no volume.
        sound->mediavolume = 0.0f;
        if (MEDIA* sample = media.Get((unsigned int)sound->mediaid))
        {
          sound->file.Set(sample->file);
          sound->playlist.Set(sample->playlist);
          sound->mediavolume = sample->volume;
        }
      }
      else if (Has(child, u"name"))
      {
        sound->playlist.Set(Text(child, u"name"));
        // A sound named by playlist takes its media id straight from the default attribute,
        // without a definition lookup.
        sound->mediaid = Int(child, u"default");
      }
      sound->mode = Keyword(Text(child, u"type"), SOUNDTYPES, sound->mode);
      if (Has(child, u"frame")) sound->frame = Float(child, u"frame");
      if (Has(child, u"end")) sound->end = Float(child, u"end");
      // A '+' anywhere in frame or end (such as frame="+10") marks the sound relative.
      if (Text(child, u"frame").FindCharacter(u'+') != -1 || Text(child, u"end").FindCharacter(u'+') != -1)
        sound->relative = true;
      Percent(child, u"volume", sound->volume);
      sound->loop = Bool(child, u"loop");
      sound->passes = Int(child, u"passes");
      sound->remote = Bool(child, u"isremote");
      // Local is only changed when the attribute is present; otherwise it keeps SOUND's starting
      // value.
      if (Has(child, u"islocal")) sound->local = Text(child, u"islocal").ConvertToBoolean();
      if (!sounds.Add(sound)) delete sound;
    }
  }
  return true;
}

// ---- Behaviour sections --------------------------------------------------------------------

int GRPFILE3DXML::OverlayStatus(const XSTRING& text, int other) { return Keyword(text, OVERLAYSTATUSES, other); }

bool GRPFILE3DXML::ProcessStates(XFILEXMLELEMENT* element)
{
  // States go to the last controller, commands to the first.
  AI::CONTROLLER* controller = LastController();
  // The default state is set when the element has any attribute; without a default attribute its
  // empty name gives id 0.
  if (element->GetNAttributes() > 0)
  {
    unsigned int id = GetDefinition(Text(element, u"default").Get());
    if (controller) controller->SetDefaultState(id);
  }
  FOREACHCHILD(element, child)
  {
    if (!Has(child, u"id")) continue;
    XSTRING name = Text(child, u"id");
    unsigned int id = GetDefinition(name.Get());
    AI::STATE* state = new (std::nothrow) AI::STATE(id, name.Get());
    if (!state) continue;
    int index = 0;
    // The index found for animations is passed on so the transitions search continues from there;
    // without animations it restarts from 0.
    if (XFILEXMLELEMENT* animations = document.SearchElement(XSTRING(u"animations"), index, child))
      ProcessAnimations(animations, state);
    else
      index = 0;
    if (XFILEXMLELEMENT* transitions = document.SearchElement(XSTRING(u"transitions"), index, child))
      ProcessTransitions(transitions, state);
    // A state is fully read before this check, so a repeated id or a missing controller discards
    // it together with its animations.
    if (!controller || controller->GetStates()->Find(id) != -1)
    {
      Output(4, u"GRPFILE3DXML::ProcessStates: state redefinition %s", name.Get());
      delete state;
      continue;
    }
    if (!controller->AddState(id, state)) delete state;
  }
  return true;
}

bool GRPFILE3DXML::ProcessAnimations(XFILEXMLELEMENT* element, AI::STATE* state)
{
  FOREACHCHILD(element, child)
  {
    if (!Has(child, u"id")) continue;
    XSTRING name = Text(child, u"id");
    unsigned int stack = GetDefinition(name.Get());
    int loops = Int(child, u"loops");
    // A missing milestone is stored as -1.
    int milestone = Has(child, u"milestone") ? Int(child, u"milestone") : -1;
    AI::ANIMATION* animation = new (std::nothrow) AI::ANIMATION(stack, loops, milestone);
    if (!animation) continue;
    animation->GetName()->Set(name);
    // An animation the state refuses is deleted before any further setup.
    if (!state->AddAnimation(animation))
    {
      delete animation;
      continue;
    }
    animation->SetOnStart(0);
    animation->SetOnEnd(0);
    // Unknown accept words give 0, the same as "never".
    animation->SetAccept(Keyword(Text(child, u"accept"), ACCEPTS, 0));
    animation->SetOnStart(Action(child, u"onStart"));
    animation->SetOnEnd(Action(child, u"onEnd"));
    // Attached entries: every child, comment nodes included.
    for (int c = 0; c < child->GetNElements(); c++)
    {
      XFILEXMLELEMENT* entry = child->GetElement(c);
      if (!entry) continue;
      if (!Has(entry, u"id"))
      {
        // Children without an id, comment nodes among them, are logged and skipped.
        Output(4, u"GRPFILE3DXML::ProcessAnimations definicion desconocida : %s", u"");
        continue;
      }
      unsigned int id = GetDefinition(Attribute(entry, u"id"));
      // An attached entry defaults to one pass and milestone -1.
      int passes = Has(entry, u"passes") ? Int(entry, u"passes") : 1;
      int mark = Has(entry, u"milestone") ? Int(entry, u"milestone") : -1;
      AI::ANIMATION* attached = new (std::nothrow) AI::ANIMATION(id, passes, mark);
      if (attached && !animation->AddAttached(attached)) delete attached;
    }
  }
  return true;
}

bool GRPFILE3DXML::ProcessTransitions(XFILEXMLELEMENT* element, AI::STATE* state)
{
  FOREACHCHILD(element, child)
  {
    if (!Has(child, u"id")) continue;
    // Only transition and reject children count; other names are skipped.
    bool transition = Named(child, u"transition");
    if (!transition && !Named(child, u"reject")) continue;
    unsigned int id = GetDefinition(Attribute(child, u"id"));
    if (transition)
      state->GetTransitions()->Add(id);
    else
      state->GetRejections()->Add(id);
  }
  return true;
}

bool GRPFILE3DXML::ProcessOverlays(XFILEXMLELEMENT* element)
{
  FOREACHCHILD(element, child)
  {
    // Every non-comment child becomes an overlay, whatever its element name.
    OVERLAY* overlay = new (std::nothrow) OVERLAY();
    if (!overlay) return false;
    if (Has(child, u"id"))
    {
      overlay->name.Set(Text(child, u"id"));
      overlay->id = GetDefinition(overlay->name.Get());
    }
    // An unknown status word gives 6, the same as "inactive"; an absent status keeps OVERLAY's
    // starting value.
    if (Has(child, u"status")) overlay->status = OverlayStatus(Text(child, u"status"), 6);
    FOREACHCHILD(child, part)
    {
      if (!Has(part, u"id")) continue;
      if (Named(part, u"requires"))
        overlay->requirements.Add(GetDefinition(Attribute(part, u"id")));
      else if (Named(part, u"attach"))
      {
        unsigned int id = GetDefinition(Attribute(part, u"id"));
        // An attachment whose status is absent or unknown gets 6.
        overlay->attachments.Add(id, (unsigned int)OverlayStatus(Text(part, u"status"), 6));
      }
    }
    // A refused overlay is deleted without failing the section.
    if (!overlays.Add(overlay->id, overlay)) delete overlay;
  }
  return true;
}

bool GRPFILE3DXML::ProcessCommands(XFILEXMLELEMENT* element)
{
  // Commands are stored on the first controller.
  AI::CONTROLLER* controller = FirstController();
  FOREACHCHILD(element, child)
  {
    if (Named(child, u"layout"))
    {
      // Layout children only add definitions.
      ProcessDefinitions(child);
      continue;
    }
    if (!Named(child, u"command")) continue;
    // A command without an id gets id 0.
    unsigned int id = Has(child, u"id") ? GetDefinition(Attribute(child, u"id")) : 0;
    // A change-state command with target 0 is made first; the handlers below replace it, and an
    // unknown type keeps this one.
    AI::COMMAND* command = new (std::nothrow) AI::COMMAND(AI::COMMAND_TYPE_CHANGESTATE, id, 0, nullptr);
    if (!command) continue;
    XSTRING type = Text(child, u"type");
    if (type.Compare(u"changestate") == 0)
      ProcessChangeState(child, &command);
    else if (type.Compare(u"changeoverlay") == 0)
      ProcessChangeOverlay(child, &command);
    else if (type.Compare(u"alterproperty") == 0)
      ProcessAlterProperty(child, &command);
    if (!command) continue;
    // Commands the controller refuses, or all of them when there is no controller, are deleted.
    if (!controller || !controller->GetCommands()->Add(command->GetID(), command)) delete command;
  }
  return true;
}

// The command kind and target state are fixed at construction: the command
// is made again with the kind and target the element gives, keeping its id.
static AI::COMMAND* Remake(AI::COMMAND* command, int kind, unsigned int target)
{
  // When the new command cannot be made the old one is kept, so the kind stays change-state.
  AI::COMMAND* made = new (std::nothrow) AI::COMMAND(kind, command->GetID(), target, nullptr);
  if (!made) return command;
  delete command;
  return made;
}

bool GRPFILE3DXML::ProcessChangeState(XFILEXMLELEMENT* element, AI::COMMAND** command)
{
  // The target state comes from the command attribute; without it the target is 0.
  unsigned int target = Has(element, u"command") ? GetDefinition(Attribute(element, u"command")) : 0;
  *command = Remake(*command, AI::COMMAND_TYPE_CHANGESTATE, target);
  return true;
}

bool GRPFILE3DXML::ProcessChangeOverlay(XFILEXMLELEMENT* element, AI::COMMAND** command)
{
  *command = Remake(*command, AI::COMMAND_TYPE_CHANGEOVERLAY, 0);
  FOREACHCHILD(element, child)
  {
    // Overlay names go through definitions; the value is a status word or a plain number, so
    // "started" gives 1 and "7" gives 7.
    unsigned int overlay = GetDefinition(Text(child, u"name").Get());
    XSTRING value = Text(child, u"value");
    int status = Keyword(value, COMMANDSTATUSES, -1);
    if (status == -1) status = (int)value.ConvertToDWord(0, nullptr, true);
    (*command)->GetOverlayStatuses()->Add(overlay, (unsigned int)status);
  }
  return true;
}

bool GRPFILE3DXML::ProcessAlterProperty(XFILEXMLELEMENT* element, AI::COMMAND** command)
{
  *command = Remake(*command, AI::COMMAND_TYPE_ALTERPROPERTY, 0);
  FOREACHCHILD(element, child)
  {
    if (!Has(child, u"name") || !Has(child, u"value")) continue;
    unsigned int variable = GetDefinition(Attribute(child, u"name"));
    XVECTOR<XSTRING*> pieces;
    // The value has the form "type:text": "int:42" splits into "int" and "42" and stores 42;
    // "float:0.5" stores 0.5; a value with no colon or with two gives no value.
    Text(child, u"value").Split(u':', pieces);
    XVARIANT* value = nullptr;
    if (pieces.GetSize() == 2)
    {
      XSTRING* type = pieces.Get(0);
      XSTRING* text = pieces.Get(1);
      value = new (std::nothrow) XVARIANT();
      if (value)
      {
        // A boolean is stored as the integer 1 or 0.
        if (type->Compare(u"bool") == 0)
          *value = text->ConvertToBoolean() ? 1 : 0;
        else if (type->Compare(u"int") == 0)
          *value = text->ConvertToInt(0, nullptr, true);
        else if (type->Compare(u"float") == 0)
          *value = (float)text->ConvertToDouble(0, nullptr, true);
        else if (type->Compare(u"string") == 0)
          *value = *text;
        else if (type->Compare(u"color") == 0)
        {
          GetDefinition(text->Get());
          *value = *text;
        }
        else
        {
          // An unknown type stores nothing for this name.
          delete value;
          value = nullptr;
        }
      }
    }
    // The split pieces are deleted here whether or not a value was made.
    for (uint32_t c = 0; c < pieces.GetSize(); c++) delete pieces.Get(c);
    // A value the command refuses is deleted.
    if (value && !(*command)->GetValues()->Add(variable, value)) delete value;
  }
  return true;
}

#undef FOREACHCHILD

// ---- Clearing ------------------------------------------------------------------------------

void GRPFILE3DXML::Clear()
{
  // Releases everything a load built; called at the end of each Load and by the destructor, so
  // tables never carry over from one load to the next.
  DeleteStrings(head);
  // Definition keys are owned strings; their values are plain numbers.
  for (uint32_t c = 0; c < definitions.GetSize(); c++) delete definitions.GetKey(c);
  definitions.DeleteAll();
  DeleteValues(languages);
  DeleteValues(layers);
  DeleteValues(lights);
  document.DeleteHeaderAttributes();
  document.DeleteAllElements();
  document.DecodeAllLines();
  DeleteValues(textboxes);
  DeleteValues(fonts);
  DeleteValues(overlays);
  DeleteValues(media);
  for (uint32_t c = 0; c < sounds.GetSize(); c++) delete sounds.Get(c);
  sounds.DeleteAll();
  DeleteStrings(layersattributes);
  // Timers are only deleted through the factory; both pointers are cleared so the next Load makes
  // a fresh load timer.
  if (loadtimer && xfactory) xfactory->DeleteTimer(loadtimer);
  loadtimer = nullptr;
  if (timer && xfactory) xfactory->DeleteTimer(timer);
  timer = nullptr;
  document.Close();
}
