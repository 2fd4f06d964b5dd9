// The build of an XML scene: layers through nested front ends, stack
// settings and milestones, sounds, overlays, text boxes on locators, light
// adjustments, strings, stack activation, the default state and play.
#include <new>

#include "GRPFile3DXML.h"
#include "base/XDebugCtrl.h"
#include "base/XPath.h"
#include "base/XPathsManager.h"
#include "graphic/images/GRPFont.h"
#include "graphic/render/GRPShader.h"
#include "graphic/render/GRPTextBox.h"
#include "graphic/scene/AILogic.h"
#include "graphic/scene/AIState.h"
#include "graphic/scene/GRPAnimationControl.h"
#include "graphic/scene/GRPAnimationStack.h"
#include "graphic/scene/GRPAnimationStackMilestone.h"
#include "graphic/scene/GRPLight.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"
#include "graphic/scene/GRPUserDataContainer.h"
#include "graphic/scene/XLoader.h"

// Runs the build in order: layers, sounds, overlays, text boxes, lights, text refresh, stack
// activation, strings, default state and play. It returns true whatever the steps report.
bool GRPFILE3DXML::BuildScene()
{
  // The layer phase counts 200 units per layer, so three layers give a total of 600.
  if (task) task->SetTotal((float)(layers.GetSize() * 200));
  LoadLayers();
  if (task)
  {
    // The total is reset for the sound phase and half of it is marked done at once. Each sample in
    // LoadModel then adds 100, so four samples run from 400 to 800.
    task->SetTotal((float)(media.GetSize() * 200));
    task->AddProgress((float)(media.GetSize() * 100));
  }
  LoadModel();
  BuildOverlays();

  GRPSHADERLIBRARY* shaders = GRPSHADERLIBRARY::GetInstance();
  // Each text box record is keyed by the name of a locator node in the object. A record with no
  // such node is skipped and stays unused.
  for (uint32_t c = 0; object && c < textboxes.GetSize(); c++)
  {
    TEXTBOX* box = textboxes.GetElement(c);
    GRPNODE* locator = object->FindNode(box->name.Get());
    if (!locator) continue;
    // When a text element of that name already exists, it is kept and the box is skipped with an
    // error line.
    if (object->FindTextElement(box->name.Get()))
    {
      Output(4, u"Error when creating additional textbox : %s , locator not found on object", box->name.Get());
      continue;
    }
    // The box settings are written into the locator's user data before the text is created from
    // that same locator.
    GRPUSERDATACONTAINER* data = locator->GetUserData();
    data->Set(u"Font", box->font.Get());
    data->Set(u"UserMask", box->mask.Get());
    data->Set(u"Align", box->align.Get());
    data->Set(u"UserValue", box->value.Get());
    data->Set(u"Material", box->material.Get());
    data->Set(u"Color", box->colour.Get());
    // The box counts as used even if no text element is created from it.
    box->used = true;
    GRPTEXTELEMENT* text = object->CreateTextFromLocator(locator);
    if (!text) continue;
    if (shaders)
    {
      GRPMATERIAL* material = text->GetNode() ? text->GetNode()->GetMaterial() : nullptr;
      // The key is "DOT" when the text node's material has a layer 0, and "DDF" otherwise,
      // including when there is no node or material.
      text->SetProgram(shaders->GetProgramByKey(material && material->GetLayer(0) ? "DOT" : "DDF"));
    }
    // Percent values scale the font's space advance. Spacing 0.1 with an advance of 20 gives 2.0,
    // while a non-percent 0.1 stays 0.1. Without a font, every percent value becomes 0.
    float blank = text->GetFont() ? text->GetFont()->GetSpaceAdvance() : 0.0f;
    GRPARRAYALIGNTOOL* tool = text->GetAlignTool();
    tool->spacing = GRPPOINT(box->spacinginpercent ? box->spacing * blank : box->spacing, 0.0f, 0.0f);
    tool->fixedstep = GRPPOINT(box->widthinpercent ? box->width * blank : box->width, 0.0f, 0.0f);
    text->SetAlignFlags((int)box->distribution);
  }

  ApplyLights();

  // Every text element of the object is refreshed, including those that came from the layer files,
  // not just the boxes made above.
  if (object)
    for (uint32_t c = 0; c < object->GetTextElements()->GetSize(); c++)
      if (GRPTEXTELEMENT* text = object->GetTextElements()->Get(c)) text->Update(true);

  // Each layer's stack is found by the layer id it was loaded under, and its active state and flag
  // are both set from the layer's status.
  GRPANIMATIONCONTROL* control = object ? object->GetAnimationControl() : nullptr;
  for (uint32_t c = 0; control && c < layers.GetSize(); c++)
  {
    LAYER* layer = layers.GetElement(c);
    if (GRPANIMATIONSTACK* stack = control->GetStack(layer->id))
    {
      stack->SetActive(layer->status);
      stack->SetActiveFlag(layer->status ? 1 : 0);
    }
  }

  ApplyStrings();

  // The default state is entered on the last controller, after overlays and strings are in place.
  if (AI::CONTROLLER* controller = LastController()) controller->GoToDefaultState();
  if (control) control->Play();
  return true;
}

// A single front end loads every layer into the same object, each under the layer id as animation
// stack id. Loading stops at the first failure. Speeds, loop modes and milestones are applied only
// when no layer failed.
bool GRPFILE3DXML::LoadLayers()
{
  GRPFILE3D* frontend = new (std::nothrow) GRPFILE3D();
  if (!frontend) return false;
  if (task) frontend->SetTask(task);
  frontend->SetObject(object);
  frontend->SetVerbose(verbose);
  frontend->SetLoadFlags(GRPFILE3D_LOADFLAG_ALL);

  Output(0, u"Starting Load");
  // An installed layer loader replaces the front end's Load with the same path, flags and stack
  // id.
  LAYERLOADER stub = GetLayerLoader();
  bool ok = true;
  for (uint32_t c = 0; c < layers.GetSize(); c++)
  {
    // A cancelled task ends the loop with ok still true, so the stack settings below still reach
    // the stacks that exist.
    if (task && task->IsEnd()) break;
    LAYER* layer = layers.GetElement(c);
    frontend->SetLoadFlags(layer->loadflags);
    frontend->SetAnimationStackId((int)layer->id);
    XPATH path;
    path.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 1, layer->file.Get());
    Output(0, u"Loading layer[%d]: %s", (int)c, layer->file.Get());
    bool loaded;
    if (stub)
      loaded = stub(this, path.Get(), layer->loadflags, layer->id);
    else
      loaded = frontend->Load(path.Get()) != nullptr;
    if (!loaded)
    {
      Output(4, u"    Error loading layer[%d]: %s", (int)c, layer->file.Get());
      ok = false;
      // Later layers stay unloaded and unused, and no stack gets its settings.
      break;
    }
    layer->used = true;
  }

  if (ok)
  {
    GRPANIMATIONCONTROL* control = object ? object->GetAnimationControl() : nullptr;
    for (uint32_t c = 0; control && c < layers.GetSize(); c++)
    {
      LAYER* layer = layers.GetElement(c);
      // A layer whose load produced no stack under its id is skipped.
      GRPANIMATIONSTACK* stack = control->GetStacks()->Get(layer->id);
      if (!stack) continue;
      stack->SetSpeed((float)layer->speed);
      stack->SetLoopMode(layer->loopmode);
      // The grow step is the milestone count, so the stack's list grows in one step.
      if (layer->milestones.GetSize()) stack->GetMilestones()->SetGrowStep(layer->milestones.GetSize());
      for (uint32_t m = 0; m < layer->milestones.GetSize(); m++)
      {
        MILESTONE* record = layer->milestones.Get(m);
        GRPANIMATIONSTACKMILESTONE* milestone = new (std::nothrow) GRPANIMATIONSTACKMILESTONE();
        if (!milestone) continue;
        milestone->SetTag((int64_t)record->id);
        milestone->SetName(record->name.Get());
        milestone->SetType(record->type);
        milestone->SetActive(record->active);
        milestone->SetPasses(record->passes);
        milestone->SetStartFrame(record->start);
        milestone->SetEndFrame(record->end);
        milestone->SetValue(0.0f);
        record->used = true;
        // A milestone the stack refuses is deleted, but its record still counts as used.
        if (!stack->AddMilestone(milestone)) delete milestone;
      }
    }
    if (object && layers.GetSize() > 1) object->LinkAnimations();
  }

  // Only the front end is freed; the object it loaded into stays with this reader.
  delete frontend;
  return ok;
}

// Registers every media sample through the binder, then makes one listener per sound on its
// layer's stack. It returns false only when the task is cancelled during sample registration.
bool GRPFILE3DXML::LoadModel()
{
  XTRACE_PRINTCOLOR(0x80, u"Loading sound manager sounds");
  GRPFILE3DXMLSOUNDBINDER* binder = GetSoundBinder();
  bool manager = binder && binder->HasManager();
  for (uint32_t c = 0; c < media.GetSize(); c++)
  {
    if (task && task->IsEnd()) return false;
    MEDIA* sample = media.GetElement(c);
    if (manager) binder->AddSample(sample->file, sample->playlist);
    if (task)
    {
      task->AddProgress(100.0f);
      task->UpdatePercent();
    }
  }

  GRPANIMATIONCONTROL* control = object ? object->GetAnimationControl() : nullptr;
  const uint32_t n = sounds.GetSize();
  for (uint32_t i = 0; i < n; i++)
  {
    SOUND* sound = sounds.Get(i);
    sound->used = true;
    // Without an animation control, only the first sound is marked used before the loop ends.
    if (!control) break;
    GRPANIMATIONSTACK* stack = control->GetStacks()->Get(sound->layerid);
    if (!stack) continue;
    // Mode 8 is the playlist mode. Any other sound with media id 0 makes no listener.
    if (sound->mediaid == 0 && sound->mode != 8) continue;

    GRPFILE3DXMLLISTENERSETUP setup;
    setup.name.Set(sound->name);
    setup.soundname.Set(sound->file);
    float localstart = (float)stack->GetLocalStart();
    // Relative frames are offset by the stack's local start: start 100 with frame 5 and end 20
    // gives 105 to 120.
    setup.startframe = sound->relative ? localstart + sound->frame : sound->frame;
    setup.endframe = sound->relative ? localstart + sound->end : sound->end;
    setup.mode = sound->mode;
    float mediavolume = sound->mediavolume;
    // In playlist mode, the volume ignores the sound's media and the setup lists every media of
    // the same playlist in table order. The media id becomes the selected entry.
    if (sound->mode == 8)
    {
      mediavolume = 1.0f;
      for (uint32_t m = 0; m < media.GetSize(); m++)
      {
        MEDIA* sample = media.GetElement(m);
        if (sample->playlist.Compare(sound->playlist) != 0) continue;
        setup.ids.Add(sample->id);
        setup.files.Add(&sample->file);
      }
      setup.selected = (unsigned int)sound->mediaid;
    }
    // For example, volume 0.5, master 0.8 and media 1.0 give 0.4.
    setup.volume = sound->volume * mastervolume * mediavolume;
    setup.loop = sound->loop;
    setup.passes = sound->passes;
    setup.local = sound->local;
    setup.remote = sound->remote;
    setup.groupname.Set(sound->playlist);
    setup.tag = (int64_t)stack->GetID();

    Output(3, u"[%d / %d]  SND->INIT %s %s", (int)i, (int)n, stack->GetName()->Get(), sound->file.Get());
    bool loaded = false;
    GRPANIMATIONSTACKMILESTONE* listener = binder ? binder->CreateListener(setup, loaded) : nullptr;
    // A listener is kept only when it exists, its sound bound (or the mode is playlist), and the
    // stack accepts it. Any other listener is deleted.
    if (listener && (sound->mode == 8 || loaded) && stack->AddMilestone(listener))
      Output(3, u"[%d / %d]  loaded ", (int)i, (int)n);
    else
    {
      Output(4, u" GRPFILE3DXML::LoadModel() : %s Unable to load sound %s", stack->GetName()->Get(),
             sound->file.Get());
      delete listener;
    }
  }
  Output(3, u"Sound finished!");
  return true;
}

// Each overlay record updates the controller's overlay of the same id, or else a new overlay.
// Requirements and attachments are appended to whatever the overlay already holds.
bool GRPFILE3DXML::BuildOverlays()
{
  AI::CONTROLLER* controller = LastController();
  for (uint32_t c = 0; c < overlays.GetSize(); c++)
  {
    OVERLAY* record = overlays.GetElement(c);
    AI::OVERLAY* overlay = controller ? controller->GetOverlays()->Get(record->id) : nullptr;
    bool made = false;
    if (!overlay)
    {
      overlay = new (std::nothrow) AI::OVERLAY(record->id, record->name.Get());
      if (!overlay) continue;
      made = true;
    }
    overlay->SetID(record->id);
    overlay->SetStatus(record->status);
    overlay->SetInitialStatus(record->status);
    overlay->SetName(record->name.Get());
    // The overlay's lists take the record's entries in one allocation each.
    if (record->requirements.GetSize()) overlay->GetRequirements()->SetGrowStep(record->requirements.GetSize());
    for (uint32_t r = 0; r < record->requirements.GetSize(); r++)
      overlay->GetRequirements()->Add(record->requirements.Get(r));
    if (record->attachments.GetSize())
    {
      overlay->GetAttachments()->keys.SetGrowStep(record->attachments.GetSize());
      overlay->GetAttachments()->values.SetGrowStep(record->attachments.GetSize());
    }
    for (uint32_t a = 0; a < record->attachments.GetSize(); a++)
      overlay->GetAttachments()->Add(record->attachments.GetKey(a), record->attachments.GetElement(a));
    // A reused overlay already belongs to the controller and its record is not marked used. A new
    // overlay is deleted when there is no controller or the controller refuses it.
    if (!made) continue;
    if (controller && controller->AddOverlay(record->id, overlay))
      record->used = true;
    else
      delete overlay;
  }
  return true;
}

bool GRPFILE3DXML::ApplyLights()
{
  // The light element carries no name, so a record matches a light only
  // when something gives it one; a nameless record changes nothing.
  for (uint32_t c = 0; object && c < lights.GetSize(); c++)
  {
    // A light is looked up as "Model::" followed by the record name.
    LIGHT* record = lights.GetElement(c);
    if (record->name.IsEmpty()) continue;
    XSTRING name(u"Model::");
    name.Add(record->name);
    GRPLIGHT* light = object->FindLight(name.Get());
    if (!light) continue;
    // The multiplier scales the light's own value, so 1.5 times 2 gives 3. The attenuation terms
    // are added instead: a linear 0.1 plus 0.05 gives 0.15.
    if (record->present & LIGHTBIT_MULTIPLIER) light->SetMultiplier(light->GetMultiplier() * record->multiplier);
    float constant = light->GetConstantAttenuation(), linear = light->GetLinearAttenuation();
    float quadratic = light->GetQuadraticAttenuation(), cubic = light->GetCubicAttenuation();
    if (record->present & LIGHTBIT_CONSTANT) constant += record->constant;
    if (record->present & LIGHTBIT_LINEAR) linear += record->linear;
    if (record->present & LIGHTBIT_QUADRATIC) quadratic += record->quadratic;
    if (record->present & LIGHTBIT_CUBIC) cubic += record->cubic;
    light->SetAttenuation(constant, linear, quadratic, cubic);
    record->used = true;
  }
  return true;
}

// Writes every language's strings, in language order, into the root node's user data. It returns
// false when there is no object or root node.
bool GRPFILE3DXML::ApplyStrings()
{
  GRPNODE* root = object ? object->GetNode() : nullptr;
  if (!root) return false;
  for (uint32_t c = 0; c < languages.GetSize(); c++)
  {
    LANGUAGE* language = languages.GetElement(c);
    for (uint32_t s = 0; s < language->strings.GetSize(); s++)
      root->GetUserData()->Set(language->strings.GetKey(s)->Get(), language->strings.GetElement(s)->Get());
    language->used = true;
  }
  return true;
}
