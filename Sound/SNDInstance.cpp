// Instances, and the stream refill run by the sound thread.

#include "SNDInstance.h"

#include "base/XBuffer.h"
#include "media/MEDIACodec.h"
#include "media/MEDIAFrameReader.h"
#include "SNDElement.h"
#include "SNDFactory.h"
#include "SNDFile.h"
#include "SNDSource.h"

SNDINSTANCE::SNDINSTANCE(SNDFACTORY* factory, SNDSOURCE* source, SNDELEMENT* element)
    : factory(factory), source(source), element(element), playing(true), pausedatend(0), deleteonend(1)
{
}

void SNDINSTANCE::HandleEvent(XEVENT* event)
{
  if (!event || event->GetEventType() != SNDEVENT_TYPE) return;
  if (static_cast<SNDEVENT*>(event)->GetKind() == SNDEVENT_KIND_STARTED) return;
  playing = false;
  pausedatend = (source && source->IsPaused()) ? 1 : 0;
  if (deleteonend && factory) factory->AddEndedInstance(this);
}

bool SNDSTREAMINSTANCE::Refill()
{
  SNDOPENALSTREAMELEMENT* stream = dynamic_cast<SNDOPENALSTREAMELEMENT*>(element);
  SNDOPENALSOURCE* alsource = dynamic_cast<SNDOPENALSOURCE*>(source);
  if (!stream || !alsource) return true;

  SNDFILE* file = stream->GetFile();
  if (!file)
  {
    // Fed through AddData by its owner, who starts it: until then the
    // stream has not ended, however much it holds.
    if (stream->IsFed() && !alsource->IsInitial()) playing = source->IsPlaying();
    return true;
  }

  const float pending = queuedseconds - stream->UnqueueProcessed();
  queuedseconds = pending > 0.0f ? pending : 0.0f;

  MEDIACODEC* codec = file->GetCodec();
  MEDIAFRAMEREADER* reader = codec ? codec->GetFrameReader() : nullptr;
  if (reader && reader->IsEndOfStream() && looping && passbytes)
  {
    // Round again from the beginning of the file.
    passbytes = 0;
    file->CreateCodec();
    codec = file->GetCodec();
    reader = codec ? codec->GetFrameReader() : nullptr;
  }
  if (!reader || reader->IsEndOfStream())
  {
    // A stream shorter than the refill mark starts here, at its end.
    if (!started && stream->GetQueuedCount())
    {
      stream->Play();
      started = true;
    }
    playing = source->IsPlaying();
    return true;
  }

  if (queuedseconds < SNDSTREAMINSTANCE_REFILLSECONDS)
  {
    MEDIAPACKET packet;
    reader->ReadFrame(&packet);
    XBUFFER decoded;
    codec->Decode(&decoded, &packet);
    delete[] packet.data;
    if (decoded.GetSize())
    {
      passbytes += decoded.GetSize();
      const double bytespersecond = 2.0 * stream->GetChannels() * stream->GetSampleRate();
      if (bytespersecond > 0) queuedseconds = queuedseconds + static_cast<float>(decoded.GetSize() / bytespersecond);
      stream->AddData(static_cast<int>(decoded.GetSize()), decoded.Get());
    }
  }

  if (!started)
  {
    if (queuedseconds >= SNDSTREAMINSTANCE_REFILLSECONDS)
    {
      stream->Play();
      playing = true;
      started = true;
    }
  }
  else if (alsource->IsStarved())
  {
    // Ran dry before the thread could refill: carry on with what is queued.
    alsource->Restart();
  }
  else if (!alsource->IsPlaying())
  {
    // Stopped from outside (stop all, deactivation).
    playing = false;
  }
  return true;
}
