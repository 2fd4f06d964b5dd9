/*
 * Ends the entry object and frees the parameter strings it holds.
 */
#include "XMain.h"

MAIN::~MAIN()
{
  MAIN::End();
  DeleteExecParams();
}

bool MAIN::DeleteExecParams()
{
  if (execparams.IsEmpty())
    return false;
  // Delete the strings first; emptying the vector alone would leak them.
  execparams.DeleteContents();
  execparams.DeleteAll();
  return true;
}
