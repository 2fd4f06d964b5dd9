// Platform sound factory over OpenAL Soft, and the resampler over
// libswresample.

#include "SNDWindowsFactory.h"

#include <new>

// The FFmpeg headers are C, so their declarations need C linkage to link.
extern "C"
{
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include "Sound/SNDFile.h"
#include "Sound/SNDOpenAL.h"

SNDWINDOWSRESAMPLER::~SNDWINDOWSRESAMPLER() { swr_free(&context); }

bool SNDWINDOWSRESAMPLER::Ini(uint64_t outlayout, int outformat, int outrate, uint64_t inlayout, int informat, int inrate)
{
  // Any earlier context is freed first, so Ini can be called again to rebuild with new settings.
  // swr_free also sets the pointer back to null.
  swr_free(&context);
  AVChannelLayout out = {};
  AVChannelLayout in = {};
  if (av_channel_layout_from_mask(&out, outlayout) < 0 || av_channel_layout_from_mask(&in, inlayout) < 0) return false;
  // The output sample format is always AV_SAMPLE_FMT_S16, whatever value outformat holds. The
  // input format is translated through FormatToFFmpeg.
  const int result = swr_alloc_set_opts2(&context, &out, AV_SAMPLE_FMT_S16, outrate, &in,
                                         static_cast<AVSampleFormat>(FormatToFFmpeg(informat)), inrate, 0, nullptr);
  // The layouts are released on both paths, after swr_alloc_set_opts2 has read them.
  av_channel_layout_uninit(&out);
  av_channel_layout_uninit(&in);
  if (result < 0 || !context) return false;
  return swr_init(context) >= 0;
}

int SNDWINDOWSRESAMPLER::AllocSamples(uint8_t*** array, int* linesize, AVFrame* frame, int format, int unused)
{
  if (!array || !frame) return AVERROR(EINVAL);
  // The buffers are sized from the frame's channel count and sample count, with default alignment
  // (0).
  return av_samples_alloc_array_and_samples(array, linesize, frame->ch_layout.nb_channels, frame->nb_samples,
                                            static_cast<AVSampleFormat>(FormatToFFmpeg(format)), 0);
}

void SNDWINDOWSRESAMPLER::FreeSamples(uint8_t** array)
{
  if (!array) return;
  // av_samples_alloc_array_and_samples puts all the planes in one block at array[0]. Freeing that
  // block and then the pointer array releases everything.
  av_freep(&array[0]);
  av_free(array);
}

int SNDWINDOWSRESAMPLER::Convert(uint8_t** output, int outcount, const uint8_t** input, int incount)
{
  if (!context) return AVERROR(EINVAL);
  // swr_convert returns the samples per channel written, or a negative error code.
  return swr_convert(context, output, outcount, input, incount);
}

SNDWINDOWSFACTORY::SNDWINDOWSFACTORY() : backend(nullptr) { backend = new SNDOPENAL(this); }

SNDWINDOWSFACTORY::~SNDWINDOWSFACTORY()
{
  delete backend;
  backend = nullptr;
}

// Every sound call below forwards to the OpenAL backend made in the constructor.
SNDELEMENT* SNDWINDOWSFACTORY::AddFile(const XCHAR* name, bool stream) { return backend->AddFile(name, stream); }
SNDELEMENT* SNDWINDOWSFACTORY::AddFile(const XSTRING& name, bool stream) { return backend->AddFile(name, stream); }
SNDELEMENT* SNDWINDOWSFACTORY::GetFile(const XCHAR* name, bool stream) { return backend->GetFile(name, stream); }
SNDELEMENT* SNDWINDOWSFACTORY::GetFile(const XSTRING& name, bool stream) { return backend->GetFile(name, stream); }
SNDSTREAMELEMENT* SNDWINDOWSFACTORY::CreateStreamElement() { return backend->CreateStreamElement(); }
SNDINSTANCE* SNDWINDOWSFACTORY::PlaySound(SNDELEMENT* element) { return backend->PlaySound(element); }
void SNDWINDOWSFACTORY::StopSound(SNDELEMENT* element) { backend->StopSound(element); }
SNDINSTANCE* SNDWINDOWSFACTORY::PauseSound(SNDELEMENT* element) { return backend->PauseSound(element); }
bool SNDWINDOWSFACTORY::IsAnyPlaying() { return backend->IsAnyPlaying(); }
void SNDWINDOWSFACTORY::StopAll() { backend->StopAll(); }
void SNDWINDOWSFACTORY::SetMasterVolume(float volume) { backend->SetMasterVolume(volume); }
float SNDWINDOWSFACTORY::GetMasterVolume() { return backend->GetMasterVolume(); }
void SNDWINDOWSFACTORY::Update() { backend->Update(); }

void SNDWINDOWSFACTORY::Ini()
{
  backend->Ini();
  // active marks the factory started after the backend's Ini, and End clears it.
  active = 1;
}

void SNDWINDOWSFACTORY::End()
{
  backend->End();
  active = 0;
}

SNDRESAMPLER* SNDWINDOWSFACTORY::CreateResampler() { return new (std::nothrow) SNDWINDOWSRESAMPLER(); }

// Sound files are decoded through the FFmpeg-based SNDFILEFFMPEG, and DeleteFile releases them.
SNDFILE* SNDWINDOWSFACTORY::CreateFile() { return new (std::nothrow) SNDFILEFFMPEG(); }

void SNDWINDOWSFACTORY::DeleteFile(SNDFILE* file) { delete file; }
