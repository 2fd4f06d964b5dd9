// Receiver of the light notices of GRPSUBJECT.
#pragma once

#include "base/XVector.h"

class GRPSUBJECT;

class GRPOBSERVER
{
 public:
  GRPOBSERVER() = default;
  GRPOBSERVER(const GRPOBSERVER&) = delete;
  GRPOBSERVER& operator=(const GRPOBSERVER&) = delete;
  // Takes itself out of every subject it watches.
  virtual ~GRPOBSERVER();

  virtual bool Notify(int type, GRPSUBJECT* subject) = 0;

  // Subscribes through the subject's AddObserver; false for a null subject.
  bool Observe(GRPSUBJECT* subject);
  // Takes this observer out of every subject it watches.
  void DetachAll();

  XVECTOR<GRPSUBJECT*>* GetSubjects() { return &subjects; }

 private:
  friend class GRPSUBJECT;
  // Subjects whose observer lists hold this observer; one entry per
  // subscription.
  XVECTOR<GRPSUBJECT*> subjects;
};
