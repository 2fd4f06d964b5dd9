// A sound factory without a sound system that hands out plain elements by
// name from its own table and records what it is asked to play and stop.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Sound/SNDElement.h"
#include "Sound/SNDFactory.h"

// The constructor makes this the SNDFACTORY instance and the destructor sets it to null, so the
// tables below see every call code makes through that instance while it lives.
class RECORDINGSOUNDFACTORY : public SNDFACTORY
{
 public:
  RECORDINGSOUNDFACTORY() { SNDFACTORY::SetInstance(this); }
  ~RECORDINGSOUNDFACTORY() override { SNDFACTORY::SetInstance(nullptr); }

  // Names that AddFile can load.
  void Provide(const std::u16string& name) { loadable.push_back(name); }

  // Returns the element already made for the name, else makes one only if Provide listed the name
  // and counts the load; an unlisted name gives nullptr, and the stream flag is never used.
  SNDELEMENT* AddFile(const XCHAR* name, bool stream) override
  {
    if (SNDELEMENT* known = GetFile(name, stream)) return known;
    for (auto& candidate : loadable)
      if (candidate == name)
      {
        loads++;
        auto element = std::make_unique<SNDELEMENT>();
        element->GetName()->Set(name);
        // The map owns the element, so the returned pointer stays valid until the factory is
        // destroyed.
        elements[name] = std::move(element);
        return elements[name].get();
      }
    return nullptr;
  }
  SNDELEMENT* AddFile(const XSTRING& name, bool stream) override { return AddFile(name.Get(), stream); }
  SNDELEMENT* GetFile(const XCHAR* name, bool stream) override
  {
    auto found = elements.find(name);
    return found == elements.end() ? nullptr : found->second.get();
  }
  SNDELEMENT* GetFile(const XSTRING& name, bool stream) override { return GetFile(name.Get(), stream); }
  // Records the element and its volume at the moment of the call; the element must not be null,
  // and callers always get no instance back.
  SNDINSTANCE* PlaySound(SNDELEMENT* element) override
  {
    played.push_back(element);
    playedvolumes.push_back(element->GetVolume());
    return nullptr;
  }
  void StopSound(SNDELEMENT* element) override { stopped.push_back(element); }
  // No resampler or file is ever made, and DeleteFile does nothing.
  SNDRESAMPLER* CreateResampler() override { return nullptr; }
  SNDFILE* CreateFile() override { return nullptr; }
  void DeleteFile(SNDFILE* file) override {}

  std::vector<std::u16string> loadable;
  std::map<std::u16string, std::unique_ptr<SNDELEMENT>> elements;
  std::vector<SNDELEMENT*> played;
  std::vector<float> playedvolumes;
  std::vector<SNDELEMENT*> stopped;
  // Rises only when AddFile creates an element, not when it returns one already known.
  int loads = 0;
};
