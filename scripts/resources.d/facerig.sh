# Sourced by scripts/resources: the resources of the "facerig" folder.

# Test 13: the face whose blend shapes follow DeformPercent curves over one
# finite stack of three seconds, and its track, two seconds long so that
# each start of the animation starts it again after a silence.
folders facerig
fbxgen facerig "$res/facerig/graphics/facerig.fbx"
[ -f "$res/facerig/sounds/facerig.ogg" ] || music "$res/facerig/sounds/facerig.ogg" 2
