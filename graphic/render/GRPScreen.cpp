/*
 * Keeps the screen's window flags and the list of viewports that follow its size. The constructor
 * registers three screen event types with the subject and the destructor deregisters them in
 * reverse order. Viewports are held but not owned: each takes the stored size when added, and
 * SetViewportsSize pushes a new size and recomputed projection to all of them.
 */
#include "GRPScreen.h"

#include "GRPViewport.h"

GRPSCREEN::GRPSCREEN()
{
  Clean();
  RegisterEvent(GRPXEVENT_TYPE_SCREEN_CREATING);
  RegisterEvent(GRPXEVENT_TYPE_SCREEN_CHANGESIZE);
  RegisterEvent(GRPXEVENT_TYPE_SCREEN_DELETING);
}

GRPSCREEN::~GRPSCREEN()
{
  DeRegisterEvent(GRPXEVENT_TYPE_SCREEN_DELETING);
  DeRegisterEvent(GRPXEVENT_TYPE_SCREEN_CHANGESIZE);
  DeRegisterEvent(GRPXEVENT_TYPE_SCREEN_CREATING);
  Clean();
}

void GRPSCREEN::Clean()
{
  pixelformat = 0;
  haswindow = false;
  isactive = false;
  fullscreen = false;
  style = 0;
  scale = 1.0f;
  handle = nullptr;
}

bool GRPSCREEN::AddViewport(GRPVIEWPORT* viewport)
{
  if (!viewport) return false;
  // A viewport takes the screen's stored width and height before it joins, so it is sized even
  // before any resize.
  viewport->SetWindowSize((float)width, (float)height);
  return viewports.Add(viewport);
}

bool GRPSCREEN::RemoveViewport(GRPVIEWPORT* viewport)
{
  return viewports.Delete(viewport);
}

bool GRPSCREEN::SetViewportsSize(int newwidth, int newheight)
{
  // False when there are no viewports, so a caller can tell that nothing was resized.
  if (viewports.IsEmpty()) return false;
  for (uint32_t index = 0; index < viewports.GetSize(); index++)
  {
    GRPVIEWPORT* viewport = viewports.Get(index);
    viewport->SetWindowSize((float)newwidth, (float)newheight);
    viewport->UpdateProjection();
  }
  return true;
}

bool GRPSCREEN::CopyViewport(int index, GRPVIEWPORT* target)
{
  if (index < 0 || (uint32_t)index >= viewports.GetSize() || !target) return false;
  GRPVIEWPORT* viewport = viewports.Get((uint32_t)index);
  // The projection is recomputed first, so the copy carries one that matches the current window
  // size.
  viewport->UpdateProjection();
  target->CopyFrom(viewport);
  return true;
}
