// Behaviour logic and a milestone built by hand, as the binary scene file
// carries them: a stack 7 ("walk") with a notifying milestone on frames 3 to
// 9, and a controller "c" in a logic "brain" with two states (1 "idle", 2
// "run"; the run state's entry has two attached entries), an overlay 10
// ("wave") and two commands (40 changes state, 41 changes three overlays).
// Shared by the binary scene tests and the fuzz target's seed writer.
#pragma once

#include "graphic/scene/AILogic.h"
#include "graphic/scene/AIState.h"
#include "graphic/scene/GRPAnimationControl.h"
#include "graphic/scene/GRPAnimationStack.h"
#include "graphic/scene/GRPAnimationStackMilestone.h"
#include "graphic/scene/GRPObject.h"

// Adds the stack and the logic to the object; false when the object refuses
// a part (what it took stays with it).
inline bool AddSampleLogic(GRPOBJECT* object)
{
  GRPANIMATIONSTACK* stack = new GRPANIMATIONSTACK();
  stack->SetName(u"walk");
  if (!object->GetAnimationControl()->AddStack(stack, 7))
  {
    delete stack;
    return false;
  }
  GRPANIMATIONSTACKMILESTONE* milestone = new GRPANIMATIONSTACKMILESTONE();
  milestone->SetType(GRPANIMATIONSTACKMILESTONE_TYPE_NOTIFY);
  milestone->SetStartFrame(3);
  milestone->SetEndFrame(9);
  if (!stack->AddMilestone(milestone))
  {
    delete milestone;
    return false;
  }

  AI::LOGIC* logic = new AI::LOGIC();
  logic->SetName(u"brain");
  object->SetLogic(logic);
  AI::CONTROLLER* controller = new AI::CONTROLLER();
  controller->SetName(u"c");
  controller->SetDefaultState(1);
  logic->AddController(controller);
  AI::COMMAND* change = new AI::COMMAND(AI::COMMAND_TYPE_CHANGESTATE, 40, 2, u"go");
  AI::COMMAND* overlays = new AI::COMMAND(AI::COMMAND_TYPE_CHANGEOVERLAY, 41, 0, u"ov");
  for (unsigned int k = 0; k < 3; k++) overlays->GetOverlayStatuses()->Add(10 + k, AI::OVERLAY_STATUS_PAUSED);
  controller->GetCommands()->Add(40, change);
  controller->GetCommands()->Add(41, overlays);
  for (unsigned int id : {1u, 2u})
  {
    AI::STATE* state = new AI::STATE(id, id == 1 ? u"idle" : u"run");
    state->GetTransitions()->Add(3 - id);
    state->GetRejections()->Add(9);
    AI::ANIMATION* entry = new AI::ANIMATION(5 + id, 2, -1);
    entry->SetAccept(AI::ANIMATION_ACCEPT_FINISHED);
    if (id == 2)
      for (unsigned int a : {11u, 12u}) entry->AddAttached(new AI::ANIMATION(a, 5, 5));
    state->AddAnimation(entry);
    if (!controller->AddState(id, state)) return false;
  }
  AI::OVERLAY* overlay = new AI::OVERLAY(10, u"wave");
  overlay->SetStatus(AI::OVERLAY_STATUS_PAUSED);
  overlay->GetRequirements()->Add(2);
  overlay->GetAttachments()->Add(11, AI::OVERLAY_STATUS_PLAYING);
  return controller->AddOverlay(10, overlay);
}
