// TESTBASEINPUT (test 29): shows every button state change of the keyboard
// and the mouse on the on-screen console, and recognises mouse gestures:
// while the right button is held, the hot spots of a 3 x 3 grid the pointer
// enters are recorded in order, and a recording equal to one of the
// registered sequences is traced as "Seq: N".
#pragma once

#include "TestBase.h"
#include "base/XMap.h"
#include "base/XVector.h"
#include "graphic/scene/GRPPoint.h"

// A screen rectangle in window fractions (x from the left, y from the
// bottom, as the mouse reports them); both corners belong to it.
class HOTSPOT
{
 public:
  // True when (x, y) lies inside, edges included.
  bool Contains(float x, float y) const
  {
    return x >= first.x && x <= second.x && y >= first.y && y <= second.y;
  }

  int number = 0;
  GRPPOINT first;
  GRPPOINT second;
};

class TESTBASEINPUT : public TESTBASE
{
 public:
  explicit TESTBASEINPUT(GRPAPPLICATION* owner);
  ~TESTBASEINPUT() override;

  // Registers the grid and the sequences and makes the console; false
  // without an application with a main scene or when the console cannot be
  // made.
  bool IniResources() override;
  bool EndResources() override { return false; }
  bool ManageInput() override;
  bool Update() override;

  // Registers a sequence: its number, how many hot-spot numbers follow and
  // the numbers (ints). False for a count below 1 or a number already used.
  bool AddSequence(unsigned int number, int count, ...);
  // Registers a hot spot with its corners; false when it cannot be stored.
  bool AddHotSpot(int number, float xfrom, float yfrom, float xto, float yto);
  // Appends every hot spot containing (x, y) whose number differs from the
  // last one recorded, tracing the recording after each append.
  void TrackHotSpots(float x, float y);
  // The number of the first registered sequence equal to the recording,
  // which is then emptied; 0 when none matches.
  unsigned int CheckSequences();

  XVECTOR<int>* GetCurrentSequence() { return &currentsequence; }
  XVECTOR<HOTSPOT*>* GetHotSpots() { return &hotspots; }
  XMAP<unsigned int, XVECTOR<int>*>* GetSequences() { return &sequences; }

 private:
  // The mouse's button and cursor lines on the console and the gesture
  // recording; answers through the base in the (0, 0) case.
  bool ManageMouse(bool& answered);
  void ShowKeyboard();

  XVECTOR<int> currentsequence;
  XMAP<unsigned int, XVECTOR<int>*> sequences;
  XVECTOR<HOTSPOT*> hotspots;
};
