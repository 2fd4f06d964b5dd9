// A subject and observer that can hang on a parent node. Nodes and mesh
// elements derive from it.
#pragma once

#include "GRPNamed.h"
#include "GRPObserver.h"
#include "GRPSubject.h"

class GRPNODE;

class GRPATTACHEABLE : public GRPSUBJECT, public GRPOBSERVER, public virtual GRPNAMED
{
 public:
  GRPATTACHEABLE();
  ~GRPATTACHEABLE() override = default;

  void Clean() override;

  GRPNODE* GetParent() const { return parent; }
  // Attaches this object to the node (detaching it from a former parent
  // first); null only detaches. A node that is this object, or that hangs
  // below it, is refused and nothing changes: the link would close a cycle.
  void SetParent(GRPNODE* node);
  // Leaves the parent: its attachment count drops and its observer part
  // hears notice 4 with this object as subject.
  void Detach();

  bool IsDetached() const { return detached; }
  int GetAttachmentCount() const { return attachments; }

  // True when object is this one or one of the nodes this one hangs below
  // (its parent, the parent's parent, ...).
  bool IsInParentChain(const GRPATTACHEABLE* object) const;

 protected:
  GRPNODE* parent;
  bool detached;
  // How many objects are attached to this one as their parent.
  int attachments;
};
