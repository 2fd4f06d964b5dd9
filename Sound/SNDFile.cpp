// Sound files decoded through FFmpeg into interleaved signed 16-bit PCM.

#include "SNDFile.h"

#include <cstring>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include "base/XBuffer.h"
#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XFile.h"
#include "media/MEDIAFrameReader.h"

bool SNDFILE::SavePCM(const XCHAR* path)
{
  if (!path || !pcm || !pcm->GetSize() || !xfactory) return false;
  XFILE* file = xfactory->Create_File();
  if (!file) return false;
  bool written = false;
  if (file->Create(path))
  {
    written = file->Write(*pcm);
    file->Close();
    if (!written) file->Erase(path);
  }
  // The file object goes back to the factory whether or not Create succeeded.
  xfactory->Delete_File(file);
  return written;
}

SNDCODECFFMPEG::SNDCODECFFMPEG()
    : resampler(nullptr), duration(0.0f), totalsamples(0), channels(0), samplerate(0), sampleformat(-1), opened(0), flushed(0)
{
  // The codec owns the frame reader from here on. Open deletes it on failure, after which Play and
  // DecodeAll find no reader and return false.
  framereader = new MEDIAFRAMEREADERLIBAV();
}

SNDCODECFFMPEG::~SNDCODECFFMPEG()
{
  delete framereader;
  framereader = nullptr;
  delete resampler;
  resampler = nullptr;
}

bool SNDCODECFFMPEG::Open(const XCHAR* path)
{
  // A codec whose earlier Open failed has no reader left, so a second Open also fails.
  if (!framereader) return false;
  // Audio is requested before the reader opens the file; Play then takes the audio decoder,
  // context and stream from the reader.
  framereader->SetWantAudio(true);
  if (framereader->Open(path)) return true;
  XTRACE_PRINTCOLOR(0x84, u"Can't Open File %s", path);
  delete framereader;
  framereader = nullptr;
  return false;
}

bool SNDCODECFFMPEG::Play()
{
  // Only the libav reader exposes the FFmpeg decoder state, so any other reader makes Play fail.
  MEDIAFRAMEREADERLIBAV* reader = dynamic_cast<MEDIAFRAMEREADERLIBAV*>(framereader);
  if (!reader) return false;
  const AVCodec* decoder = reader->GetAudioDecoder();
  AVCodecContext* context = reader->GetAudioCodecContext();
  AVStream* stream = reader->GetAudioStream();
  if (!decoder || !context || !stream) return false;

  if (avcodec_open2(context, decoder, nullptr) < 0)
  {
    XTRACE_PRINTCOLOR(0x84, u"Error Opening Audio Codec");
    // A decoder that did not open decodes nothing: the file is refused
    // rather than loaded empty.
    return false;
  }

  // Exact native stereo or mono layouts are taken as they are. A layout that only has one or two
  // channels, for instance one in unspecified order, is replaced by the native layout of that
  // count, so the mask read further down describes the channels. Three or more channels refuse the
  // file.
  const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
  if (av_channel_layout_compare(&context->ch_layout, &stereo) == 0)
    channels = 2;
  else if (av_channel_layout_compare(&context->ch_layout, &mono) == 0)
    channels = 1;
  else if (context->ch_layout.nb_channels == 2 || context->ch_layout.nb_channels == 1)
  {
    channels = context->ch_layout.nb_channels;
    av_channel_layout_uninit(&context->ch_layout);
    av_channel_layout_copy(&context->ch_layout, channels == 2 ? &stereo : &mono);
  }
  else
  {
    XTRACE_PRINTCOLOR(0x84, u"AUDIO DECODE ERROR: no channel information");
    return false;
  }

  samplerate = context->sample_rate;
  if (samplerate <= 0) return false;

  // Duration in seconds is the stream duration times its time base: 441000 ticks at 1/44100 give
  // 10.0. With no known duration or a zero denominator, duration keeps its previous value, 0 after
  // construction.
  if (stream->duration != AV_NOPTS_VALUE && stream->time_base.den != 0)
  {
    double seconds = static_cast<double>(stream->duration) *
                     (static_cast<double>(stream->time_base.num) / static_cast<double>(stream->time_base.den));
    duration = static_cast<float>(seconds * 1000.0 / 1000.0);
  }

  SNDFACTORY* factory = SNDFACTORY::GetInstance();
  if (!factory) return false;
  // A repeated Play replaces any resampler made before.
  delete resampler;
  resampler = factory->CreateResampler();
  if (!resampler) return false;
  const uint64_t layout = context->ch_layout.u.mask;
  sampleformat = context->sample_fmt;
  // Layout and rate are the same on both sides, so only the decoder's sample format changes, into
  // signed 16-bit. GetFormat maps the FFmpeg format code to the resampler's own.
  if (!resampler->Ini(layout, SNDRESAMPLER_FORMAT_S16, samplerate, layout, resampler->GetFormat(sampleformat), samplerate))
    return false;

  // Samples over all channels: 44100 Hz × 10.0 s × 2 channels = 882000. With an unknown duration
  // this is 0, though decoding still works.
  totalsamples = static_cast<uint32_t>(static_cast<float>(samplerate) * duration * static_cast<float>(channels));
  // Decode does nothing until this flag is set, so Play must succeed before any packet is decoded.
  opened = 1;
  return true;
}

void SNDCODECFFMPEG::AppendFrame(XBUFFER* output, AVFrame* frame)
{
  // The resampler was set up for one format; a frame that changes it is
  // skipped rather than misread.
  if (frame->format != sampleformat || frame->ch_layout.nb_channels != channels || frame->nb_samples <= 0) return;

  uint8_t** array = nullptr;
  int linesize = 0;
  const int allocated = resampler->AllocSamples(&array, &linesize, frame, SNDRESAMPLER_FORMAT_S16, 0);
  if (allocated >= 0 && linesize > 0 && array)
  {
    const int converted =
        resampler->Convert(array, frame->nb_samples, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    // Convert returns samples per channel, and interleaved S16 takes 2 bytes per sample per
    // channel in one plane: 1152 converted stereo samples add 1152 × 2 × 2 = 4608 bytes.
    if (converted > 0 && output) output->Add(array[0], static_cast<unsigned int>(converted * channels * 2));
  }
  resampler->FreeSamples(array);
}

void SNDCODECFFMPEG::ReceiveFrames(XBUFFER* output, AVFrame* frame)
{
  // The static cast relies on Decode having checked the reader type before calling.
  AVCodecContext* context = static_cast<MEDIAFRAMEREADERLIBAV*>(framereader)->GetAudioCodecContext();
  // Frames are taken until the decoder reports that it needs more input or has ended; both are
  // negative returns.
  while (avcodec_receive_frame(context, frame) >= 0)
  {
    AppendFrame(output, frame);
    // Unreferencing lets the same frame be filled again on the next turn.
    av_frame_unref(frame);
  }
}

bool SNDCODECFFMPEG::Decode(XBUFFER* output, MEDIAPACKET* packet)
{
  MEDIAFRAMEREADERLIBAV* reader = dynamic_cast<MEDIAFRAMEREADERLIBAV*>(framereader);
  AVCodecContext* context = reader ? reader->GetAudioCodecContext() : nullptr;
  // Without a successful Play nothing is decoded, yet the payload is still released below and true
  // is returned.
  if (opened && context && resampler)
  {
    AVFrame* frame = av_frame_alloc();
    if (frame)
    {
      if (packet && packet->data && packet->size > 0)
      {
        // The decoder reads past the end of its input, so the payload goes
        // into a padded packet of FFmpeg's own.
        AVPacket* decoding = av_packet_alloc();
        // If the padded packet cannot be made, or the decoder refuses it, its samples are dropped
        // without an error.
        if (decoding && av_new_packet(decoding, packet->size) == 0)
        {
          std::memcpy(decoding->data, packet->data, packet->size);
          decoding->pts = packet->pts;
          decoding->dts = packet->dts;
          if (packet->hasskipsamples)
          {
            uint8_t* side = av_packet_new_side_data(decoding, AV_PKT_DATA_SKIP_SAMPLES, MEDIAPACKET_SKIPSAMPLESSIZE);
            if (side) std::memcpy(side, packet->skipsamples, MEDIAPACKET_SKIPSAMPLESSIZE);
          }
          if (avcodec_send_packet(context, decoding) >= 0) ReceiveFrames(output, frame);
        }
        av_packet_free(&decoding);
      }
      else if (reader->IsEndReached() && !flushed)
      {
        // End of the file: the decoder gives what it still holds.
        flushed = 1;
        // A null packet starts draining. flushed keeps this to once, since a drained decoder takes
        // no more packets.
        if (avcodec_send_packet(context, nullptr) >= 0) ReceiveFrames(output, frame);
      }
      av_frame_free(&frame);
    }
  }
  // Decode owns the payload and releases it with delete[] whatever happened above, so callers must
  // allocate it with new[]. Clearing the pointer lets the packet be reused and makes a later
  // delete[] do nothing.
  if (packet)
  {
    delete[] packet->data;
    packet->data = nullptr;
    packet->size = 0;
  }
  return true;
}

bool SNDCODECFFMPEG::DecodeAll(XBUFFER* output)
{
  if (!output || !framereader) return false;
  // written counts the bytes in use; the buffer's size runs ahead of it by up to one grow step.
  output->Resize(SNDCODECFFMPEG_GROWSTEP);
  unsigned int written = 0;

  auto append = [&](XBUFFER& decoded) {
    const unsigned int size = decoded.GetSize();
    if (!size) return;
    while (written + size > output->GetSize()) output->Resize(output->GetSize() + SNDCODECFFMPEG_GROWSTEP);
    std::memcpy(output->Get() + written, decoded.Get(), size);
    written += size;
  };

  // One packet serves every read, since Decode clears its payload each time.
  MEDIAPACKET packet;
  while (!framereader->IsEndReached())
  {
    framereader->ReadFrame(&packet);
    XBUFFER decoded(false);
    Decode(&decoded, &packet);
    append(decoded);
  }
  XBUFFER rest(false);
  // The packet is now empty, so this call takes Decode's end-of-file branch and drains the
  // decoder, unless that already happened in the loop.
  Decode(&rest, &packet);
  append(rest);

  // Trimmed in place: a copy of the whole sound would only be thrown away
  // with the slack.
  if (!written)
    output->Resize(0);
  else
    output->SetSize(written);
  // A file that decodes nothing leaves an empty buffer, and Load turns that into failure.
  return true;
}

SNDFILEFFMPEG::~SNDFILEFFMPEG()
{
  delete rawdata;
  rawdata = nullptr;
  delete pcm;
  pcm = nullptr;
  delete codec;
  codec = nullptr;
}

SNDCODECFFMPEG* SNDFILEFFMPEG::OpenCodec()
{
  SNDCODECFFMPEG* made = new SNDCODECFFMPEG();
  // Both Open and Play must succeed; otherwise the half-made codec and its reader are deleted.
  if (made->Open(path.Get()) && made->Play()) return made;
  delete made;
  return nullptr;
}

bool SNDFILEFFMPEG::Load(const XCHAR* filepath, const XCHAR* filename, bool stream)
{
  // The name is stored before any check, so it is kept even when the load fails.
  name.Set(filename);
  if (!filepath || !xfactory) return false;

  // The file is only opened and closed here, so a missing path fails before FFmpeg is involved.
  XFILE* check = xfactory->Create_File();
  if (!check) return false;
  const bool exists = check->Open(filepath, true);
  if (exists) check->Close();
  xfactory->Delete_File(check);
  if (!exists) return false;

  path.Set(filepath);
  // The previous codec is deleted first; if the new one cannot be made, codec is left null.
  delete codec;
  SNDCODECFFMPEG* decoder = OpenCodec();
  codec = decoder;
  if (!decoder) return false;

  if (!stream)
  {
    delete pcm;
    pcm = new XBUFFER(false);
    decoder->DecodeAll(pcm);
  }
  // The figures are copied in both modes; samples counts all channels, as GetTotalSamples does.
  duration = decoder->GetDuration();
  channels = static_cast<uint16_t>(decoder->GetChannels());
  samplerate = decoder->GetSampleRate();
  samples = static_cast<int>(decoder->GetTotalSamples());
  // A stream keeps its codec, which the sound thread then reads one packet at a time.
  if (stream) return true;

  delete codec;
  codec = nullptr;
  // A file none of whose packets decodes is not a sound.
  return pcm->GetSize() > 0;
}

bool SNDFILEFFMPEG::CreateCodec()
{
  // Replaces the decoder with one opened afresh on the stored path, so decoding starts again at
  // the beginning. On failure codec is null.
  delete codec;
  codec = OpenCodec();
  return codec != nullptr;
}
