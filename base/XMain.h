// The program-entry object: one global instance of the platform's subclass,
// built before the entry function runs. It owns the execution parameters
// (the command-line words) and is driven frame by frame by the platform.
#pragma once

#include "XString.h"
#include "XVector.h"

class MAIN
{
 public:
  MAIN() {}
  // Runs the base End and deletes any parameter still held.
  virtual ~MAIN();

  // One pass of the main loop; the base keeps the loop going.
  virtual bool Update() { return true; }
  // Shut-down; the base has nothing to take down.
  virtual bool End() { return true; }

  XVECTOR<XSTRING*>* GetExecParams() { return &execparams; }
  // Deletes every parameter string and empties the vector; false when it
  // was already empty.
  bool DeleteExecParams();

 protected:
  XVECTOR<XSTRING*> execparams;
};
