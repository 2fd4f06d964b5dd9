/*
 * Unit tests for a material and a singleton material library, run against fake render services and
 * a trace recorder that capture texture binding, file loads, texture deletions and logged
 * messages. The material tests check the default attributes, how SetAnimatedValue routes a
 * property and channel number to one colour component or factor, how the attributes pack into a
 * 16-float shader block, and how layers are bound on Select. The library tests take the shared
 * instance from GetInstance, and the fixture's TearDown destroys it with DelInstance. Each test
 * therefore starts from an empty library, and covers load return codes, name lookup, renaming,
 * removal, cube maps, loose textures and loading from four threads at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "FakeRenderServices.h"
#include "TraceRecorder.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPMaterialLibrary.h"

TEST(GRPMaterialTest, NewMaterialDefaults)
{
  GRPMATERIAL material;
  GRPMATERIALATTRIBUTES* a = material.GetAttributes();
  EXPECT_EQ(GRPCOLOR(1.0f, 1.0f, 1.0f, 1.0f), *a->GetDiffuse());
  EXPECT_EQ(GRPCOLOR(0.0f, 0.0f, 0.0f, 1.0f), *a->GetSpecular());
  EXPECT_EQ(GRPCOLOR(0.0f, 0.0f, 0.0f, 1.0f), *a->GetAmbient());
  EXPECT_EQ(GRPCOLOR(0.0f, 0.0f, 0.0f, 0.0f), *a->GetEmissive());
  EXPECT_FLOAT_EQ(1.0f, a->shininess);
  EXPECT_FLOAT_EQ(1.0f, a->GetOpacity());
  EXPECT_TRUE(a->IsChanged());
  EXPECT_EQ(0, material.GetShadingModel()->Compare(u"lambert"));
  EXPECT_EQ(16, material.GetType());
}

TEST(GRPMaterialTest, AnimatedValuesByPropertyAndChannel)
{
  GRPMATERIAL material;
  GRPMATERIALATTRIBUTES* a = material.GetAttributes();
  // Clearing the flag first lets the next expectation show that SetAnimatedValue itself marks the
  // attributes changed.
  a->SetChanged(false);
  // Property 5 with channel 10 reaches the diffuse alpha; true means the pair was handled.
  EXPECT_TRUE(material.SetAnimatedValue(5, 10, 0.25, 0.0));
  EXPECT_FLOAT_EQ(0.25f, a->GetDiffuse()->GetAlpha());
  EXPECT_TRUE(a->IsChanged());

  a->SetChanged(false);
  const GRPCOLOR before = *a->GetDiffuse();
  // Channel 4 on property 5 changes no diffuse component, yet it still returns true and still
  // marks the attributes changed.
  EXPECT_TRUE(material.SetAnimatedValue(5, 4, 0.5, 0.0));
  EXPECT_EQ(before, *a->GetDiffuse());
  EXPECT_TRUE(a->IsChanged());

  // Properties 12 and 10 are both rejected with false.
  EXPECT_FALSE(material.SetAnimatedValue(12, 1, 0.5, 0.0));
  EXPECT_FALSE(material.SetAnimatedValue(10, 1, 0.5, 0.0));

  // Property, channel, the colour component it reaches.
  const struct
  {
    int property;
    int channel;
    GRPCOLOR* colour;
    // A pointer to a const getter, called through ->* on the row's colour, so one loop checks
    // every component without a switch.
    float (GRPCOLOR::*get)() const;
  } colours[] = {
      {5, 1, a->GetDiffuse(), &GRPCOLOR::GetRed},    {7, 8, a->GetSpecular(), &GRPCOLOR::GetGreen},
      {8, 9, a->GetEmissive(), &GRPCOLOR::GetBlue},  {9, 7, a->GetAmbient(), &GRPCOLOR::GetRed},
      {9, 3, a->GetAmbient(), &GRPCOLOR::GetBlue},
  };
  // Every row writes 0.375, which differs from each default component (1 or 0), so a write to the
  // wrong component fails the check.
  for (const auto& c : colours)
  {
    EXPECT_TRUE(material.SetAnimatedValue(c.property, c.channel, 0.375, 0.0));
    EXPECT_FLOAT_EQ(0.375f, (c.colour->*c.get)()) << c.property << " " << c.channel;
  }
  // Property 6 sets the diffuse factor whatever the channel is, even 99; property 11 with channel
  // 0 sets specularfactor.
  EXPECT_TRUE(material.SetAnimatedValue(6, 99, 0.75, 0.0));
  EXPECT_FLOAT_EQ(0.75f, a->GetDiffuseFactor());
  EXPECT_TRUE(material.SetAnimatedValue(11, 0, 3.0, 0.0));
  EXPECT_FLOAT_EQ(3.0f, a->specularfactor);
}

TEST(GRPMaterialTest, ShaderBlockFromTheAttributes)
{
  GRPMATERIALATTRIBUTES a;
  a.diffuse.Set(0.5f, -0.25f, 0.0f, 1.0f);
  a.specular.Set(1.0f, 0.5f, 0.25f, 1.0f);
  a.emissive.Set(0.1f, 0.2f, 0.3f, 0.0f);
  a.shininess = 4.0f;
  a.specularfactor = 2.0f;
  a.diffusefactor = 0.8f;
  a.bumpfactor = 0.6f;
  a.SetChanged(true);
  // Worked: (shininess 4 + specularfactor 2) / 6.2831855 * 2 = 12 / 6.2831855 ≈ 1.91; it scales
  // the specular RGB and reappears at index 14.
  const float s = (4.0f + 2.0f) / 6.2831855f * 2.0f;
  const float* b = a.UpdateShaderData();
  // Expected layout: 0-3 diffuse, with the negative green read back as 0; 4-7 specular times s,
  // with alpha 1; 8-11 emissive, with alpha 1 instead of 0; then shininess, diffusefactor, s and
  // bumpfactor.
  const float expected[16] = {0.5f, 0.0f, 0.0f, 1.0f, s, 0.5f * s, 0.25f * s, 1.0f,
                              0.1f, 0.2f, 0.3f, 1.0f, 4.0f, 0.8f, s, 0.6f};
  for (int c = 0; c < 16; c++) EXPECT_FLOAT_EQ(expected[c], b[c]) << c;
  // Rebuilding the block clears the changed flag.
  EXPECT_FALSE(a.IsChanged());
}

TEST(GRPMaterialTest, LayersAndSelect)
{
  FAKERENDERSERVICES services;
  FAKETEXTURE* t0 = services.MakeTexture(u"t0", u"", 11);
  FAKETEXTURE* t1 = services.MakeTexture(u"t1", u"", 12);
  // Allocated on the heap so it can be deleted mid-test while another material still holds t0.
  GRPMATERIAL* material = new GRPMATERIAL();
  EXPECT_TRUE(material->AddLayer(t0->Get()));
  EXPECT_TRUE(material->AddLayer(t1->Get()));
  EXPECT_EQ(t1->Get(), material->GetLayer(1));
  // Index 3 is past the two layers and yields nullptr.
  EXPECT_EQ(nullptr, material->GetLayer(3));

  // Select makes the material current and binds units 0 and 1, in layer order, to the fake handles
  // 11 and 12.
  EXPECT_TRUE(material->Select());
  EXPECT_EQ(material, services.currentmaterial);
  EXPECT_EQ((std::vector<unsigned int>{0, 1}), services.selectedunits);
  EXPECT_EQ(11u, services.units[0]);
  EXPECT_EQ(12u, services.units[1]);

  // Deleting a material leaves its textures to other materials.
  GRPMATERIAL other;
  // The indexed AddLayer puts t0 in slot 0 of the second material.
  other.AddLayer(0, t0->Get());
  delete material;
  EXPECT_EQ(t0->Get(), other.GetLayer(0));
  // deletedtextures stays 0: deleting a material does not delete its layer textures.
  EXPECT_EQ(0, services.deletedtextures);
  // Emptying the layer list first means the second material no longer refers to t0 when the test
  // frees both textures through the fake service.
  other.GetLayers()->DeleteAll();
  services.DeleteTexture(t0->Get());
  services.DeleteTexture(t1->Get());
}

class GRPMaterialLibraryTest : public ::testing::Test
{
 protected:
  // Destroying the singleton after each test makes the next GetInstance start from an empty
  // library.
  void TearDown() override { GRPMATERIALLIBRARY::DelInstance(); }
  FAKERENDERSERVICES services;
  TRACERECORDER trace;
};

TEST_F(GRPMaterialLibraryTest, LoadingRegistersOnceAndSharesTextures)
{
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  // Load returns 1 for a new registration and 2 when the name already exists; the file is read
  // once, so services.loads stays 1.
  EXPECT_EQ(1, library->Load(u"wood.png", u"wood"));
  EXPECT_TRUE(trace.Has(u"Texture created: wood.png"));
  EXPECT_EQ(2, library->Load(u"wood.png", u"wood"));
  EXPECT_EQ(1u, library->GetMaterials()->GetSize());
  EXPECT_EQ(1, services.loads);

  // A new name on an already loaded path also returns 2 and reuses the texture instead of reading
  // the file again.
  EXPECT_EQ(2, library->Load(u"wood.png", u"planks"));
  ASSERT_EQ(2u, library->GetMaterials()->GetSize());
  GRPMATERIAL* wood = library->FindMaterial(u"wood");
  GRPMATERIAL* planks = library->FindMaterial(u"planks");
  ASSERT_NE(nullptr, planks);
  // Both materials share one texture object, which is also found under the first material's name.
  EXPECT_EQ(wood->GetLayer(0), planks->GetLayer(0));
  EXPECT_EQ(library->FindTexture(u"wood"), wood->GetLayer(0));
  EXPECT_EQ(1, services.loads);

  // Without a name the path names the material.
  EXPECT_EQ(1, library->Load(u"stone.png", nullptr));
  EXPECT_NE(nullptr, library->FindMaterial(u"stone.png"));

  // A file the fake services cannot open gives 0, logs the message below and registers no
  // material.
  EXPECT_EQ(0, library->Load(u"missing.png", u"gone"));
  EXPECT_TRUE(trace.Has(u"GRPMATERIALLIBRARY::Create : Unable to open file missing.png"));
  EXPECT_EQ(nullptr, library->FindMaterial(u"gone"));
}

TEST_F(GRPMaterialLibraryTest, PatternsSkipTheDuplicateChecks)
{
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  // With a %-pattern path both calls return 1 and each adds a material, so the duplicate checks
  // used for plain paths do not apply.
  EXPECT_EQ(1, library->Load(u"frame%03d.png", u"ignored", 0, 4));
  EXPECT_EQ(1, library->Load(u"frame%03d.png", u"ignored", 0, 4));
  EXPECT_TRUE(trace.Has(u"Sprite loaded: frame%03d.png"));
  EXPECT_EQ(2u, library->GetMaterials()->GetSize());
  // A sequence texture stays out of the texture map.
  EXPECT_EQ(0u, library->GetTextures()->GetSize());
  // A sequence that fails to load returns 0 and logs a sequence error.
  EXPECT_EQ(0, library->Load(u"missing%d.png", nullptr, 0, -1));
  EXPECT_TRUE(trace.Has(u"Error loading File Bitmap Sequence missing%d.png"));
}

TEST_F(GRPMaterialLibraryTest, SelectRemoveRenameAndCubeMaps)
{
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  // An unknown name returns nullptr and records level 0x83 as the last trace level.
  EXPECT_EQ(nullptr, library->Select(u"nothing"));
  EXPECT_TRUE(trace.Has(u"Material Not found : nothing"));
  EXPECT_EQ(0x83, trace.levels.back());

  GRPMATERIAL* material = library->CreateMaterial(u"first");
  ASSERT_NE(nullptr, material);
  EXPECT_EQ(material, library->Select(u"first"));
  EXPECT_EQ(material, services.currentmaterial);

  // After the rename, lookup follows the material's new name and the old name no longer finds it.
  material->SetName(u"renamed");
  EXPECT_EQ(nullptr, library->FindMaterial(u"first"));
  EXPECT_EQ(material, library->FindMaterial(u"renamed"));

  // Removal succeeds once and then reports false; the test deletes the removed material itself.
  EXPECT_TRUE(library->RemoveMaterial(u"renamed"));
  EXPECT_FALSE(library->RemoveMaterial(u"renamed"));
  delete material;

  XVECTOR<XSTRING*> paths;
  // Five face paths are one short, so LoadCubeMap fails and logs the error under the map's name;
  // after the sixth path it succeeds and registers a texture named sky.
  for (const XCHAR* face : {u"px", u"nx", u"py", u"ny", u"pz"}) paths.Add(new XSTRING(face));
  EXPECT_FALSE(library->LoadCubeMap(&paths, u"sky"));
  EXPECT_TRUE(trace.Has(u"Error loading File Bitmap Sequence sky"));
  paths.Add(new XSTRING(u"nz"));
  EXPECT_TRUE(library->LoadCubeMap(&paths, u"sky"));
  EXPECT_TRUE(trace.Has(u"Sequence loaded: sky"));
  EXPECT_NE(nullptr, library->FindTexture(u"sky"));
  paths.DeleteContents();

  FAKETEXTURE* loose = services.MakeTexture(u"loose", u"");
  // Add wraps a loose texture in a material named after it, with the texture as layer 0; a null
  // texture is refused.
  EXPECT_TRUE(library->Add(loose->Get()));
  EXPECT_EQ(loose->Get(), library->FindMaterial(u"loose")->GetLayer(0));
  EXPECT_FALSE(library->Add(static_cast<GRPTEXTURE*>(nullptr)));

  // The library deletes what it registered.
  const int before = services.deletedtextures;
  // Destroying the library deletes the two textures this test registered, the sky cube map and the
  // loose texture.
  GRPMATERIALLIBRARY::DelInstance();
  EXPECT_EQ(before + 2, services.deletedtextures);
}

TEST_F(GRPMaterialLibraryTest, LoaderThreadsRegisterConcurrently)
{
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  std::vector<std::thread> threads;
  std::atomic<int> loaded{0};
  for (int t = 0; t < 4; t++)
  {
    // Each of four threads loads 50 distinct names (t<thread>_<index>) and looks up t0_0 between
    // loads, so reads interleave with writes; 4 x 50 = 200 loads must each return 1, with no entry
    // lost from either map.
    threads.emplace_back([&, t]() {
      for (int i = 0; i < 50; i++)
      {
        XSTRING name;
        name.Format(u"t%d_%d", t, i);
        if (library->Load(name.Get(), name.Get()) == 1) loaded++;
        library->FindMaterial(u"t0_0");
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(200, loaded.load());
  EXPECT_EQ(200u, library->GetMaterials()->GetSize());
  EXPECT_EQ(200u, library->GetTextures()->GetSize());
}
