// Plain and stream elements over OpenAL buffers.

#include "SNDElement.h"

#include "base/XBuffer.h"
#include "SNDFile.h"
#include "SNDSource.h"

SNDELEMENT::SNDELEMENT() : file(nullptr), loop(0), volume(1.0f), pitch(1.0f), duration(0.0f), samples(0), stream(0) {}

SNDOPENALELEMENT::SNDOPENALELEMENT() : buffer(nullptr), lastsource(nullptr)
{
  buffer = new SNDOPENALBUFFER();
  buffer->Generate();
  sources.SetAllowDuplicates(false);
}

SNDOPENALELEMENT::~SNDOPENALELEMENT()
{
  if (buffer)
  {
    buffer->Free();
    delete buffer;
    buffer = nullptr;
  }
  sources.DeleteAll();
  lastsource = nullptr;
}

void SNDOPENALELEMENT::SetLoop(bool value)
{
  SNDELEMENT::SetLoop(value);
  if (SNDOPENALSOURCE* source = FindSource()) source->SetLoop(value);
}

void SNDOPENALELEMENT::SetVolume(float value)
{
  SNDELEMENT::SetVolume(value);
  if (SNDOPENALSOURCE* source = FindSource()) source->SetVolume(value);
}

void SNDOPENALELEMENT::SetPitch(float value)
{
  SNDELEMENT::SetPitch(value);
  if (SNDOPENALSOURCE* source = FindSource()) source->SetPitch(value);
}

void SNDOPENALELEMENT::SetFile(SNDFILE* value)
{
  file = value;
  if (!file) return;
  XBUFFER* pcm = file->GetPCM();
  if (buffer && pcm && pcm->GetSize())
    buffer->SetData(file->GetChannels(), pcm->Get(), static_cast<int>(pcm->GetSize()), static_cast<uint32_t>(file->GetSampleRate()));
  filename = *file->GetName();
  name = *file->GetName();
}

SNDOPENALSOURCE* SNDOPENALELEMENT::FindSource()
{
  for (uint32_t c = 0; c < sources.GetSize(); c++)
  {
    SNDOPENALSOURCE* source = sources.Get(c);
    if (source && source->GetElement() == this) return source;
  }
  return nullptr;
}

void SNDOPENALELEMENT::AddSource(SNDOPENALSOURCE* source)
{
  if (!source) return;
  sources.Add(source);
  lastsource = source;
}

void SNDOPENALELEMENT::PlayOnSource()
{
  if (lastsource) lastsource->PlayBuffer(buffer);
}

SNDOPENALSTREAMELEMENT::~SNDOPENALSTREAMELEMENT()
{
  delete file;
  file = nullptr;
  UnqueueAll();
  source = nullptr;
}

void SNDOPENALSTREAMELEMENT::SetFile(SNDFILE* value)
{
  file = value;
  if (!file) return;
  name = *file->GetName();
  channels = file->GetChannels();
  samplerate = static_cast<uint32_t>(file->GetSampleRate());
}

void SNDOPENALSTREAMELEMENT::Play()
{
  if (source) source->PlayQueued();
}

void SNDOPENALSTREAMELEMENT::AddData(int size, const void* data)
{
  if (size <= 0 || !data || channels == 0 || samplerate == 0) return;
  SNDOPENALBUFFER* buffer = new SNDOPENALBUFFER();
  buffer->Generate();
  buffer->SetData(channels, data, size, samplerate);
  duration.fetch_add(static_cast<float>(static_cast<double>(size) / (2.0 * channels * samplerate)));
  fed = true;
  if (!source || !queued.Add(buffer))
  {
    // Nothing would ever play or free it.
    buffer->Free();
    delete buffer;
    return;
  }
  source->QueueBuffer(buffer);
}

float SNDOPENALSTREAMELEMENT::UnqueueProcessed()
{
  float seconds = 0.0f;
  while (source && queued.GetSize())
  {
    SNDOPENALBUFFER* front = queued.Get(0);
    if (!source->UnqueueProcessedBuffer(front)) break;
    seconds += front->GetSeconds();
    queued.DeleteIndex(0);
    front->Free();
    delete front;
  }
  return seconds;
}

void SNDOPENALSTREAMELEMENT::UnqueueAll()
{
  if (source) source->DetachBuffers();
  for (XLISTDATA<SNDOPENALBUFFER*>* node = queued.GetFirstNode(); node; node = node->next)
  {
    node->element->Free();
    delete node->element;
  }
  queued.DeleteAll();
}
