#include "GRPAttacheable.h"

#include "GRPNode.h"

GRPATTACHEABLE::GRPATTACHEABLE() : parent(nullptr), detached(true), attachments(0)
{
  GRPATTACHEABLE::Clean();
}

void GRPATTACHEABLE::Clean()
{
  GRPSUBJECT::Clean();
  parent = nullptr;
  detached = true;
  attachments = 0;
}

bool GRPATTACHEABLE::IsInParentChain(const GRPATTACHEABLE* object) const
{
  if (!object) return false;
  // Links that would close a cycle are refused, so the walk ends.
  const GRPATTACHEABLE* current = this;
  while (current)
  {
    if (current == object) return true;
    current = current->parent;
  }
  return false;
}

void GRPATTACHEABLE::SetParent(GRPNODE* node)
{
  if (node)
  {
    // Linking to itself, or below one of its own descendants, would make a
    // cycle that every walk up the parents follows for ever.
    if (static_cast<GRPATTACHEABLE*>(node)->IsInParentChain(this)) return;
  }
  if (!detached) Detach();
  if (!node) return;

  detached = false;
  parent = node;
  static_cast<GRPATTACHEABLE*>(node)->attachments++;
  static_cast<GRPSUBJECT*>(node)->AddObserver(this);
}

void GRPATTACHEABLE::Detach()
{
  if (!parent) return;
  GRPNODE* former = parent;
  static_cast<GRPATTACHEABLE*>(former)->attachments--;
  detached = true;
  static_cast<GRPOBSERVER*>(former)->Notify(GRPSUBJECT_EVENT_DETACHED, this);
  parent = nullptr;
}
