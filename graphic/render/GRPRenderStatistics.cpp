/*
 * Keeps the process-wide frame counters. BeginFrame records the node totals and zeroes the
 * per-frame counts, and the renderer and scenes add to those counts while drawing. Update closes a
 * measuring window once its timer reaches five whole seconds. The timer is made on the first
 * Update that finds a factory, and End gives it back.
 */
#include "GRPRenderStatistics.h"

#include "GRPOpenGL.h"
#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XTimer.h"
#include "graphic/scene/GRPNode.h"

uint32_t GRPRENDERSTATISTICS::GetProgramSwitches()
{
  return (uint32_t)GLGetProgramSwitches();
}

uint32_t GRPRENDERSTATISTICS::GetStateChanges()
{
  return (uint32_t)GLGetStateChanges();
}

uint32_t GRPRENDERSTATISTICS::GetNodes()
{
  // Adds the change in live nodes since BeginFrame to the count the scenes added. With 100 listed,
  // 40 live at frame start and 43 live now, N reads 103.
  return (uint32_t)((int)nodes + GRPNODE::GetLiveCount() - livenodes);
}

uint32_t GRPRENDERSTATISTICS::GetLocalMatrices()
{
  return (uint32_t)(GRPNODE::GetUpdateCount() - localmatricesbefore);
}

void GRPRENDERSTATISTICS::BeginFrame()
{
  livenodes = GRPNODE::GetLiveCount();
  elements = 0;
  nodes = 0;
  triangles = 0;
  bufferbinds = 0;
  textures = 0;
  materials = 0;
  drawcalls = 0;
  passes = 0;
  scenes = 0;
  localmatricesbefore = GRPNODE::GetUpdateCount();
  GLResetCounters();
  framesinwindow++;
  totalframes++;
}

void GRPRENDERSTATISTICS::Update()
{
  if (!timer)
  {
    if (!xfactory) return;
    timer = xfactory->CreateTimer();
    if (!timer) return;
  }
  const uint32_t seconds = timer->GetMeasureSeconds();
  // Until five whole seconds have passed, frames keep accumulating in the same window and nothing
  // is computed.
  if (seconds < 5) return;

  frametime = framesinwindow ? (double)timer->GetMeasureMilliSeconds() / (double)framesinwindow : 0.0;
  // This is an integer division by whole seconds: 312 frames in 6 seconds give 52.
  framespersecond = framesinwindow / seconds;

  // When the history is full, the oldest rate is shifted out before the new one goes in, so the
  // average covers at most the last nine windows.
  if (historysize == HISTORY)
  {
    for (int c = 1; c < HISTORY; c++) history[c - 1] = history[c];
    historysize--;
  }
  history[historysize++] = framespersecond;
  double sum = 0.0;
  for (int c = 0; c < historysize; c++) sum += history[c];
  averagefps = sum / historysize;

  if (report)
    XTRACE_PRINTCOLOR(0x81,
                      u"F(t) [ %f / %d ], F(r) [ %d ], F(a) [ %2.2f ] E: %04d N: %04d F: %05d S:%02d B:%02d T:%02d "
                      u"R:%02d M:%02d Dc:%03d P:%d,S:%d",
                      frametime, (int)framesinwindow, (int)framespersecond, averagefps, (int)elements, (int)GetNodes(),
                      (int)triangles, (int)GetProgramSwitches(), (int)bufferbinds, (int)textures,
                      (int)GetStateChanges(), (int)materials, (int)drawcalls, (int)passes, (int)scenes);

  // The window restarts here, so the next report measures only the frames after this one.
  framesinwindow = 0;
  timer->Reset();
}

void GRPRENDERSTATISTICS::End()
{
  if (!timer) return;
  if (xfactory) xfactory->DeleteTimer(timer);
  else delete timer;
  timer = nullptr;
}
