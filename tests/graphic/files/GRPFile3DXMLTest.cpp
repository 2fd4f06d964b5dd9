// The XML scene reader: sections in their fixed order, records and value
// conventions, the behaviour sections feeding the object's controller, the
// build (stacks, milestones, listeners) and the failure paths. Layer files
// are loaded by a stub that adds an empty animation stack under the layer's
// id, except where real layer files (a missing one, a corrupt one, a real
// FBX scene) are the point.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "FBXGenXMLScene.h"
#include "FBXTestTools.h"
#include "base/XPathsManager.h"
#include "base/XVariant.h"
#include "graphic/files/GRPFile3DXML.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/scene/AILogic.h"
#include "graphic/scene/AIState.h"
#include "graphic/scene/GRPAnimationControl.h"
#include "graphic/scene/GRPAnimationStack.h"
#include "graphic/scene/GRPAnimationStackMilestone.h"
#include "graphic/scene/GRPUserDataContainer.h"

namespace
{

// One call the layer loader received, kept so the tests can check what the reader asked for: the
// path converted to UTF-8, the flags word as passed and the stack id.
struct LAYERCALL
{
  std::string path;
  int flags;
  unsigned int id;
};

// Shared by the stub and the tests. The stub appends on every call, so the fixture's SetUp and any
// test that loads more than once clear it first; otherwise earlier loads would be counted.
std::vector<LAYERCALL> layercalls;

// The stub layer load: a file whose name holds "missing" fails; any other
// adds an empty stack under the id.
bool StubLayer(GRPFILE3DXML* reader, const XCHAR* path, int flags, unsigned int id)
{
  const std::string text = U8(XSTRING(path));
  // Recorded before the failure check, so a layer that fails still appears here; the failed-layer
  // test relies on this and expects exactly one call.
  layercalls.push_back({text, flags, id});
  if (text.find("missing") != std::string::npos) return false;
  GRPOBJECT* object = reader->GetObject();
  // The animation control is made on first need, so the first layer of a document creates it and
  // later layers reuse it.
  if (!object->GetAnimationControl()) object->SetAnimationControl(new GRPANIMATIONCONTROL());
  GRPANIMATIONSTACK* stack = new GRPANIMATIONSTACK();
  // Named "Take <id>"; the sound test finds this name in the reader's trace (" Take 1 Unable to
  // load sound ...").
  stack->SetName(U16("Take " + std::to_string(id)).c_str());
  // The stack is deleted here only when AddStack returns false; otherwise the animation control
  // keeps it under the id.
  if (!object->GetAnimationControl()->AddStack(stack, id)) delete stack;
  return true;
}

// Records what the build asks of every listener.
class RECORDINGBINDER : public GRPFILE3DXMLSOUNDBINDER
{
 public:
  // A copy of each listener setup the build passed in, with strings as UTF-8 and the id list
  // turned into a std::vector, so it can be compared after the load has finished.
  struct LISTENER
  {
    std::string name, sound, group;
    int mode;
    float start, end, volume;
    std::vector<unsigned int> ids;
    unsigned int selected;
    int64_t tag;
  };

  // Always reports a manager, so the build takes the path that registers samples and creates
  // listeners.
  bool HasManager() override { return true; }
  void AddSample(const XSTRING& file, const XSTRING& group) override
  {
    // Stored as "file@group", in call order; the sound test compares the whole list, order
    // included.
    samples.push_back(U8(file) + "@" + U8(group));
  }
  GRPANIMATIONSTACKMILESTONE* CreateListener(const GRPFILE3DXMLLISTENERSETUP& s, bool& loaded) override
  {
    LISTENER l{U8(s.name), U8(s.soundname), U8(s.groupname), s.mode, s.startframe, s.endframe, s.volume, {},
               s.selected, s.tag};
    for (uint32_t c = 0; c < s.ids.GetSize(); c++) l.ids.push_back(s.ids.Get(c));
    listeners.push_back(l);
    // Only the sample named "unloadable.ogg" is reported as not loaded; the sound test checks the
    // reader's "Unable to load sound" trace for it.
    loaded = l.sound != "unloadable.ogg";
    // A new milestone is returned on every call, whether or not the sound counts as loaded.
    return new GRPANIMATIONSTACKMILESTONE();
  }

  std::vector<std::string> samples;
  std::vector<LISTENER> listeners;
};

class XMLSCENE : public FBXTEST
{
 protected:
  // The loader and binder are installed through static setters, so they hold for every reader
  // until they are reset; TearDown clears both, or the stub would stay in place for tests in other
  // files.
  void SetUp() override
  {
    FBXTEST::SetUp();
    layercalls.clear();
    GRPFILE3DXML::SetLayerLoader(StubLayer);
    GRPFILE3DXML::SetSoundBinder(&binder);
    UseAsResources();
  }
  void TearDown() override
  {
    // The object builder is a singleton; deleting it here keeps one test's instance out of the
    // next test.
    GRPOBJECTBUILDER::DelInstance();
    GRPFILE3DXML::SetLayerLoader(nullptr);
    GRPFILE3DXML::SetSoundBinder(nullptr);
    FBXTEST::TearDown();
  }

  // Wraps the body in an XML declaration and a <scene> root. Every call writes scene.xml again, so
  // a second load in one test replaces the first file. 0x1FD is the same flags word that a layer
  // with flags="All" is loaded with.
  GRPOBJECT* LoadDocument(const std::string& body, GRPOBJECT* target = nullptr)
  {
    return Load(Write("scene.xml", "<?xml version=\"1.0\"?>\n<scene>\n" + body + "</scene>\n"), 0x1FD, target);
  }

  // The first controller of the object's logic, or null when the object or its logic is absent.
  // The tests assert on that null before they read the controller.
  AI::CONTROLLER* Controller(GRPOBJECT* object)
  {
    return object && object->GetLogic() ? object->GetLogic()->GetControllers()->Get(0) : nullptr;
  }

  // Counts the trace lines that contain the text, for checks where one matching line must be told
  // apart from two.
  size_t Count(const std::string& part)
  {
    size_t n = 0;
    const std::u16string wanted = U16(part);
    for (auto& line : trace->lines)
      if (line.find(wanted) != std::u16string::npos) n++;
    return n;
  }

  // One binder per test; its vectors keep growing across loads, so the generated-document test
  // clears the listeners before each entry.
  RECORDINGBINDER binder;
};

// Names shared by most documents: WALK is stack 1 and RUN stack 2, IDLE and MOVE are state ids 100
// and 101, VAR is property 7. OVER and RUN share the value 2.
const std::string DEFINITIONS = R"(<definitions>
  <d name="BASE" value="0"/><d name="WALK" value="1"/><d name="RUN" value="2"/>
  <d name="IDLE" value="100"/><d name="MOVE" value="101"/><d name="OVER" value="2"/>
  <d name="VAR" value="7"/>
</definitions>
)";

}  // namespace

TEST_F(XMLSCENE, EmptyRootLoadsWithEveryMissingSectionLine)
{
  GRPOBJECT* object = LoadDocument("");
  ASSERT_NE(object, nullptr);
  struct
  {
    const char* section;
    uint8_t level;
  } expected[] = {{"head", 0x84},   {"config", 0x84},     {"definitions", 0x84}, {"strings", 0x84},
                  {"layers", 0x84}, {"states", 0x84},     {"milestones", 0x84},  {"overlays", 0x84},
                  {"texts", 0x80},  {"commands", 0x80},   {"audio", 0x84}};
  // Each section's line is searched for only after the previous match, so a section reported out
  // of order fails the ASSERT below, just as a missing line does.
  size_t from = 0;
  for (auto& e : expected)
  {
    const std::u16string line = U16(std::string("No ") + e.section + " present on document: scene.xml");
    size_t at = from;
    while (at < trace->lines.size() && !trace->EndsWith(at, line)) at++;
    ASSERT_LT(at, trace->lines.size()) << e.section << " (or out of order)";
    // Each entry is 0x84 except texts and commands, which are traced at 0x80.
    EXPECT_EQ(trace->levels[at], e.level) << e.section;
    from = at + 1;
  }
  EXPECT_TRUE(Traced("XML Parsed in "));
  EXPECT_TRUE(Traced("-------------------------------------- loaded in  "));
  // A document with no sections still leaves the object with a controller.
  ASSERT_NE(Controller(object), nullptr);
}

TEST_F(XMLSCENE, LayerRecordsGiveFlagsStatusLoopAndSpeed)
{
  struct
  {
    const char* attributes;
    int flags;
    bool active;
    int loop;
    float speed;
  } cases[] = {
      {R"(flags="Geometry")", 0x0A, false, 0, 1.0f},
      {R"(flags="All" status="true")", 0x1FD, true, 0, 1.0f},
      {R"(status="True" loop="repeat")", 0x08, false, 1, 1.0f},
      {R"(flags="Lights Cameras" loop="pingpong" speed="2.5")", 0xC8, false, 2, 2.5f},
      {R"(flags="Locators,Deformers" speed="fast")", 0x118, false, 0, 0.0f},
  };
  // Worked from the table: every flags value includes 0x08, which is the whole value when flags is
  // absent. "Lights Cameras" gives 0xC8 and "Locators,Deformers" gives 0x118, so names may be
  // split by a blank or a comma. status="True" leaves the stack inactive while "true" makes it
  // active, and speed "fast" reads as 0.
  for (auto& c : cases)
  {
    SCOPED_TRACE(c.attributes);
    layercalls.clear();
    GRPOBJECT* object = LoadDocument(DEFINITIONS + "<layers><layer file=\"a.fbx\" id=\"WALK\" " + c.attributes +
                                     "/></layers>\n");
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(layercalls.size(), 1u);
    EXPECT_EQ(layercalls[0].flags, c.flags);
    EXPECT_EQ(layercalls[0].id, 1u);
    // A layer's file attribute is resolved under a graphics folder, not beside the document.
    EXPECT_NE(layercalls[0].path.find("graphics/a.fbx"), std::string::npos) << layercalls[0].path;
    GRPANIMATIONSTACK* stack = object->GetAnimationControl()->GetStack(1);
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->IsActive(), c.active);
    EXPECT_EQ(stack->GetLoopMode(), c.loop);
    EXPECT_FLOAT_EQ(stack->GetSpeed(), c.speed);
  }
}

TEST_F(XMLSCENE, UndefinedAndRepeatedLayerIds)
{
  GRPOBJECT* object = LoadDocument(R"(<layers>
  <layer file="a.fbx" id="NOPE"/>
  <layer file="b.fbx" id="NOPE"/>
  <layer file="c.fbx"/>
</layers>
)");
  ASSERT_NE(object, nullptr);
  // Both undefined names are traced. The third layer has no id attribute at all, gives no trace,
  // and also takes id 0.
  EXPECT_EQ(Count("Definition name not found: NOPE"), 2u);
  // All three have id 0: only the first is kept.
  ASSERT_EQ(layercalls.size(), 1u);
  EXPECT_EQ(layercalls[0].id, 0u);
}

TEST_F(XMLSCENE, FailedLayerStopsTheLayersButNotTheBuild)
{
  GRPOBJECT* object = LoadDocument(DEFINITIONS + R"(<layers>
  <layer file="missing.fbx" id="BASE"/>
  <layer file="b.fbx" id="WALK"/>
</layers>
<strings default="en"><language name="en"><string id="hello" value="hola"/></language></strings>
)");
  ASSERT_NE(object, nullptr);
  // Stub returns false for "missing.fbx": the second layer is never asked for, yet the strings
  // section and the rest of the build still run.
  ASSERT_EQ(layercalls.size(), 1u);
  EXPECT_EQ(Count("Loading layer[0]: missing.fbx"), 1u);
  EXPECT_EQ(Count("    Error loading layer[0]: missing.fbx"), 1u);
  EXPECT_EQ(Count("Loading layer[1]"), 0u);
  EXPECT_TRUE(Traced("-------------------------------------- loaded in"));
}

// Real nested front ends: a missing file, a corrupt one and a good FBX
// scene, into an object the caller owns. The shared object survives both
// failures (the address sanitizer would see a use after free).
TEST_F(XMLSCENE, RealLayersMissingAndCorruptLeaveTheSharedObject)
{
  // With no loader installed, the layers go through the real nested front ends instead of the
  // stub.
  GRPFILE3DXML::SetLayerLoader(nullptr);
  // Cut off inside the Objects block, so the FBX front end fails partway through its parse.
  Write("graphics/corrupt.fbx", "; FBX 7.4.0 project file\nObjects:  {\n\tModel: 1, \"Model::Broken\"");
  Write("graphics/good.fbx", SmallScene());
  for (const char* first : {"absent.fbx", "corrupt.fbx"})
  {
    SCOPED_TRACE(first);
    GRPOBJECT* mine = new GRPOBJECT();
    objects.push_back(mine);
    GRPOBJECT* object = LoadDocument(DEFINITIONS + "<layers><layer file=\"" + first +
                                         "\" id=\"BASE\"/><layer file=\"good.fbx\" id=\"WALK\"/></layers>\n",
                                     mine);
    // The reader returns the object the caller passed in, even when its first layer fails, and
    // leaves it with no elements.
    EXPECT_EQ(object, mine);
    EXPECT_TRUE(Traced(std::string("    Error loading layer[0]: ") + first));
    EXPECT_EQ(mine->GetElements()->GetSize(), 0u);
  }
  // RUN is id 2, so the good scene's stack is expected under 2.
  GRPOBJECT* good = LoadDocument(DEFINITIONS + R"(<layers><layer file="good.fbx" id="RUN" flags="All"/></layers>)");
  ASSERT_NE(good, nullptr);
  EXPECT_GT(good->GetElements()->GetSize(), 0u);
  ASSERT_NE(good->GetAnimationControl(), nullptr);
  EXPECT_NE(good->GetAnimationControl()->GetStack(2), nullptr);
}

TEST_F(XMLSCENE, ParseFailureKeepsTheCallersObject)
{
  GRPOBJECT* mine = new GRPOBJECT();
  objects.push_back(mine);
  // The config with a font record makes the load return null; the font is never attempted, since
  // no "TTF file not loaded" line appears.
  EXPECT_EQ(LoadDocument("<config><font name=\"arial.ttf\"/></config>\n", mine), nullptr);
  EXPECT_TRUE(Traced("Error parsing XML"));
  EXPECT_FALSE(Traced("TTF file not loaded"));
  // Still the caller's, whole: it can take another load.
  EXPECT_EQ(LoadDocument("", mine), mine);
  // Without an object of its own the front end's object goes with the failure.
  EXPECT_EQ(LoadDocument("<config><font file=\"x.ttf\"/></config>\n"), nullptr);
  // A file that does not exist is refused at open, before any parse.
  EXPECT_EQ(Load(folder / "nothing.xml"), nullptr);
  EXPECT_TRUE(Traced("Unable to open XML file"));
}

TEST_F(XMLSCENE, StatesAnimationsAndTransitions)
{
  GRPOBJECT* object = LoadDocument(DEFINITIONS + R"(<layers><layer file="a.fbx" id="WALK"/></layers>
<states default="MOVE">
  <state id="IDLE">
    <animations>
      <a id="WALK" loops="3" milestone="2" accept="finished" onStart="pause rewind" onEnd="notify">
        <x id="RUN" passes="4"/>
        <x id="BASE"/>
        <x nothing="here"/>
      </a>
      <a id="RUN" accept="sometimes"/>
    </animations>
    <transitions><transition id="MOVE"/><reject id="IDLE"/><other id="RUN"/></transitions>
  </state>
  <state><animations><a id="RUN"/></animations></state>
  <state id="MOVE">
    <transitions><transition id="IDLE"/></transitions>
    <animations><a id="BASE" onStart="forward" accept="always"/></animations>
  </state>
  <state id="IDLE"><animations><a id="BASE"/></animations></state>
</states>
)");
  ASSERT_NE(object, nullptr);
  AI::CONTROLLER* controller = Controller(object);
  ASSERT_NE(controller, nullptr);
  // Default state MOVE resolves to 101 through the definitions.
  EXPECT_EQ(controller->GetDefaultState(), 101u);
  // Two states remain: the state with no id and the second IDLE are both absent; only the second
  // is traced as a redefinition.
  ASSERT_EQ(controller->GetStates()->GetSize(), 2u);
  EXPECT_EQ(Count("GRPFILE3DXML::ProcessStates: state redefinition IDLE"), 1u);
  // The <x> without an id is the one unknown definition reported; the two attached entries with
  // ids are kept.
  EXPECT_EQ(Count("GRPFILE3DXML::ProcessAnimations definicion desconocida : "), 1u);

  AI::STATE* idle = controller->GetStates()->Get(100);
  ASSERT_NE(idle, nullptr);
  EXPECT_EQ(std::u16string(idle->GetName()->Get()), u"IDLE");
  ASSERT_EQ(idle->GetAnimations()->GetSize(), 2u);
  AI::ANIMATION* walk = idle->GetAnimations()->Get(0);
  EXPECT_EQ(walk->GetStackID(), 1u);
  EXPECT_EQ(walk->GetLoops(), 3);
  EXPECT_EQ(walk->GetMilestone(), 2);
  // Worked from the document: accept "finished" reads as 2, "pause rewind" as 0x02 and "notify" as
  // 0x40; an unknown accept value ("sometimes") gives 0.
  EXPECT_EQ(walk->GetAccept(), 2);
  EXPECT_EQ(walk->GetOnStart(), 0x02);
  EXPECT_EQ(walk->GetOnEnd(), 0x40);
  ASSERT_EQ(walk->GetAttached()->GetSize(), 2u);
  EXPECT_EQ(walk->GetAttached()->Get(0)->GetStackID(), 2u);
  EXPECT_EQ(walk->GetAttached()->Get(0)->GetLoops(), 4);
  // An attached animation without passes gets 1 loop, while a top-level animation without loops
  // (RUN below) gets 0; its milestone defaults to -1.
  EXPECT_EQ(walk->GetAttached()->Get(1)->GetLoops(), 1);
  EXPECT_EQ(walk->GetAttached()->Get(1)->GetOnStart(), 0x04);
  AI::ANIMATION* run = idle->GetAnimations()->Get(1);
  EXPECT_EQ(run->GetLoops(), 0);
  EXPECT_EQ(run->GetMilestone(), -1);
  EXPECT_EQ(run->GetAccept(), 0);
  EXPECT_EQ(run->GetOnStart(), 0);
  ASSERT_EQ(idle->GetTransitions()->GetSize(), 1u);
  // Only <transition> and <reject> are read; <other> adds to neither list.
  EXPECT_EQ(idle->GetTransitions()->Get(0), 101u);
  ASSERT_EQ(idle->GetRejections()->GetSize(), 1u);
  EXPECT_EQ(idle->GetRejections()->Get(0), 100u);

  // Its transitions stand before its animations, so they are not found.
  AI::STATE* move = controller->GetStates()->Get(101);
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->GetTransitions()->GetSize(), 0u);
  EXPECT_EQ(move->GetAnimations()->Get(0)->GetOnStart(), 0x08);
}

TEST_F(XMLSCENE, CommandsAndOverlays)
{
  GRPOBJECT* object = LoadDocument(DEFINITIONS + R"(<layers><layer file="a.fbx" id="RUN"/></layers>
<overlays>
  <o id="OVER"><requires id="WALK"/><attach id="BASE"/><attach id="WALK" status="paused"/></o>
  <o id="OVER" status="playing"/>
  <o id="IDLE" status="finished"/>
</overlays>
<commands>
  <layout><k name="KEY_J" value="58"/></layout>
  <command id="KEY_J" type="changestate" command="MOVE"/>
  <command id="KEY_J" type="changestate" command="IDLE"/>
  <command id="IDLE" type="changeoverlay">
    <s name="OVER" value="5"/><s name="IDLE" value="paused"/><s name="BASE" value="stopped"/>
  </command>
  <command id="VAR" type="alterproperty">
    <p name="VAR" value="int:12"/><p name="WALK" value="int:"/><p name="RUN" value="weird:1"/>
    <p name="BASE" value="float:0.5"/><p name="MOVE" value="bool:true"/><p name="IDLE" value="string:abc"/>
  </command>
  <command id="MOVE" type="dance"/>
</commands>
)");
  ASSERT_NE(object, nullptr);
  AI::CONTROLLER* controller = Controller(object);
  ASSERT_NE(controller, nullptr);

  // The second OVER record does not replace the first: two overlays, and OVER keeps status 0
  // although the repeat says "playing".
  ASSERT_EQ(controller->GetOverlays()->GetSize(), 2u);
  AI::OVERLAY* over = controller->GetOverlays()->Get(2);
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(over->GetStatus(), 0);
  ASSERT_EQ(over->GetRequirements()->GetSize(), 1u);
  EXPECT_EQ(over->GetRequirements()->Get(0), 1u);
  ASSERT_EQ(over->GetAttachments()->GetSize(), 2u);
  EXPECT_EQ(over->GetAttachments()->Get(0), 6u);
  EXPECT_EQ(over->GetAttachments()->Get(1), 5u);
  AI::OVERLAY* idle = controller->GetOverlays()->Get(100);
  ASSERT_NE(idle, nullptr);
  // Each overlay keeps the status it loaded with beside its current one.
  struct { AI::OVERLAY* overlay; unsigned int id; int status; } loaded[] = {{over, 2, 0}, {idle, 100, 4}};
  for (auto& row : loaded)
  {
    EXPECT_EQ(row.overlay->GetID(), row.id);
    EXPECT_EQ(row.overlay->GetStatus(), row.status) << row.id;
    EXPECT_EQ(row.overlay->GetInitialStatus(), row.status) << row.id;
  }

  XMAP<unsigned int, AI::COMMAND*>* commands = controller->GetCommands();
  // Four commands: the layout maps KEY_J to 58 and the second KEY_J command is dropped, so 58
  // still targets MOVE (101).
  ASSERT_EQ(commands->GetSize(), 4u);
  AI::COMMAND* key = commands->Get(58);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->GetKind(), 1);
  EXPECT_EQ(key->GetTargetState(), 101u);

  AI::COMMAND* overlay = commands->Get(100);
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->GetKind(), 2);
  EXPECT_EQ(overlay->GetOverlayStatuses()->Get(2), 5u);
  EXPECT_EQ(overlay->GetOverlayStatuses()->Get(100), 0u);
  // Command statuses accept a number ("5" gives 5) or a word; here "paused" is stored as 0 and
  // "stopped" as 3.
  EXPECT_EQ(overlay->GetOverlayStatuses()->Get(0), 3u);
  // The command changes the current statuses only.
  EXPECT_TRUE(controller->SendCommand(100));
  EXPECT_EQ(idle->GetStatus(), 0);
  EXPECT_EQ(idle->GetInitialStatus(), 4);
  EXPECT_EQ(over->GetStatus(), 5);
  EXPECT_EQ(over->GetInitialStatus(), 0);

  AI::COMMAND* alter = commands->Get(7);
  ASSERT_NE(alter, nullptr);
  EXPECT_EQ(alter->GetKind(), 3);
  XMAP<unsigned int, XVARIANT*>* values = alter->GetValues();
  // Of the six properties, "int:" with no number and the unknown "weird:" type are dropped,
  // leaving four; "string:abc" is kept with the string type.
  ASSERT_EQ(values->GetSize(), 4u);
  ASSERT_NE(values->Get(7), nullptr);
  EXPECT_EQ((int)*values->Get(7), 12);
  EXPECT_EQ(values->Get(1), nullptr);
  EXPECT_EQ(values->Get(2), nullptr);
  EXPECT_FLOAT_EQ((float)*values->Get(0), 0.5f);
  EXPECT_EQ((int)*values->Get(101), 1);
  EXPECT_EQ(values->Get(100)->GetType(), XVARIANT_TYPE_STRING);

  AI::COMMAND* other = commands->Get(101);
  ASSERT_NE(other, nullptr);
  // The unknown type "dance" yields kind 1, the kind changestate gives; with no command attribute
  // its target is 0.
  EXPECT_EQ(other->GetKind(), 1);
  EXPECT_EQ(other->GetTargetState(), 0u);
}

TEST_F(XMLSCENE, SoundsBecomeListenersWithTheirVolumes)
{
  GRPOBJECT* object = LoadDocument(DEFINITIONS + R"(<layers><layer file="a.fbx" id="WALK"/></layers>
<audio>
  <definitions><d name="S1" value="11"/><d name="S2" value="12"/><d name="S3" value="13"/></definitions>
  <media>
    <playlist name="steps"><sample id="S1" file="one.ogg" volume="50%"/><sample id="S2" file="two.ogg"/></playlist>
    <playlist name="other"><sample id="S3" file="unloadable.ogg" volume="0.25"/></playlist>
    <playlist><sample id="S3" file="nameless.ogg"/></playlist>
  </media>
  <sounds mastervolume="50%">
    <group id="WALK">
      <sound sample="S1" volume="0.5" frame="3" end="+8"/>
      <sound sample="NOPE" type="play"/>
      <sound name="steps" type="playlist" default="12" volume="80%"/>
      <sound sample="S3" type="stop"/>
    </group>
    <group><sound sample="S2" type="bogus"/></group>
    <group id="RUN"><sound sample="S2"/></group>
  </sounds>
</audio>
)");
  ASSERT_NE(object, nullptr);
  // The sample of the playlist without a name never reaches the binder, so only three samples are
  // registered.
  EXPECT_EQ(binder.samples, (std::vector<std::string>{"one.ogg@steps", "two.ogg@steps", "unloadable.ogg@other"}));
  // The undefined sample (media id 0, not a playlist) and the sound of the
  // stack that does not exist make no listener.
  ASSERT_EQ(binder.listeners.size(), 4u);
  const auto& first = binder.listeners[0];
  EXPECT_EQ(first.sound, "one.ogg");
  EXPECT_EQ(first.group, "steps");
  EXPECT_EQ(first.mode, 1);
  // Worked volume: sample 50% times sound 0.5 times master 50% gives 0.5 * 0.5 * 0.5 = 0.125.
  EXPECT_FLOAT_EQ(first.volume, 0.125f);
  EXPECT_FLOAT_EQ(first.start, 3.0f);  // relative: local start 0 + frame
  EXPECT_FLOAT_EQ(first.end, 8.0f);
  EXPECT_EQ(first.tag, 1);
  const auto& list = binder.listeners[1];
  EXPECT_EQ(list.mode, 8);
  // A playlist listener gets every sample id of its playlist (S1 = 11, S2 = 12) and selects its
  // default, 12.
  EXPECT_EQ(list.ids, (std::vector<unsigned int>{11, 12}));
  EXPECT_EQ(list.selected, 12u);
  // Playlist volume 80% times master 50% gives 0.4.
  EXPECT_FLOAT_EQ(list.volume, 0.4f);
  EXPECT_EQ(binder.listeners[2].mode, 3);
  // Stop listener of S3: sample volume 0.25 times master 0.5 gives 0.125; type "stop" reads as
  // mode 3.
  EXPECT_FLOAT_EQ(binder.listeners[2].volume, 0.125f);
  // A group without id keeps the one before; an unknown type keeps play.
  EXPECT_EQ(binder.listeners[3].mode, 1);
  EXPECT_EQ(binder.listeners[3].sound, "two.ogg");
  EXPECT_TRUE(Traced(" GRPFILE3DXML::LoadModel() : Take 1 Unable to load sound unloadable.ogg"));
  EXPECT_EQ(Count("  loaded "), 3u);
  // Four listeners were created but only three "  loaded " lines and three milestones on stack 1
  // result; the listener the binder reported unloadable is the one left out.
  EXPECT_EQ(object->GetAnimationControl()->GetStack(1)->GetMilestones()->GetSize(), 3u);
}

TEST_F(XMLSCENE, MilestonesStringsAndTexts)
{
  GRPOBJECT* object = LoadDocument(DEFINITIONS + R"(<strings default="es">
  <definitions><d name="LATE" value="9"/></definitions>
  <language name="en"><string id="hello" value="hello"/></language>
  <language name="es"><string id="hello" value="hola"/><string value="sin id"/><string id="empty"/></language>
</strings>
<layers><layer file="a.fbx" id="WALK"/></layers>
<milestones>
  <layer id="WALK">
    <m name="LATE" active="yes" start="3" end="36" passes="2" type="bounce"/>
    <m name="RUN" type="unknown"/>
  </layer>
  <layer id="RUN"><m name="BASE"/></layer>
</milestones>
)");
  ASSERT_NE(object, nullptr);
  GRPANIMATIONSTACK* stack = object->GetAnimationControl()->GetStack(1);
  ASSERT_EQ(stack->GetMilestones()->GetSize(), 2u);
  GRPANIMATIONSTACKMILESTONE* late = stack->GetMilestones()->Get(0);
  // LATE is defined only in the strings section's own definitions, yet it resolves here to tag 9.
  EXPECT_EQ(late->GetTag(), 9);
  EXPECT_EQ(std::u16string(late->GetName()->Get()), u"LATE");
  // "bounce" reads as type 6 and the unknown type as 0. The RUN layer's milestone adds nothing to
  // stack 1, since no layer loaded RUN.
  EXPECT_EQ(late->GetType(), 6);
  EXPECT_EQ(late->GetPasses(), 2);
  EXPECT_FLOAT_EQ(late->GetStartFrame(), 3.0f);
  EXPECT_FLOAT_EQ(late->GetEndFrame(), 36.0f);
  EXPECT_EQ(stack->GetMilestones()->Get(1)->GetType(), 0);
  if (GRPNODE* root = object->GetNode())
  {
    ASSERT_NE(root->GetUserData()->Get(u"hello"), nullptr);
    // The default language "es" supplies the value, not the first language listed.
    EXPECT_EQ(std::u16string(root->GetUserData()->Get(u"hello")->Get()), u"hola");
  }
}

// Records that the build does not expose: parsed through the section
// readers directly.
TEST_F(XMLSCENE, PercentagesScaleAndTextRecords)
{
  const std::string path = Write("records.xml", R"(<?xml version="1.0"?>
<scene>
  <config><scale x="2"/><light multiplier="2" linearattenuattion="0.5"/><light/></config>
  <texts>
    <text name="Model::Label" cellwidth="50%" cellspacing="0.5" cellpadding="10%" distribution="centered fixed"/>
    <text name="Model::Label"/>
  </texts>
  <audio><sounds mastervolume="80%"/></audio>
</scene>
)");
  XFILEXML2 xml;
  XPATH xpath;
  xpath = U16(path).c_str();
  // The section readers are called on a reader that has run no load, each given its element found
  // by name.
  ASSERT_TRUE(xml.Open(xpath, true));
  ASSERT_TRUE(xml.ReadAndDecodeAllLines());
  GRPFILE3DXML reader;
  XFILEXMLELEMENT* root = xml.GetRoot();
  ASSERT_TRUE(reader.ProcessConfig(xml.FindElement(XSTRING(u"config"))));
  ASSERT_TRUE(reader.ProcessTexts(xml.FindElement(XSTRING(u"texts"))));
  ASSERT_TRUE(reader.ProcessAudio(xml.FindElement(XSTRING(u"audio"))));
  ASSERT_NE(root, nullptr);

  EXPECT_FLOAT_EQ(reader.GetScale()->x, 2.0f);
  EXPECT_FLOAT_EQ(reader.GetScale()->y, 1.0f);
  EXPECT_FLOAT_EQ(reader.GetScale()->z, 1.0f);
  ASSERT_EQ(reader.GetLights()->GetSize(), 2u);
  // Only multiplier and linearattenuattion, spelled as the reader expects, are set on the first
  // light; the empty light has no bits.
  EXPECT_EQ(reader.GetLights()->GetElement(0)->present, 0x05u);
  EXPECT_EQ(reader.GetLights()->GetElement(1)->present, 0u);
  ASSERT_EQ(reader.GetTextBoxes()->GetSize(), 2u);
  GRPFILE3DXML::TEXTBOX* box = reader.GetTextBoxes()->GetElement(0);
  // "50%" is stored as 0.5 with its percent flag set, and the plain "0.5" as 0.5 without it, so a
  // value alone cannot tell which was written.
  EXPECT_FLOAT_EQ(box->width, 0.5f);
  EXPECT_TRUE(box->widthinpercent);
  EXPECT_FLOAT_EQ(box->spacing, 0.5f);
  EXPECT_FALSE(box->spacinginpercent);
  EXPECT_FLOAT_EQ(box->padding, 0.1f);
  EXPECT_TRUE(box->paddinginpercent);
  EXPECT_EQ(box->distribution, 0x084u);
  GRPFILE3DXML::TEXTBOX* plain = reader.GetTextBoxes()->GetElement(1);
  // A record with no attributes takes defaults: distribution 0x200, width 0.2, spacing 0.1.
  EXPECT_EQ(plain->distribution, 0x200u);
  EXPECT_FLOAT_EQ(plain->width, 0.2f);
  EXPECT_FLOAT_EQ(plain->spacing, 0.1f);
  EXPECT_FLOAT_EQ(reader.GetMasterVolume(), 0.8f);
  // Clear empties the lists the section readers filled.
  reader.Clear();
  EXPECT_EQ(reader.GetLights()->GetSize(), 0u);
}

namespace
{
// The built scene in the reference reading's form.
std::vector<std::string> Dump(GRPOBJECT* object, AI::CONTROLLER* controller, const RECORDINGBINDER& binder)
{
  std::vector<std::string> lines;
  char text[512];
  // The loader's calls, in call order, list the layers; a layer whose stack was not made shows as
  // inactive.
  for (size_t c = 0; c < layercalls.size(); c++)
  {
    const LAYERCALL& call = layercalls[c];
    GRPANIMATIONSTACK* stack = object->GetAnimationControl()->GetStack(call.id);
    snprintf(text, sizeof(text), "layer %zu %s id=%u flags=0x%X active=%d", c,
             call.path.substr(call.path.rfind('/') + 1).c_str(), call.id, (unsigned)call.flags,
             stack && stack->IsActive() ? 1 : 0);
    lines.push_back(text);
  }
  // States and commands are copied into std::map so they print in ascending id order, whatever
  // order the controller's maps hold.
  lines.push_back("default " + std::to_string(controller->GetDefaultState()));
  std::map<unsigned int, AI::STATE*> states;
  for (uint32_t c = 0; c < controller->GetStates()->GetSize(); c++)
    states[controller->GetStates()->GetKey(c)] = controller->GetStates()->GetElement(c);
  for (auto& [id, state] : states)
  {
    std::string anims, transitions, rejections;
    for (uint32_t a = 0; a < state->GetAnimations()->GetSize(); a++)
    {
      AI::ANIMATION* e = state->GetAnimations()->Get(a);
      std::string attached;
      for (uint32_t t = 0; t < e->GetAttached()->GetSize(); t++)
        attached += (t ? "," : "") + std::to_string(e->GetAttached()->Get(t)->GetStackID()) + "/" +
                    std::to_string(e->GetAttached()->Get(t)->GetLoops());
      // One animation as stack/loops/milestone/onStart/onEnd/accept, then its attached animations
      // as stack/loops pairs inside brackets.
      snprintf(text, sizeof(text), "%s%u/%d/%d/%d/%d/%d[%s]", a ? " " : "", e->GetStackID(), e->GetLoops(),
               e->GetMilestone(), e->GetOnStart(), e->GetOnEnd(), e->GetAccept(), attached.c_str());
      anims += text;
    }
    for (uint32_t t = 0; t < state->GetTransitions()->GetSize(); t++)
      transitions += (t ? "," : "") + std::to_string(state->GetTransitions()->Get(t));
    for (uint32_t t = 0; t < state->GetRejections()->GetSize(); t++)
      rejections += (t ? "," : "") + std::to_string(state->GetRejections()->Get(t));
    lines.push_back("state " + std::to_string(id) + " " + U8(*state->GetName()) + " anims " + anims + " trans " +
                    transitions + " rej " + rejections);
  }
  std::map<unsigned int, AI::COMMAND*> commands;
  for (uint32_t c = 0; c < controller->GetCommands()->GetSize(); c++)
    commands[controller->GetCommands()->GetKey(c)] = controller->GetCommands()->GetElement(c);
  for (auto& [id, command] : commands)
  {
    std::string overlays, values;
    for (uint32_t o = 0; o < command->GetOverlayStatuses()->GetSize(); o++)
      overlays += (o ? "," : "") + std::to_string(command->GetOverlayStatuses()->GetKey(o)) + ":" +
                  std::to_string(command->GetOverlayStatuses()->GetElement(o));
    for (uint32_t v = 0; v < command->GetValues()->GetSize(); v++)
    {
      XVARIANT* value = command->GetValues()->GetElement(v);
      std::string shown;
      // Integers and floats print with their type; any other type is printed as a string. Floats
      // use four decimals so both readings round the same way.
      if (value->GetType() == XVARIANT_TYPE_INTEGER)
        shown = "int:" + std::to_string((int)*value);
      else if (value->GetType() == XVARIANT_TYPE_FLOAT)
      {
        snprintf(text, sizeof(text), "float:%.4f", (float)*value);
        shown = text;
      }
      else
      {
        XSTRING string;
        string = (const XCHAR*)*value;
        shown = "string:" + U8(string);
      }
      values += (v ? "," : "") + std::to_string(command->GetValues()->GetKey(v)) + ":" + shown;
    }
    snprintf(text, sizeof(text), "command %u kind=%d target=%u overlays=%s values=%s", id, command->GetKind(),
             command->GetTargetState(), overlays.c_str(), values.c_str());
    lines.push_back(text);
  }
  for (const auto& l : binder.listeners)
  {
    // Listeners are compared only by tag, mode and volume, in the order the binder received them.
    snprintf(text, sizeof(text), "listener stack=%lld mode=%d volume=%.4f", (long long)l.tag, l.mode, l.volume);
    lines.push_back(text);
  }
  return lines;
}

std::vector<std::string> Reference(const std::string& document)
{
  // The script is found beside this source file through __FILE__, so the test depends on the
  // source tree being present where it was built.
  const std::string script = (std::filesystem::path(__FILE__).parent_path() / "xmlscene_reference.py").string();
  std::vector<std::string> lines;
  FILE* pipe = popen(("python3 '" + script + "' '" + document + "'").c_str(), "r");
  // If popen fails, the result is empty, and the caller's ASSERT_FALSE on empty catches it.
  if (!pipe) return lines;
  char line[1024];
  while (fgets(line, sizeof(line), pipe))
  {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    lines.push_back(text);
  }
  // A nonzero exit from the script fails the test even when some lines came back.
  EXPECT_EQ(pclose(pipe), 0) << "python3 " << script;
  return lines;
}
}  // namespace

// Each document the generator writes for the tests, read by python's
// xml.etree applying the format's rules, gives what the reader builds.
TEST_F(XMLSCENE, GeneratedDocumentsMatchAnIndependentReading)
{
  for (const fbxgen::XMLSCENEENTRY& entry : fbxgen::XMLScenes())
  {
    SCOPED_TRACE(entry.name);
    // The recorded calls and listeners persist across entries, so both are cleared before each
    // document is loaded.
    layercalls.clear();
    binder.listeners.clear();
    fbxgen::OPTIONS options;
    const std::string path = Write(std::string("graphics/") + entry.name + ".xml", entry.build(options).document);
    GRPOBJECT* object = Load(path);
    ASSERT_NE(object, nullptr);
    ASSERT_NE(Controller(object), nullptr);
    // Every name a generated document uses must be defined; an undefined one would silently become
    // id 0.
    EXPECT_FALSE(Traced("Definition name not found"));
    const std::vector<std::string> built = Dump(object, Controller(object), binder);
    const std::vector<std::string> reference = Reference(path);
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(built, reference);
  }
}
