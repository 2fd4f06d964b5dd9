// The platform video factory: makes the FFmpeg H.264 codec for its player.
// The platform's start-up installs its maker as the video factory maker.
#pragma once

#include "video/VIDEOPlayer.h"

class VIDEOWINDOWSFACTORY : public VIDEOFACTORY
{
 public:
  explicit VIDEOWINDOWSFACTORY(VIDEOPLAYER* owner) : VIDEOFACTORY(owner) {}
  ~VIDEOWINDOWSFACTORY() override = default;

  // A new VIDEOCODECH264FFMPEG for the owner; null when memory runs out.
  VIDEOCODEC* CreateCodec() override;

  // The maker handed to VIDEOFACTORY::SetPlatformMaker.
  static VIDEOFACTORY* Create(VIDEOPLAYER* owner);
};
