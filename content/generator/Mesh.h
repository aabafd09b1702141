#pragma once
// A model being made: positions, texture coordinates and triangles grouped by
// material, each material with its surface; written as an OVMLF model and the
// OVSRF surface file beside it. Animated models add whole frames of
// positions made from the first.
#include <functional>
#include <string>
#include <vector>

#include "content/generator/Output.h"
#include "engine/render/Math.h"
#include "engine/resources/Surface.h"
#include "engine/scene/Model.h"

namespace content {

// A still, mipmapped texture layer; blending off; clamped or repeated.
SSurface StillSurface(const std::string& texture, bool repeat = false);
// The same with blending by the texture's alpha.
SSurface AlphaSurface(const std::string& texture);

class CMesh {
 public:
  int AddMaterial(const SSurface& surface);
  uint32_t AddPosition(const SVector3& p);
  uint32_t AddTexCoord(float u, float v);
  void AddTriangle(int material, const uint32_t (&v)[3], const uint32_t (&t)[3]);

  // A quad with corners p0 ... p3 counter-clockwise as seen from its front
  // and their texture coordinates, cut into nu x nv cells.
  void AddQuad(int material, const SVector3 (&p)[4], const SVector2 (&uv)[4], int nu = 1, int nv = 1);
  // A quad from a corner and two edges; its front is on the side of
  // Cross (u, v). Texture coordinates run from uv0 by du along u, dv along v.
  void AddPanel(int material, const SVector3& corner, const SVector3& u, const SVector3& v, SVector2 uv0,
                SVector2 du, SVector2 dv, int nu = 1, int nv = 1);
  // An axis-aligned box, faces outward, textured by world position at the
  // given texture units per world unit; faces listed in skip are left out
  // (bit 0 -X, 1 +X, 2 -Y, 3 +Y, 4 -Z, 5 +Z).
  void AddBox(int material, const SVector3& min, const SVector3& max, float texScale, unsigned skip = 0);

  // A box with edges u, v, w from a corner (u, v, w right-handed), faces
  // outward; texture coordinates by length along each face's edges.
  void AddFrameBox(int material, const SVector3& corner, const SVector3& u, const SVector3& v,
                   const SVector3& w, float texScale);
  // A square beam from a to b, width across `side`, depth across the third axis.
  void AddBeam(int material, const SVector3& a, const SVector3& b, const SVector3& side, float width,
               float depth, float texScale);

  // Moves each face of material `from` to the material `pick` returns for
  // the face's centre and front normal (counter-clockwise).
  void Regroup(int from, const std::function<int(const SVector3& centre, const SVector3& normal)>& pick);

  std::vector<SVector3>& Positions() { return m_positions; }
  size_t FaceCount() const;

  // Orders each material's faces farthest first as seen from the eye (for
  // a model drawn without depth writes).
  void SortFacesFrom(const SVector3& eye);

  // Writes Data\Models\NAME and its surface file. Extra frames (each as many
  // positions as the model) make it vertex-animated at fps.
  void Write(COutput& output, const std::string& name,
             const std::vector<std::vector<SVector3>>& extraFrames = {}, float fps = 0.0f) const;

 private:
  struct SFaceList {
    SSurface surface;
    std::vector<SModelFace> faces;
  };
  std::vector<SFaceList> m_materials;
  std::vector<SVector3> m_positions;
  std::vector<SVector2> m_texCoords;
};

}  // namespace content
