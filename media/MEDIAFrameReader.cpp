// Frame reader over libavformat with a custom I/O context on a platform file.

#include "MEDIAFrameReader.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

// The libav headers are C, so they are included with C linkage for their functions to link.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/mem.h>
}

#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XFile.h"

// Stream indices start at -1, meaning none, and every libav pointer starts at null, so Close can
// run on a reader that was never opened.
MEDIAFRAMEREADERLIBAV::MEDIAFRAMEREADERLIBAV()
    : timebasenum(0),
      timebaseden(0),
      width(0),
      height(0),
      endofstream(0),
      packetsread(0),
      file(nullptr),
      videostreamindex(-1),
      audiostreamindex(-1),
      subtitlestreamindex(-1),
      videostream(nullptr),
      audiostream(nullptr),
      subtitlestream(nullptr),
      formatcontext(nullptr),
      iocontext(nullptr),
      videodecoder(nullptr),
      audiodecoder(nullptr),
      subtitledecoder(nullptr),
      videocodeccontext(nullptr),
      audiocodeccontext(nullptr),
      subtitlecodeccontext(nullptr)
{
}

MEDIAFRAMEREADERLIBAV::~MEDIAFRAMEREADERLIBAV()
{
  if (file)
  {
    file->Close();
    if (xfactory) xfactory->Delete_File(file);
    file = nullptr;
  }
  Close();
  extradata.DeleteAll();
  packetsread = 0;
}

bool MEDIAFRAMEREADERLIBAV::Open(const XCHAR* path)
{
  XSTRING text(path);
  return Open(text);
}

bool MEDIAFRAMEREADERLIBAV::Open(const XSTRING& path)
{
  // A reader holds one file: Open is refused while a file or demuxer is held, or when there is no
  // factory to make the file.
  if (!xfactory || file || formatcontext) return false;
  file = xfactory->Create_File();
  if (!file) return false;
  if (!file->Open(path, true))
  {
    xfactory->Delete_File(file);
    file = nullptr;
    return false;
  }
  if (OpenStreams(path)) return true;
  // Leaves nothing half open: what was set up is released, and reads report
  // the end at once.
  Close();
  endofstream = 1;
  endreached = 1;
  return false;
}

bool MEDIAFRAMEREADERLIBAV::OpenStreams(const XSTRING& openpath)
{
  path = openpath;
  // libavformat probes from the first byte, so the file is rewound first.
  file->SetPosition(0);

  char* name = nullptr;
  if (!path.CreateCharString(name))
  {
    XTRACE_PRINTCOLOR(0x84, u"Error Creating OEM string");
    name = nullptr;
  }

  bool ok = false;
  // Each failure breaks out with ok false; objects already made stay in the members, and Open
  // releases them through Close.
  do
  {
    // libavformat needs an av_malloc buffer and may replace it. From here on the I/O context holds
    // the buffer, so it is freed directly only when no context was made.
    unsigned char* iobuffer = static_cast<unsigned char*>(av_malloc(MEDIAFRAMEREADERLIBAV_IOBUFFERSIZE));
    if (!iobuffer) break;
    iocontext = avio_alloc_context(iobuffer, MEDIAFRAMEREADERLIBAV_IOBUFFERSIZE, 0, file, ReadPacket, nullptr, SeekPacket);
    if (!iocontext)
    {
      av_free(iobuffer);
      break;
    }
    iocontext->max_packet_size = MEDIAFRAMEREADERLIBAV_MAXPACKETSIZE;
    iocontext->write_flag = 0;

    const AVInputFormat* format = nullptr;
    if (av_probe_input_buffer(iocontext, &format, name ? name : "", nullptr, 0, 0) < 0 || !format) break;

    formatcontext = avformat_alloc_context();
    if (!formatcontext) break;
    formatcontext->pb = iocontext;
    // With AVFMT_FLAG_CUSTOM_IO, avformat_close_input leaves pb open, which is why Close frees the
    // I/O context itself.
    formatcontext->flags |= AVFMT_FLAG_CUSTOM_IO;
    // On failure the context is freed and the pointer cleared; the custom
    // I/O context stays ours.
    if (avformat_open_input(&formatcontext, name ? name : "", format, nullptr) < 0) break;
    // The stream probe decodes a few frames; a header that claims a picture
    // far beyond any real video would have it allocate gigabytes, so its
    // decoders are bounded as the reader's own are.
    std::vector<AVDictionary*> probeoptions(formatcontext->nb_streams, nullptr);
    for (AVDictionary*& options : probeoptions) av_dict_set_int(&options, "max_pixels", MEDIAFRAMEREADERLIBAV_MAXPIXELS, 0);
    // There is one options dictionary per stream, or none for a file without streams; they are
    // freed whatever the result.
    const int found = avformat_find_stream_info(formatcontext, probeoptions.empty() ? nullptr : probeoptions.data());
    for (AVDictionary*& options : probeoptions) av_dict_free(&options);
    if (found < 0) break;

    // av_find_best_stream answers with a negative error code when there is no such stream. Each
    // one becomes -1, which a packet's stream index, never negative, cannot match.
    videostreamindex = av_find_best_stream(formatcontext, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    audiostreamindex = av_find_best_stream(formatcontext, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    subtitlestreamindex = av_find_best_stream(formatcontext, AVMEDIA_TYPE_SUBTITLE, -1, -1, nullptr, 0);
    if (videostreamindex < 0) videostreamindex = -1;
    if (audiostreamindex < 0) audiostreamindex = -1;
    if (subtitlestreamindex < 0) subtitlestreamindex = -1;

    // A decoder context for each wanted stream, filled from the stream's
    // codec parameters.
    auto takeup = [this](int index, AVStream*& stream, const AVCodec*& decoder, AVCodecContext*& context) -> bool {
      stream = formatcontext->streams[index];
      // The decoder is null when libavcodec has none for the codec id; the context is still made
      // from the parameters, so a context can exist without a decoder.
      decoder = avcodec_find_decoder(stream->codecpar->codec_id);
      context = avcodec_alloc_context3(decoder);
      if (!context) return false;
      if (avcodec_parameters_to_context(context, stream->codecpar) < 0) return false;
      context->pkt_timebase = stream->time_base;
      context->max_pixels = MEDIAFRAMEREADERLIBAV_MAXPIXELS;
      return true;
    };

    if (wantvideo && videostreamindex >= 0)
    {
      if (!takeup(videostreamindex, videostream, videodecoder, videocodeccontext)) break;
      width = videostream->codecpar->width;
      height = videostream->codecpar->height;
      timebasenum = videostream->time_base.num;
      timebaseden = videostream->time_base.den;
      // A stream without extradata leaves the vector empty, and the grow step stays at least 1.
      const int size = videostream->codecpar->extradata ? videostream->codecpar->extradata_size : 0;
      extradata.DeleteAll();
      extradata.SetGrowStep(size > 0 ? static_cast<uint32_t>(size) : 1);
      for (int c = 0; c < size; c++) extradata.Add(videostream->codecpar->extradata[c]);
    }
    if (wantaudio && audiostreamindex >= 0)
    {
      if (!takeup(audiostreamindex, audiostream, audiodecoder, audiocodeccontext)) break;
    }
    if (wantsubtitles && subtitlestreamindex >= 0)
    {
      if (!takeup(subtitlestreamindex, subtitlestream, subtitledecoder, subtitlecodeccontext)) break;
    }
    ok = true;
  } while (false);

  delete[] name;
  packetsread = 0;
  return ok;
}

// A short read still returns the bytes it got, even when the read reports failure. Only a read
// yielding nothing returns AVERROR_EOF, since libavformat takes that code, not 0, as the end.
int MEDIAFRAMEREADERLIBAV::ReadPacket(void* opaque, uint8_t* buffer, int size)
{
  XFILE* source = static_cast<XFILE*>(opaque);
  if (!source || !buffer || size <= 0) return AVERROR_EOF;
  int count = size;
  if (!source->Read(buffer, &count, nullptr) && count <= 0) return AVERROR_EOF;
  if (count <= 0) return AVERROR_EOF;
  return count;
}

int64_t MEDIAFRAMEREADERLIBAV::SeekPacket(void* opaque, int64_t offset, int whence)
{
  XFILE* source = static_cast<XFILE*>(opaque);
  if (!source) return AVERROR(EINVAL);
  // AVSEEK_SIZE asks for the file size without moving; AVSEEK_FORCE is masked off before the
  // switch.
  if (whence & AVSEEK_SIZE) return static_cast<int64_t>(source->GetSize());

  int64_t position;
  switch (whence & ~AVSEEK_FORCE)
  {
    case SEEK_SET:
      position = offset;
      break;
    case SEEK_CUR:
    {
      int current = 0;
      if (!source->GetPosition(current)) return AVERROR(EIO);
      position = static_cast<int64_t>(current) + offset;
      break;
    }
    case SEEK_END:
      position = static_cast<int64_t>(source->GetSize()) + offset;
      break;
    default:
      return AVERROR(EINVAL);
  }
  // The platform file takes int positions, so targets before the start or beyond INT_MAX are
  // refused without moving. On a 100-byte file, SEEK_END with offset -10 gives 90.
  if (position < 0 || position > INT_MAX) return AVERROR(EINVAL);
  if (!source->SetPosition(static_cast<int>(position))) return AVERROR(EIO);
  return position;
}

bool MEDIAFRAMEREADERLIBAV::ReadFrame(MEDIAPACKET* packet)
{
  if (!formatcontext)
  {
    endofstream = 1;
    endreached = 1;
    return false;
  }

  // One libav packet is used per call and freed at the end, after its bytes have been copied out.
  AVPacket* read = av_packet_alloc();
  if (!read) return false;

  bool answer = false;
  // Any read error, not only the true end, is taken as the end of the stream.
  if (av_read_frame(formatcontext, read) < 0)
  {
    endofstream = 1;
    endreached = 1;
  }
  else
  {
    const int index = read->stream_index;
    // A packet of a chosen but unwanted stream is read and freed, and the call answers false
    // without ending the stream. A packet of any other stream is copied with its type left as it
    // was.
    const bool dropped = (index == videostreamindex && !wantvideo) || (index == audiostreamindex && !wantaudio) ||
                         (index == subtitlestreamindex && !wantsubtitles);
    if (!dropped && packet)
    {
      if (index == videostreamindex)
        packet->type = MEDIAPACKET_TYPE_VIDEO;
      else if (index == audiostreamindex)
        packet->type = MEDIAPACKET_TYPE_AUDIO;
      else if (index == subtitlestreamindex)
        packet->type = MEDIAPACKET_TYPE_SUBTITLE;

      // The packet owns its payload: the previous one is released first, and an empty libav packet
      // leaves data null and size 0.
      delete[] packet->data;
      packet->data = nullptr;
      packet->size = 0;
      if (read->size > 0)
      {
        packet->data = new unsigned char[read->size];
        std::memcpy(packet->data, read->data, read->size);
        packet->size = read->size;
      }
      packet->pts = read->pts;
      packet->dts = read->dts;

      size_t sidesize = 0;
      const uint8_t* side = av_packet_get_side_data(read, AV_PKT_DATA_SKIP_SAMPLES, &sidesize);
      // The skip note is copied only when the side data holds all ten bytes.
      packet->hasskipsamples = (side && sidesize >= MEDIAPACKET_SKIPSAMPLESSIZE) ? 1 : 0;
      if (packet->hasskipsamples) std::memcpy(packet->skipsamples, side, MEDIAPACKET_SKIPSAMPLESSIZE);

      if (wantaudio && audiostream && audiostream->time_base.den != 0)
      {
        // The duration is multiplied by the audio time base, goes through milliseconds, and is
        // rounded to float precision: 1024 ticks at 1/48000 give about 0.021333 seconds.
        double seconds = static_cast<double>(read->duration) *
                         (static_cast<double>(audiostream->time_base.num) / audiostream->time_base.den) * 1000.0;
        packet->seconds = static_cast<double>(static_cast<float>(seconds / 1000.0));
      }
      packetsread++;
      answer = true;
    }
  }
  av_packet_free(&read);
  return answer;
}

void MEDIAFRAMEREADERLIBAV::Rewind()
{
  // AVSEEK_FLAG_FRAME makes the target 0 a frame number in the audio stream; endreached is not
  // touched.
  if (formatcontext && audiostreamindex >= 0) av_seek_frame(formatcontext, audiostreamindex, 0, AVSEEK_FLAG_FRAME);
  endofstream = 0;
}

void MEDIAFRAMEREADERLIBAV::Close()
{
  if (videostream) videostream->discard = AVDISCARD_ALL;
  // The libav free functions accept a null pointer and clear the one they free, so Close may run
  // twice or on a reader never opened.
  avcodec_free_context(&videocodeccontext);
  avcodec_free_context(&audiocodeccontext);
  avcodec_free_context(&subtitlecodeccontext);
  avformat_close_input(&formatcontext);
  if (iocontext)
  {
    // The buffer is freed through the context because libavformat may have swapped the one given
    // at open; avio_context_free leaves the buffer alone.
    av_freep(&iocontext->buffer);
    avio_context_free(&iocontext);
  }
  // Streams belong to the format context and decoders to libavcodec, so only the pointers are
  // dropped.
  videostream = nullptr;
  audiostream = nullptr;
  subtitlestream = nullptr;
  videodecoder = nullptr;
  audiodecoder = nullptr;
  subtitledecoder = nullptr;
}
