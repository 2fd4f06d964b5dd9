// OpenAL sound system and the sound thread.

#include "SNDOpenAL.h"

#include <AL/al.h>
#include <AL/alc.h>

#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XMutex.h"
#include "base/XPath.h"
#include "base/XPathsManager.h"
#include "base/XThread.h"
#include "SNDElement.h"
#include "SNDFactory.h"
#include "SNDFile.h"
#include "SNDInstance.h"
#include "SNDOutputProbe.h"
#include "SNDSource.h"

namespace
{
// Sound names come from scene files: a name may reach into sub-folders of
// the sounds folder, never out of it.
bool IsSafeSoundName(const XCHAR* name)
{
  if (!name || !name[0]) return false;
  const XCHAR* segment = name;
  for (const XCHAR* c = name;; c++)
  {
    if (*c == 0 || *c == u'/' || *c == u'\\')
    {
      // c - segment is the segment's length; each segment is checked at its separator or at the
      // end of the name.
      if (c - segment == 2 && segment[0] == u'.' && segment[1] == u'.') return false;
      if (*c == 0) break;
      segment = c + 1;
    }
  }
  return true;
}

// The first entry whose name equals the text exactly, or null.
template <class ELEMENT>
ELEMENT* FindNamed(XVECTOR<ELEMENT*>& list, const XCHAR* name)
{
  for (uint32_t c = 0; c < list.GetSize(); c++)
  {
    ELEMENT* element = list.Get(c);
    if (element && element->GetName()->Compare(name, false) == 0) return element;
  }
  return nullptr;
}

// Adds the element unless another thread added one of the same name
// meanwhile; the element kept in the list, or null when it could not grow.
// A new element that is not kept is deleted.
template <class ELEMENT>
ELEMENT* AddOnce(XMUTEX* mutex, XVECTOR<ELEMENT*>& list, ELEMENT* element, const XCHAR* name, bool* wasadded = nullptr)
{
  // Only the search and the addition are locked, so a load done without the lock can still lose to
  // a thread that added the same name first.
  if (mutex) mutex->Lock();
  ELEMENT* other = FindNamed(list, name);
  const bool added = !other && list.Add(element);
  if (wasadded) *wasadded = added;
  if (mutex) mutex->UnLock();
  if (added) return element;
  // The element was not kept. Either a same-named one exists and is returned, or the list could
  // not grow and null is returned.
  delete element;
  return other;
}
}  // namespace

SNDOPENAL::SNDOPENAL(SNDFACTORY* factory)
    : device(nullptr), context(nullptr), mastervolume(0.0f), owner(nullptr), nsources(0), thread(nullptr), mutex(nullptr)
{
  // The mutex guards the element lists and source state shared with the sound thread.
  if (xfactory) mutex = xfactory->Create_Mutex();
  owner = factory;
  if (owner) owner->SetSoundSystem(this);

  // Before OpenAL Soft reads its settings at the first device it opens.
  SNDOUTPUTPROBE::ChooseDrivers();
  ALCdevice* opened = alcOpenDevice("");
  // On any failure from here on, the object stays with no sources and no thread, so PlaySound
  // finds no source and returns null.
  if (!opened) return;
  device = opened;
  // alGetError clears OpenAL's pending error state.
  alGetError();
  ALCcontext* made = alcCreateContext(opened, nullptr);
  alGetError();
  context = made;
  if (!made || !alcMakeContextCurrent(made)) return;

  // The pool of sources is fixed; PlaySound never makes more.
  nsources = SNDOPENAL_NSOURCES;
  for (uint32_t c = 0; c < nsources; c++) sources.Add(new SNDOPENALSOURCE(this));
  mastervolume = 1.0f;

  if (xfactory)
  {
    // The thread runs ThreadFunction with this object as its parameter.
    thread = xfactory->Create_Thread(SNDOPENAL_THREADGROUP, u"SNDTHREAD", ThreadFunction, this);
    if (thread) thread->Ini(true);
  }
}

SNDOPENAL::~SNDOPENAL()
{
  if (thread)
  {
    // The sound thread ends first, so no Refill runs while the streams and sources are torn down.
    thread->End();
    if (xfactory) xfactory->Delete_Thread(SNDOPENAL_THREADGROUP, thread);
    thread = nullptr;
  }
  StopAll();
  // Buffers still attached to a source cannot be deleted.
  for (uint32_t c = 0; c < sources.GetSize(); c++)
    if (SNDOPENALSOURCE* source = sources.Get(c); source && !source->IsStreaming()) source->DetachBuffers();

  elements.DeleteContents();
  elements.DeleteAll();
  streams.DeleteContents();
  streams.DeleteAll();
  // The playing list is only emptied; its entries are not deleted here.
  playing.DeleteAll();

  for (uint32_t c = 0; c < sources.GetSize(); c++)
  {
    SNDOPENALSOURCE* source = sources.Get(c);
    if (!source) continue;
    SNDINSTANCE* instance = source->GetInstance();
    // An instance already queued on the factory is deleted there.
    if (instance && !(owner && owner->IsEndedInstance(instance))) delete instance;
    source->SetInstance(nullptr);
    delete source;
  }
  sources.DeleteAll();
  nsources = 0;

  if (device)
  {
    // The context is unbound before it is destroyed, and the device is closed last.
    alcMakeContextCurrent(nullptr);
    if (context) alcDestroyContext(static_cast<ALCcontext*>(context));
    alcCloseDevice(static_cast<ALCdevice*>(device));
  }
  device = nullptr;
  context = nullptr;

  if (mutex && xfactory) xfactory->Delete_Mutex(mutex);
  mutex = nullptr;
  // The factory is detached only if it still points at this system.
  if (owner && owner->GetSoundSystem() == this) owner->SetSoundSystem(nullptr);
  owner = nullptr;
}

void SNDOPENAL::Lock()
{
  if (mutex) mutex->Lock();
}

void SNDOPENAL::UnLock()
{
  if (mutex) mutex->UnLock();
}

void SNDOPENAL::Ini()
{
  // Ini and End form a pair: Ini registers for sound events and attaches to the factory, End stops
  // every source and undoes both.
  RegisterEvent(SNDEVENT_TYPE);
  if (owner) owner->SetSoundSystem(this);
}

void SNDOPENAL::End()
{
  StopAll();
  DeRegisterEvent(SNDEVENT_TYPE);
  if (owner) owner->SetSoundSystem(nullptr);
}

SNDOPENALELEMENT* SNDOPENAL::FindElement(const XCHAR* name)
{
  Lock();
  SNDOPENALELEMENT* found = FindNamed(elements, name);
  UnLock();
  return found;
}

SNDOPENALSTREAMELEMENT* SNDOPENAL::FindStream(const XCHAR* name)
{
  Lock();
  SNDOPENALSTREAMELEMENT* found = FindNamed(streams, name);
  UnLock();
  return found;
}

SNDELEMENT* SNDOPENAL::GetFile(const XCHAR* name, bool stream)
{
  // Looks in the stream list or the plain list, each under the lock; one name can be in both.
  if (!name) return nullptr;
  if (stream) return FindStream(name);
  return FindElement(name);
}

SNDELEMENT* SNDOPENAL::AddFile(const XCHAR* name, bool stream)
{
  if (!name || !owner) return nullptr;
  if (!IsSafeSoundName(name))
  {
    XTRACE_PRINTCOLOR(0x84, u"Couldn't load %s", name);
    return nullptr;
  }

  XPATH path;
  // The name is resolved inside the sounds section of the paths manager.
  path.Create(XPATHSMANAGERSECTIONTYPE_SOUNDS, 1, name);

  if (!stream)
  {
    // An already loaded name returns at once. Two threads loading the same new name both decode
    // it, and AddOnce keeps the first.
    if (SNDOPENALELEMENT* existing = FindElement(name))
    {
      XTRACE_PRINTCOLOR(0x80, u"File already Loaded:  %s", name);
      return existing;
    }
    SNDFILE* file = owner->CreateFile();
    if (!file) return nullptr;
    // Decoding runs without the lock, so that the sound thread keeps
    // feeding the streams meanwhile.
    if (!file->Load(path, name, false))
    {
      XTRACE_PRINTCOLOR(0x84, u"Couldn't load %s", path.Get());
      owner->DeleteFile(file);
      return nullptr;
    }
    SNDOPENALELEMENT* element = new SNDOPENALELEMENT();
    // An element without a buffer, or whose buffer's name is 0, is refused, and the decoded file
    // is freed.
    if (!element->GetBuffer() || !element->GetBuffer()->GetName())
    {
      XTRACE_PRINTCOLOR(0x84, u"Couldn't load %s", path.Get());
      delete element;
      owner->DeleteFile(file);
      return nullptr;
    }
    element->SetFile(file);
    element->SetDuration(file->GetDuration());
    if (file->GetChannels() == 0)
      XTRACE_PRINTCOLOR(0x84, u" SNDOPENAL::AddFile: Exception using 0 channels to set samples");
    else
      element->SetSamples(file->GetSamples() / file->GetChannels());
    // The file is deleted once the element has been set up from it.
    element->ForgetFile();
    owner->DeleteFile(file);

    bool added = false;
    SNDOPENALELEMENT* kept = AddOnce(mutex, elements, element, name, &added);
    if (added) XTRACE_PRINTCOLOR(0x81, u"File %s Loaded", name);
    return kept;
  }

  // Streams load with the codec kept open and no PCM decoded; an existing stream of that name is
  // returned instead.
  if (SNDOPENALSTREAMELEMENT* existing = FindStream(name)) return existing;
  SNDOPENALSTREAMELEMENT* element = new SNDOPENALSTREAMELEMENT();
  SNDFILE* file = owner->CreateFile();
  if (!file)
  {
    delete element;
    return nullptr;
  }
  if (!file->Load(path, name, true))
  {
    XTRACE_PRINTCOLOR(0x84, u"Couldn't load %s", name);
    owner->DeleteFile(file);
    delete element;
    return nullptr;
  }
  element->SetFile(file);

  return AddOnce(mutex, streams, element, name);
}

SNDSTREAMELEMENT* SNDOPENAL::CreateStreamElement()
{
  // A stream element with no file and no name, fed through AddData. Name lookups never find it.
  SNDOPENALSTREAMELEMENT* element = new SNDOPENALSTREAMELEMENT();
  Lock();
  const bool added = streams.Add(element);
  UnLock();
  if (added) return element;
  delete element;
  return nullptr;
}

SNDINSTANCE* SNDOPENAL::PlaySound(SNDELEMENT* element)
{
  if (!element) return nullptr;

  SNDOPENALSOURCE* source = nullptr;
  // Takes the first source that is stopped and holds no element; a null slot is traced and
  // skipped.
  for (uint32_t c = 0; c < nsources && !source; c++)
  {
    SNDOPENALSOURCE* candidate = sources.Get(c);
    if (!candidate)
    {
      XTRACE_PRINTCOLOR(0x84, u"SNDOPENAL::PlaySound : Executing a NULL source");
      continue;
    }
    if (candidate->IsStopped() && !candidate->GetElement()) source = candidate;
  }
  if (!source)
  {
    XTRACE_PRINTCOLOR(0x84, u"No available Source : %s", element->GetName()->Get());
    return nullptr;
  }

  // The started event goes only to the new instance; it is not posted to observers.
  SNDEVENT started(this);
  started.SetKind(SNDEVENT_KIND_STARTED);
  started.SetElement(element);

  if (element->IsStream())
  {
    SNDOPENALSTREAMELEMENT* stream = dynamic_cast<SNDOPENALSTREAMELEMENT*>(element);
    if (!stream) return nullptr;
    // A stream has one queue: a second play moves it to the new source and
    // ends the playing under way as if it had run out (its instance is told
    // and deleted, the decoder renewed), so the new one starts from the
    // beginning.
    SNDOPENALSOURCE* current = stream->GetSource();
    // Only a source that still holds this stream is ended. EndStream takes the lock itself, so it
    // runs before the lock below.
    if (current && current->GetElement() == stream) EndStream(current);
    Lock();
    source->DetachBuffers();
    stream->SetSource(source);
    source->SetElement(stream);
    source->SetVolume(stream->GetVolume());
    // A looping queue never hands its buffers back, so a stream source
    // does not loop: the sound thread starts the file again instead.
    source->SetLoop(false);
    source->SetPitch(stream->GetPitch());
    source->SetStreaming(true);
    SNDSTREAMINSTANCE* instance = new SNDSTREAMINSTANCE(owner, source, stream);
    // The loop flag is fixed now, so later changes to the element's loop do not affect this
    // playing.
    instance->SetLooping(stream->IsLoop());
    source->SetInstance(instance);
    // EndStream deletes a stream instance itself, so the instance is not queued on the factory.
    instance->SetDeleteOnEnd(false);
    UnLock();
    started.SetInstance(instance);
    instance->HandleEvent(&started);
    return instance;
  }

  SNDOPENALELEMENT* plain = dynamic_cast<SNDOPENALELEMENT*>(element);
  if (!plain) return nullptr;
  // A plain element can play on several sources at once. AddSource records this one before
  // PlayOnSource starts it, and the source's loop and pitch are set afterwards.
  plain->AddSource(source);
  source->SetElement(plain);
  source->SetVolume(plain->GetVolume());
  plain->PlayOnSource();
  source->SetLoop(plain->IsLoop());
  source->SetPitch(plain->GetPitch());
  SNDINSTANCE* instance = new SNDINSTANCE(owner, source, plain);
  source->SetInstance(instance);
  started.SetInstance(instance);
  instance->HandleEvent(&started);
  return instance;
}

void SNDOPENAL::StopSound(SNDELEMENT* element)
{
  if (!element || element->IsStream()) return;
  SNDOPENALELEMENT* plain = dynamic_cast<SNDOPENALELEMENT*>(element);
  // Only the source FindSource returns is stopped, even if the element plays on several.
  SNDOPENALSOURCE* source = plain ? plain->FindSource() : nullptr;
  if (!source) return;
  source->Stop();
  if (SNDINSTANCE* instance = source->GetInstance())
  {
    SNDEVENT event(this);
    event.SetKind(SNDEVENT_KIND_STOPPED);
    event.SetElement(element);
    event.SetInstance(instance);
    // The stopped event ends the instance, which queues itself on the factory when set to delete
    // on end. The source then forgets it, so Update reports no second end.
    instance->HandleEvent(&event);
    source->SetInstance(nullptr);
  }
}

SNDINSTANCE* SNDOPENAL::PauseSound(SNDELEMENT* element)
{
  if (!element || element->IsStream()) return nullptr;
  SNDOPENALELEMENT* plain = dynamic_cast<SNDOPENALELEMENT*>(element);
  SNDOPENALSOURCE* source = plain ? plain->FindSource() : nullptr;
  // Only a playing source is paused. Its instance is returned and may be null.
  if (!source || !source->IsPlaying()) return nullptr;
  source->Pause();
  return source->GetInstance();
}

bool SNDOPENAL::IsAnyPlaying()
{
  bool any = false;
  Lock();
  for (uint32_t c = 0; c < nsources && !any; c++)
  {
    SNDOPENALSOURCE* source = sources.Get(c);
    if (source && source->IsPlaying()) any = true;
  }
  UnLock();
  return any;
}

void SNDOPENAL::StopAll()
{
  Lock();
  // Instances are not told here. On its next pass Update reports each stopped plain source as
  // ended, and the sound thread marks stopped streams as no longer playing.
  playing.DeleteAll();
  for (uint32_t c = 0; c < nsources; c++)
    if (SNDOPENALSOURCE* source = sources.Get(c)) source->Stop();
  UnLock();
}

void SNDOPENAL::SetMasterVolume(float volume)
{
  // Gains come from each source's own volume, so a master volume of 0 on
  // the way loses nothing.
  for (uint32_t c = 0; c < nsources; c++)
    if (SNDOPENALSOURCE* source = sources.Get(c)) source->ApplyMasterVolume(volume);
  mastervolume = volume;
}

void SNDOPENAL::ReportEnd(SNDOPENALSOURCE* source)
{
  // Observers get the event through PostEvent, then the instance gets it directly and may queue
  // itself for deletion. Clearing the source's instance keeps the end from being reported twice.
  SNDINSTANCE* instance = source->GetInstance();
  SNDEVENT event(this);
  event.SetKind(SNDEVENT_KIND_STOPPED);
  event.SetElement(source->GetElement());
  event.SetInstance(instance);
  PostEvent(&event);
  if (instance)
  {
    instance->HandleEvent(&event);
    source->SetInstance(nullptr);
  }
}

void SNDOPENAL::EndStream(SNDOPENALSOURCE* source)
{
  // The lock keeps the sound thread from refilling the queue while it is emptied.
  Lock();
  SNDOPENALSTREAMELEMENT* stream = dynamic_cast<SNDOPENALSTREAMELEMENT*>(source->GetElement());
  if (stream) stream->UnqueueAll();
  source->SetLoop(false);
  source->SetPitch(1.0f);
  source->SetStreaming(false);
  // The instance is taken before ReportEnd clears it from the source, so it can still be deleted
  // below.
  SNDINSTANCE* instance = source->GetInstance();
  ReportEnd(source);
  // Nobody else deletes a stream instance: it goes with the end of its
  // stream.
  if (instance && !instance->GetDeleteOnEnd()) delete instance;
  source->SetElement(nullptr);
  source->Stop();
  if (stream)
  {
    stream->SetSource(nullptr);
    // A new decoder makes the next play of this stream start at the beginning of the file.
    if (SNDFILE* file = stream->GetFile()) file->CreateCodec();
  }
  UnLock();
}

void SNDOPENAL::Update()
{
  // A streaming source ends when its instance is gone or Refill has marked it not playing. A plain
  // source ends when OpenAL no longer plays it but it still holds an element.
  for (uint32_t c = nsources; c > 0; c--)
  {
    SNDOPENALSOURCE* source = sources.Get(c - 1);
    if (!source) continue;
    if (source->IsStreaming())
    {
      SNDINSTANCE* instance = source->GetInstance();
      if ((!instance || !instance->IsPlaying()) && source->GetElement()) EndStream(source);
      continue;
    }
    if (source->IsPlaying() || !source->GetElement()) continue;
    // Loop and pitch are reset so that the source's next element starts with neutral settings.
    source->SetLoop(false);
    source->SetPitch(1.0f);
    if (source->GetInstance()) ReportEnd(source);
    source->SetElement(nullptr);
    source->Stop();
  }
}

void SNDOPENAL::ThreadFunction(void* param)
{
  SNDOPENAL* system = static_cast<SNDOPENAL*>(param);
  if (!system) return;
  // Each call makes one pass over all streams under the lock and refills those whose source has an
  // instance still playing. AddFile decodes outside this lock, so a long load does not hold up the
  // refills.
  system->Lock();
  for (uint32_t c = 0; c < system->streams.GetSize(); c++)
  {
    SNDOPENALSTREAMELEMENT* stream = system->streams.Get(c);
    SNDOPENALSOURCE* source = stream ? stream->GetSource() : nullptr;
    if (!source || !source->IsInstancePlaying()) continue;
    if (SNDSTREAMINSTANCE* instance = dynamic_cast<SNDSTREAMINSTANCE*>(source->GetInstance())) instance->Refill();
  }
  system->UnLock();
}
