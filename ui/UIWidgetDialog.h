// Small form widgets: the dialog, which closes itself when its "OK" or
// "CANCEL" child is pressed and tells its parent which one it was; the
// toast, a message that removes itself a given time after it first takes
// part in an interaction update; the video widget, which names a clip and
// starts and stops the program's one video player; and the 3D-model widget,
// which names a scene file whose object the drawer fits into it.
#pragma once

#include <cstdint>

#include "UIWidgetForm.h"

class XTIMER;

class UIWIDGETDIALOG : public UIWIDGETFORM
{
 public:
  UIWIDGETDIALOG(const XCHAR* name, UIMANAGER* manager) : UIWIDGETFORM(name, manager) {}
  ~UIWIDGETDIALOG() override {}

  // A press of a child named exactly "OK" or "CANCEL" queues the dialog for
  // deletion and sends its parent a dialog event with the dialog as widget;
  // a press of any other child sends nothing. The press itself goes on.
  bool HandleInternalEvent(XEVENT* event) override;
};

class UIWIDGETTOAST : public UIWIDGETFORM
{
 public:
  // Takes a timer from the platform factory.
  UIWIDGETTOAST(const XCHAR* name, UIMANAGER* manager);
  // A timer of its own, the duration and whether it started.
  explicit UIWIDGETTOAST(UIWIDGETTOAST* other);
  ~UIWIDGETTOAST() override;

  UIWIDGET* Clone() override;

  // Milliseconds; 0 never expires.
  void SetDuration(uint32_t milliseconds) { duration = milliseconds; }
  uint32_t GetDuration() const { return duration; }
  bool IsStarted() const { return started; }

  // Starts the timer at the first call and queues the toast for deletion
  // once more than the duration has passed.
  bool OnInteraction(int depth) override;

 private:
  XTIMER* timer;
  uint32_t duration;
  bool started;
};

class UIWIDGETVIDEO : public UIWIDGETFORM
{
 public:
  UIWIDGETVIDEO(const XCHAR* name, UIMANAGER* manager) : UIWIDGETFORM(name, manager) { typecode = UIWIDGET_TYPE_VIDEO; }
  ~UIWIDGETVIDEO() override {}

  void SetTypeCode() override { typecode = UIWIDGET_TYPE_VIDEO; }
  void SetFile(const XCHAR* filename) { file.Set(filename ? filename : u""); }
  XSTRING* GetFile() { return &file; }
  // Plays the file through the shared video player: its answer (false when
  // it cannot start the file, or there is no player).
  bool Play();
  // Stops the shared video player, whatever it plays.
  void Stop();

 private:
  XSTRING file;
};

class UIWIDGET3DMODEL : public UIWIDGETFORM
{
 public:
  UIWIDGET3DMODEL(const XCHAR* name, UIMANAGER* manager) : UIWIDGETFORM(name, manager)
  {
    typecode = UIWIDGET_TYPE_3DMODEL;
  }
  explicit UIWIDGET3DMODEL(UIWIDGET3DMODEL* other) : UIWIDGETFORM(other), filename(other->filename) {}
  ~UIWIDGET3DMODEL() override {}

  void SetTypeCode() override { typecode = UIWIDGET_TYPE_3DMODEL; }
  UIWIDGET* Clone() override;
  // The scene file whose object the drawer shows.
  void SetFileName(const XCHAR* name) { filename.Set(name ? name : u""); }
  XSTRING* GetFileName() { return &filename; }

 private:
  XSTRING filename;
};
