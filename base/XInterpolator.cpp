// Value interpolator and its 40-byte serialised record.
#include "XInterpolator.h"

#include <cmath>

#include "XBuffer.h"
#include "XDebugCtrl.h"

namespace
{
// Float to unsigned without leaving the unsigned range.
unsigned int ToUnsigned(float value)
{
  // NaN and anything at or below zero fail this test and give 0.
  if(!(value > 0.0f)) return 0;
  // 4294967296 is 2 to the 32nd; converting a float at or above it to unsigned int is undefined,
  // so the result saturates instead.
  if(value >= 4294967296.0f) return 0xFFFFFFFFu;
  return static_cast<unsigned int>(value);
}
}  // namespace

XINTERPOLATOR::XINTERPOLATOR(int type) : type(type)
{
}

// Goes through CopyFrom, unlike the defaulted copy constructor: multiplier, fraction and
// serialization flags keep their old values.
XINTERPOLATOR& XINTERPOLATOR::operator=(const XINTERPOLATOR& other)
{
  if(this != &other) CopyFrom(&other);
  return *this;
}

void XINTERPOLATOR::SetTarget(unsigned int value)
{
  // Limits bound the target unscaled. Maximum is tested first: with the maximum flag and maximum
  // 100, SetTarget(150) stores 100.
  if((limitflags & XINTERPOLATOR_LIMIT_MAXIMUM) && value > maximum)
  {
    XTRACE_PRINTCOLOR(0x84, u"Assigned over maximun: %d/%d", static_cast<int>(value), static_cast<int>(maximum));
    target = maximum;
    return;
  }
  if((limitflags & XINTERPOLATOR_LIMIT_MINIMUM) && value < minimum)
  {
    XTRACE_PRINTCOLOR(0x84, u"Assigned under minimun: %d/%d", static_cast<int>(value), static_cast<int>(minimum));
    target = minimum;
    return;
  }
  target = value;
}

void XINTERPOLATOR::SetCurrent(unsigned int value)
{
  current = value;
  // Limits are multiplied before they bound current, in 64 bits so the product cannot wrap:
  // maximum 100 and multiplier 10 cap current at 1000.
  unsigned long long top = static_cast<unsigned long long>(maximum) * multiplier;
  unsigned long long bottom = static_cast<unsigned long long>(minimum) * multiplier;
  if((limitflags & XINTERPOLATOR_LIMIT_MAXIMUM) && top < current) current = static_cast<unsigned int>(top);
  // Only bottom needs the 32-bit clamp: top replaces current only when smaller than it, so it
  // already fits.
  if((limitflags & XINTERPOLATOR_LIMIT_MINIMUM) && current < bottom)
    current = static_cast<unsigned int>(bottom > 0xFFFFFFFFull ? 0xFFFFFFFFull : bottom);
}

void XINTERPOLATOR::GetValues(unsigned int& outcurrent, unsigned int& outtarget, float& outfactor) const
{
  outcurrent = current;
  outtarget = target;
  outfactor = factor;
}

void XINTERPOLATOR::SetValues(unsigned int newcurrent, unsigned int newtarget, float newfactor)
{
  current = newcurrent;
  target = newtarget;
  factor = newfactor;
}

bool XINTERPOLATOR::CopyFrom(const XINTERPOLATOR* other)
{
  if(!other) return false;
  type = other->type;
  direction = other->direction;
  current = other->current;
  target = other->target;
  factor = other->factor;
  maximum = other->maximum;
  minimum = other->minimum;
  limitflags = other->limitflags;
  mode = other->mode;
  Update(0);
  return true;
}

bool XINTERPOLATOR::CopyTo(XINTERPOLATOR* other) const
{
  if(!other) return false;
  return other->CopyFrom(this);
}

bool XINTERPOLATOR::Serialize(XBUFFER* buffer)
{
  if(!buffer) return false;
  buffer->SetBlocked(true);
  // Every field is written whatever serializationflags says, the flags first, so the reader knows
  // which fields to take.
  bool status = buffer->Resize(XINTERPOLATOR_SERIALIZEDSIZE);
  if(status)
  {
    buffer->SetPosition(0);
    status = buffer->Set(serializationflags) && buffer->Set(type) && buffer->Set(direction) &&
             buffer->Set(current) && buffer->Set(target) && buffer->Set(factor) && buffer->Set(maximum) &&
             buffer->Set(minimum) && buffer->Set(multiplier) && buffer->Set(mode);
  }
  buffer->SetBlocked(false);
  return status;
}

bool XINTERPOLATOR::Deserialize(XBUFFER* buffer)
{
  if(!buffer) return false;

  unsigned int flags = 0;
  int newtype = 0;
  unsigned int newdirection = 0;
  unsigned int newcurrent = 0;
  unsigned int newtarget = 0;
  float newfactor = 0;
  unsigned int newmaximum = 0;
  unsigned int newminimum = 0;
  unsigned int newmultiplier = 0;
  unsigned int newmode = 0;

  // The whole record is read before anything is taken, so a short buffer
  // leaves the interpolator as it was.
  buffer->SetBlocked(true);
  buffer->SetPosition(0);
  bool status = buffer->Get(flags) && buffer->Get(newtype) && buffer->Get(newdirection) &&
                buffer->Get(newcurrent) && buffer->Get(newtarget) && buffer->Get(newfactor) &&
                buffer->Get(newmaximum) && buffer->Get(newminimum) && buffer->Get(newmultiplier) &&
                buffer->Get(newmode);
  buffer->SetBlocked(false);
  if(!status) return false;

  // The incoming flags replace this object's own. Limits and multiplier are taken before target
  // and current, so these clamp against the new limits under the local limit flags, which the
  // record does not carry.
  serializationflags = flags;
  if(flags & XINTERPOLATOR_SERIALIZE_FACTOR) factor = newfactor;
  if(flags & XINTERPOLATOR_SERIALIZE_MAXIMUM) maximum = newmaximum;
  if(flags & XINTERPOLATOR_SERIALIZE_MINIMUM) minimum = newminimum;
  if(flags & XINTERPOLATOR_SERIALIZE_MULTIPLIER) multiplier = newmultiplier;
  if(flags & XINTERPOLATOR_SERIALIZE_TYPE) type = newtype;
  if(flags & XINTERPOLATOR_SERIALIZE_MODE) mode = newmode;
  if(flags & XINTERPOLATOR_SERIALIZE_TARGET) SetTarget(newtarget);
  if(flags & XINTERPOLATOR_SERIALIZE_CURRENT) SetCurrent(newcurrent);

  Update(0);
  return true;
}

bool XINTERPOLATOR::Update(unsigned long long elapsed)
{
  // Any other kind, including none and negatives, leaves current untouched; every case returns
  // true.
  switch(type)
  {
    case XINTERPOLATOR_TYPE_IMMEDIATE:
    case XINTERPOLATOR_TYPE_IMMEDIATE2:
      // Immediate kinds only pull current down; a current below target stays where it is.
      if(current > target) current = target;
      break;

    case XINTERPOLATOR_TYPE_STEPPED:
      Step(elapsed);
      // Overshoot in the set direction is clamped to target; without a direction there is no
      // clamp.
      if((direction == XINTERPOLATOR_DIRECTION_RISING && current >= target) ||
         (direction == XINTERPOLATOR_DIRECTION_FALLING && current <= target))
        current = target;
      break;

    default:
      break;
  }
  return true;
}

void XINTERPOLATOR::Step(unsigned long long elapsed)
{
  if(mode != XINTERPOLATOR_MODE_LINEAR && mode != XINTERPOLATOR_MODE_PROPORTIONAL) return;

  float c = static_cast<float>(current);
  float t = static_cast<float>(target);
  if(c == t) return;

  // Elapsed counts in hundreds: linear factor 2 with elapsed 150 gives g 1.5 and a step of 3;
  // proportional factor 10, elapsed 100 and distance 50 give a step of 5.
  float g = static_cast<float>(elapsed) / 100.0f;
  bool rising = (t > c);
  bool proportional = (mode == XINTERPOLATOR_MODE_PROPORTIONAL);

  if(elapsed)
  {
    if(fraction < 1e-7f) fraction = 0.0f;
    float s;
    if(proportional)
      s = factor / 100.0f * g * (rising ? (t - c) : (c - t)) + fraction;
    else
      s = factor * g + fraction;
    float whole = std::trunc(s);
    // The part below one unit carries into the next call, so slow rates still move current over
    // several updates.
    fraction = s - whole;
    c = rising ? c + whole : c - whole;
  }

  bool reached;
  if(proportional)
    reached = rising ? (c > t) : (c < t);
  else
    reached = rising ? (c >= t) : (c <= t);
  // Passing the target snaps to it and clears the carried fraction.
  if(reached)
  {
    c = t;
    fraction = 0.0f;
  }

  current = ToUnsigned(c);
}
