// An unsigned value that follows a target over time, at once or in steps,
// within optional limits; it serialises itself into a 40-byte record.
#pragma once

#include "XSerializable.h"

// Kinds (0 or less: frozen).
enum XINTERPOLATOR_TYPE
{
  XINTERPOLATOR_TYPE_NONE = 0,
  XINTERPOLATOR_TYPE_IMMEDIATE = 1,
  XINTERPOLATOR_TYPE_IMMEDIATE2 = 2,
  XINTERPOLATOR_TYPE_STEPPED = 3,
};

// Direction of the stepped kind; other values give no end clamp.
enum XINTERPOLATOR_DIRECTION
{
  XINTERPOLATOR_DIRECTION_NONE = 0,
  XINTERPOLATOR_DIRECTION_RISING = 1,
  XINTERPOLATOR_DIRECTION_FALLING = 2,
};

// Step modes; other values do not move the value.
enum XINTERPOLATOR_MODE
{
  XINTERPOLATOR_MODE_LINEAR = 1,
  XINTERPOLATOR_MODE_PROPORTIONAL = 2,
};

// Limit flags.
#define XINTERPOLATOR_LIMIT_MAXIMUM 0x02
#define XINTERPOLATOR_LIMIT_MINIMUM 0x04

// Serialisation flags: which members Deserialize takes.
#define XINTERPOLATOR_SERIALIZE_CURRENT 0x01
#define XINTERPOLATOR_SERIALIZE_TARGET 0x02
#define XINTERPOLATOR_SERIALIZE_FACTOR 0x04
#define XINTERPOLATOR_SERIALIZE_TYPE 0x08
#define XINTERPOLATOR_SERIALIZE_MODE 0x10
#define XINTERPOLATOR_SERIALIZE_MAXIMUM 0x20
#define XINTERPOLATOR_SERIALIZE_MINIMUM 0x40
#define XINTERPOLATOR_SERIALIZE_MULTIPLIER 0x80
#define XINTERPOLATOR_SERIALIZE_ALL 0xFF

// Size of the serialised record.
#define XINTERPOLATOR_SERIALIZEDSIZE 40

class XINTERPOLATOR : public XSERIALIZABLE
{
public:
  explicit XINTERPOLATOR(int type = XINTERPOLATOR_TYPE_NONE);
  XINTERPOLATOR(const XINTERPOLATOR& other) = default;
  XINTERPOLATOR& operator=(const XINTERPOLATOR& other);
  ~XINTERPOLATOR() override = default;

  bool Serialize(XBUFFER* buffer) override;
  bool Deserialize(XBUFFER* buffer) override;
  virtual bool Update(unsigned long long elapsed);

  int GetType() const { return type; }
  void SetType(int value) { type = value; }
  unsigned int GetDirection() const { return direction; }
  void SetDirection(unsigned int value) { direction = value; }
  unsigned int GetCurrent() const { return current; }
  void SetCurrent(unsigned int value);
  unsigned int GetTarget() const { return target; }
  void SetTarget(unsigned int value);
  float GetFactor() const { return factor; }
  void SetFactor(float value) { factor = value; }
  unsigned int GetMaximum() const { return maximum; }
  void SetMaximum(unsigned int value) { maximum = value; }
  unsigned int GetMinimum() const { return minimum; }
  void SetMinimum(unsigned int value) { minimum = value; }
  unsigned int GetMultiplier() const { return multiplier; }
  void SetMultiplier(unsigned int value) { multiplier = value; }
  float GetFraction() const { return fraction; }
  void SetFraction(float value) { fraction = value; }
  unsigned int GetMode() const { return mode; }
  void SetMode(unsigned int value) { mode = value; }
  unsigned int GetLimitFlags() const { return limitflags; }
  void SetLimitFlags(unsigned int value) { limitflags = value; }
  unsigned int GetSerializationFlags() const { return serializationflags; }
  void SetSerializationFlags(unsigned int value) { serializationflags = value; }

  // Current, target and factor as they are, without limits.
  void GetValues(unsigned int& current, unsigned int& target, float& factor) const;
  void SetValues(unsigned int current, unsigned int target, float factor);

  bool CopyFrom(const XINTERPOLATOR* other);
  bool CopyTo(XINTERPOLATOR* other) const;

private:
  void Step(unsigned long long elapsed);

  unsigned int serializationflags = XINTERPOLATOR_SERIALIZE_ALL;
  int type = XINTERPOLATOR_TYPE_NONE;
  unsigned int direction = XINTERPOLATOR_DIRECTION_NONE;
  unsigned int current = 0;
  unsigned int target = 0;
  float factor = 0.0f;
  unsigned int maximum = 0;
  unsigned int minimum = 0;
  unsigned int multiplier = 1;
  float fraction = 0.0f;
  unsigned int mode = XINTERPOLATOR_MODE_LINEAR;
  unsigned int limitflags = 0;
};
