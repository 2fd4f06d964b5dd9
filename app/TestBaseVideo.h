// TESTBASEVIDEO (test 19): plays an H.264 video full screen, over and over.
// It adds a second scene to the renderer, in which the video codec draws its
// plane, creates a video player for the application's screen and renderer,
// and starts the video again every time it has ended.
#pragma once

#include "TestBase.h"

class VIDEOPLAYER;

#define TESTBASEVIDEO_FOLDER u"Video"
#define TESTBASEVIDEO_FILE u"video.mp4"

class TESTBASEVIDEO : public TESTBASE
{
 public:
  explicit TESTBASEVIDEO(GRPAPPLICATION* owner) : TESTBASE(owner), player(nullptr) {}
  ~TESTBASEVIDEO() override { player = nullptr; }

  // The second scene (perspective viewport filling the window) and the
  // player with scale mode 2. False when the scene cannot be made.
  bool IniResources() override;
  // Ends and deletes the player; true also when there is none.
  bool EndResources() override;
  // The player's update; a new start of the video whenever it is not
  // playing.
  bool Update() override;

  VIDEOPLAYER* GetPlayer() { return player; }

 private:
  VIDEOPLAYER* player;
};
