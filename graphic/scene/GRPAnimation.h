// Time base of the animation system and the numbers its classes share.
//
// Every animation time is a signed 64-bit count of ticks; frame numbers are
// derived from ticks through the owning control's time mode.
#pragma once

#include <cstdint>

#include "base/XBase.h"

#include "base/XDebugCtrl.h"

// One trace line of the animation classes.
#define GRPANIMATION_TRACE(level, mask, ...) XTRACE_PRINTCOLOR(level, mask __VA_OPT__(, ) __VA_ARGS__)

#define GRPANIMATION_TICKSPERSECOND 46186158000LL

// Ticks in one millisecond: the control multiplies the elapsed wall-clock
// milliseconds by this before scaling them.
#define GRPANIMATION_TICKSPERMILLISECOND 46186158LL

enum GRPANIMATIONCONTROL_STATUS
{
  GRPANIMATIONCONTROL_STATUS_NONE = 0,
  GRPANIMATIONCONTROL_STATUS_PLAYING = 2,
  GRPANIMATIONCONTROL_STATUS_REWOUND = 3,
  GRPANIMATIONCONTROL_STATUS_REWINDING = 4,
  GRPANIMATIONCONTROL_STATUS_STOPPED = 5
};

enum GRPANIMATIONLAYER_LOOPMODE
{
  GRPANIMATIONLAYER_LOOPMODE_NONE = 0,
  GRPANIMATIONLAYER_LOOPMODE_REPEAT = 1,
  GRPANIMATIONLAYER_LOOPMODE_PINGPONG = 2
};

enum GRPANIMATIONLAYER_DIRECTION
{
  GRPANIMATIONLAYER_DIRECTION_FORWARD = 0,
  GRPANIMATIONLAYER_DIRECTION_BACKWARD = 1
};

// Property of an animated object that a node drives (first argument of
// SetAnimatedValue).
enum GRPANIMATIONCURVETYPE
{
  GRPANIMATIONCURVETYPE_UNKNOWN = 0,
  GRPANIMATIONCURVETYPE_TRANSLATION = 1,
  GRPANIMATIONCURVETYPE_ROTATION = 2,
  GRPANIMATIONCURVETYPE_SCALE = 3,
  GRPANIMATIONCURVETYPE_VISIBILITY = 4,
  GRPANIMATIONCURVETYPE_DIFFUSECOLOR = 5,
  GRPANIMATIONCURVETYPE_DIFFUSEFACTOR = 6,
  GRPANIMATIONCURVETYPE_SPECULARCOLOR = 7,
  GRPANIMATIONCURVETYPE_EMISSIVECOLOR = 8,
  GRPANIMATIONCURVETYPE_AMBIENTCOLOR = 9,
  GRPANIMATIONCURVETYPE_SHININESSEXPONENT = 10,
  GRPANIMATIONCURVETYPE_SPECULARFACTOR = 11,
  GRPANIMATIONCURVETYPE_TRANSPARENCYFACTOR = 12,
  GRPANIMATIONCURVETYPE_FIELDOFVIEW = 13,
  GRPANIMATIONCURVETYPE_FIELDOFVIEWX = 14,
  GRPANIMATIONCURVETYPE_FIELDOFVIEWY = 15,
  GRPANIMATIONCURVETYPE_INTENSITY = 16,
  GRPANIMATIONCURVETYPE_ROLL = 17,
  GRPANIMATIONCURVETYPE_DEFORMPERCENT = 20,
  GRPANIMATIONCURVETYPE_USERVALUE = 21
};

// Channel of the property (key of a node's curve map, second argument of
// SetAnimatedValue).
enum GRPANIMATIONCURVEAXIS
{
  GRPANIMATIONCURVEAXIS_VISIBILITY = 0,
  GRPANIMATIONCURVEAXIS_X = 1,
  GRPANIMATIONCURVEAXIS_Y = 2,
  GRPANIMATIONCURVEAXIS_Z = 3,
  GRPANIMATIONCURVEAXIS_RED = 7,
  GRPANIMATIONCURVEAXIS_GREEN = 8,
  GRPANIMATIONCURVEAXIS_BLUE = 9,
  GRPANIMATIONCURVEAXIS_DIFFUSEFACTOR = 11,
  GRPANIMATIONCURVEAXIS_SPECULARFACTOR = 12,
  GRPANIMATIONCURVEAXIS_TRANSPARENCYFACTOR = 13,
  GRPANIMATIONCURVEAXIS_INTENSITY = 14,
  GRPANIMATIONCURVEAXIS_FIELDOFVIEW = 15,
  GRPANIMATIONCURVEAXIS_FIELDOFVIEWXY = 16,
  GRPANIMATIONCURVEAXIS_SHININESSEXPONENT = 18,
  GRPANIMATIONCURVEAXIS_DEFORMPERCENT = 19,
  GRPANIMATIONCURVEAXIS_UNSUPPORTED = 20,
  GRPANIMATIONCURVEAXIS_USERVALUE = 21
};

// Frames per second of a time mode. Mode 13 is held as the single-precision
// value of 23.976; every mode not listed, the default 6 included, runs at 30.
double GRPANIMATION_GetFrameRate(int timemode);

// Truncates toward zero to a signed 64-bit count, saturating where the value
// does not fit (NaN gives 0), so that no conversion is undefined.
int64_t GRPANIMATION_TruncateToInt64(double value);

// Truncates toward zero to a signed 32-bit value, saturating likewise.
int GRPANIMATION_TruncateToInt(double value);

// a + b and a - b, held at the int64 limits instead of overflowing.
int64_t GRPANIMATION_AddTicks(int64_t a, int64_t b);
int64_t GRPANIMATION_SubtractTicks(int64_t a, int64_t b);

// A tick count scaled by a speed factor the way every level of the animation
// tree does it: the count goes to double, then to single precision, is
// multiplied by the speed in single precision and truncated toward zero.
int64_t GRPANIMATION_ScaleTicks(int64_t ticks, float speed);
