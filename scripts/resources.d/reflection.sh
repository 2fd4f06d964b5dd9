# Sourced by scripts/resources: the resources of the "reflection" folder.

# Test 23: the reflection test's scene with the mirror floor "Plane001".
folders reflection
fbxgen testreflection "$res/reflection/graphics/TestBaseReflection.fbx"
