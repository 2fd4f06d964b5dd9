# Sourced by scripts/resources: the resources of the "audio" folder.

# Test 8: the audio test's looping tune and its effect.
folders audio
[ -f "$res/audio/sounds/Deeper.ogg" ] || music "$res/audio/sounds/Deeper.ogg" 3
[ -f "$res/audio/sounds/Effect.ogg" ] || effect "$res/audio/sounds/Effect.ogg"
