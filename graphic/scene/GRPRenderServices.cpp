/*
 * Defines the location name table and the installed-services pointer that Set and Get share.
 * Without an installed object, Get returns a file-local base instance whose answers are all
 * "none".
 */
#include "GRPRenderServices.h"

#include <GL/glew.h>

// Indexed by GRPSHADERLOCATION, so the order must match the enumerators.
const char* const GRPSHADERLOCATION_NAMES[GRPSHADERLOCATION_COUNT] = {
    "modelMat",          "viewMat",           "projectionMat",     "modelviewMat",      "modelviewprojectionMat",
    "invViewMat",        "invProjectionMat",  "materialDataMat",   "boneMatrices",      "bonePoseMatrices",
    "boneRootMatrix",    "channelsMorph",     "channelsMorph2",    "channelsMorph3",    "a_boneIndices",
    "a_positionMorph1",  "a_positionMorph2",  "a_positionMorph3",  "a_positionMorph4",  "a_positionMorph5",
    "a_positionMorph6",  "a_positionMorph7",  "a_positionMorph8",  "a_positionMorph9",  "a_positionMorph10",
    "a_positionMorph11", "a_positionMorph12",
};

namespace
{
GRPRENDERSERVICES noservices;
// Not owned; Set with null returns Get to noservices.
GRPRENDERSERVICES* installed = nullptr;
}  // namespace

GRPRENDERSERVICES* GRPRENDERSERVICES::Get()
{
  return installed ? installed : &noservices;
}

void GRPRENDERSERVICES::Set(GRPRENDERSERVICES* services)
{
  installed = services;
}

void GRPRENDERSERVICES::SetUniformMatrix(int location, const float* values)
{
  // Without a context (tests of the scene model alone) there is nothing to
  // send to.
  if (location != -1 && values && glUniformMatrix4fv) glUniformMatrix4fv(location, 1, GL_FALSE, values);
}
