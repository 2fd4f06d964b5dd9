// Skeletal deformer of one element. Clusters list, per bone, the control
// points the bone moves with their weights and the bone's bind matrices; the
// bones are GRPSKINLIMB nodes animated like any node. Applying the skin
// writes up to four bone indices and weights into every vertex and gives the
// element a skinning program; at every draw the skin sends the bones' world
// matrices, their bind matrices and the root matrix to the program.
#pragma once

#include <cstdint>

#include "GRPDeformer.h"
#include "GRPMatrix.h"
#include "GRPNode.h"
#include "base/XVector.h"

// A node used as a bone.
class GRPSKINLIMB : public GRPNODE
{
 public:
  GRPSKINLIMB()
  {
    type = 24;
  }
  ~GRPSKINLIMB() override = default;

  float GetSize() const { return size; }
  void SetSize(float value) { size = value; }

 private:
  float size = 1.0f;
};

class GRPSKINCLUSTER : public virtual GRPNAMED
{
 public:
  GRPSKINCLUSTER() : transform(1), transformlink(1) { type = 11; }
  ~GRPSKINCLUSTER() override = default;

  virtual int GetType() { return 11; }
  XVECTOR<GRPSKINLIMB*>* GetLimbs() { return &limbs; }

  XVECTOR<GRPSKINLIMB*> limbs;  // only the first is used; not owned
  XVECTOR<unsigned int> indices;
  XVECTOR<double> weights;
  GRPMATRIX transform;
  GRPMATRIX transformlink;
};

class GRPSKINPOSE : public virtual GRPNAMED
{
 public:
  GRPSKINPOSE() : nodeid(0), matrix(1), node(nullptr), noderef(0) { type = 12; }
  ~GRPSKINPOSE() override = default;

  virtual int GetType() { return 12; }

  uint32_t nodeid;
  GRPMATRIX matrix;
  GRPNODE* node;
  // The id of the node the pose belongs to, as a scene file named it.
  uint32_t noderef;
};

class GRPSKIN : public GRPDEFORMER
{
 public:
  GRPSKIN();
  // Frees the bone arrays and deletes every cluster and pose.
  ~GRPSKIN() override;

  int GetType() override { return 12; }
  // Bone indices and weights into the vertices (unless the mesh already has
  // them), bone arrays, "SKN" or "SKD" program, node reset, root matrix.
  bool Apply() override;
  // Refreshes the bone arrays and uploads "boneRootMatrix",
  // "bonePoseMatrices" and "boneMatrices"; nothing without a pose.
  bool SetUniforms() override;

  // Steps of SetUniforms before the upload: pose matrix i = transform link
  // of cluster i; bone matrix j = world matrix of cluster j's first limb.
  // False when the arrays are not allocated.
  bool UpdateBoneMatrices();

  GRPMATRIX* GetRootMatrix() { return &rootmatrix; }
  float* GetBoneMatrices() { return bonematrices; }
  float* GetBonePoseMatrices() { return boneposematrices; }
  XVECTOR<GRPSKINCLUSTER*>* GetClusters() { return &clusters; }
  XVECTOR<GRPSKINPOSE*>* GetPoses() { return &poses; }
  // Append a cluster or pose, which the skin then owns.
  bool AddCluster(GRPSKINCLUSTER* cluster) { return cluster && clusters.Add(cluster); }
  bool AddPose(GRPSKINPOSE* pose) { return pose && poses.Add(pose); }

 private:
  void FreeArrays();

  GRPMATRIX rootmatrix;
  float* bonematrices;
  float* boneposematrices;
  uint32_t narrayclusters;
  XVECTOR<GRPSKINCLUSTER*> clusters;
  XVECTOR<GRPSKINPOSE*> poses;
};
