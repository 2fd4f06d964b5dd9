# Sourced by scripts/resources: the resources of the "animationmilestone" folder.

# Test 5: the wheel of wedges whose stack carries the milestones.
folders animationmilestone
fbxgen testmilestone "$res/animationmilestone/graphics/TestMilestone.FBX"
