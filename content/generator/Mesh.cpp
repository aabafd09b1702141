// Building models and writing them through the engine's model and surface
// writers.
#include "content/generator/Mesh.h"

#include <algorithm>
#include <cstring>

#include "engine/resources/SurfaceWriter.h"
#include "engine/scene/ModelWriter.h"

namespace content {

// The second layer is a copy of the first, so the copy has to come last. A caller that changes
// layer 0 afterwards must copy it again, as AlphaSurface does.
SSurface StillSurface(const std::string& texture, bool repeat) {
  SSurface surface;
  MakeDefaultSurfaceRecord(texture.c_str(), surface);
  surface.layers[0].flags = SurfaceMipmaps_;
  surface.layers[0].wrap = repeat ? 1 : 0;
  surface.layers[1] = surface.layers[0];
  return surface;
}

SSurface AlphaSurface(const std::string& texture) {
  SSurface surface = StillSurface(texture);
  surface.layers[0].flags = SurfaceMipmaps_ | SurfaceBlend_ | SurfaceTo32Bits_;
  surface.layers[0].blendSrc = BlendSrcAlpha_;
  surface.layers[0].blendDst = BlendOneMinusSrcAlpha_;
  surface.layers[1] = surface.layers[0];
  return surface;
}

// The returned index is what the face methods take. Equal surfaces are not merged: each call makes
// a new entry, which the flames use to get a material apiece.
int CMesh::AddMaterial(const SSurface& surface) {
  m_materials.push_back({surface, {}});
  return static_cast<int>(m_materials.size()) - 1;
}

// Equal points are not merged either. Positions and texture coordinates are numbered separately,
// so a face carries an index into each list.
uint32_t CMesh::AddPosition(const SVector3& p) {
  m_positions.push_back(p);
  return static_cast<uint32_t>(m_positions.size() - 1);
}

uint32_t CMesh::AddTexCoord(float u, float v) {
  m_texCoords.push_back(SVector2(u, v));
  return static_cast<uint32_t>(m_texCoords.size() - 1);
}

// The material must come from AddMaterial, as the index is not checked. The order of the vertices
// decides which way the face looks: Regroup takes its normal as Cross (v1 - v0, v2 - v0).
void CMesh::AddTriangle(int material, const uint32_t (&v)[3], const uint32_t (&t)[3]) {
  SModelFace face;
  for (int i = 0; i < 3; ++i) {
    face.vertex[i] = v[i];
    face.texCoord[i] = t[i];
  }
  m_materials[static_cast<size_t>(material)].faces.push_back(face);
}

// Lays a grid of (nu + 1) * (nv + 1) new points over the quad and makes 2 * nu * nv triangles of
// it. Both counts must be at least 1, since they are divided by. The corners go round in order,
// and that order sets the facing.
void CMesh::AddQuad(int material, const SVector3 (&p)[4], const SVector2 (&uv)[4], int nu, int nv) {
  // Taken before anything is added, and separately for the two lists, whose lengths can differ:
  // AddLog's end fans share one texture coordinate among many positions.
  const uint32_t firstPosition = static_cast<uint32_t>(m_positions.size());
  const uint32_t firstTexCoord = static_cast<uint32_t>(m_texCoords.size());
  for (int j = 0; j <= nv; ++j)
    for (int i = 0; i <= nu; ++i) {
      const float s = static_cast<float>(i) / static_cast<float>(nu);
      const float t = static_cast<float>(j) / static_cast<float>(nv);
      // Bilinear between the corners: p0 (0, 0), p1 (1, 0), p2 (1, 1), p3 (0, 1).
      const SVector3 bottom = p[0] + (p[1] - p[0]) * s;
      const SVector3 top = p[3] + (p[2] - p[3]) * s;
      AddPosition(bottom + (top - bottom) * t);
      // Texture coordinates are blended exactly like the positions, so each grid point keeps its
      // matching place in the picture.
      const float u0 = uv[0].x + (uv[1].x - uv[0].x) * s, v0 = uv[0].y + (uv[1].y - uv[0].y) * s;
      const float u1 = uv[3].x + (uv[2].x - uv[3].x) * s, v1 = uv[3].y + (uv[2].y - uv[3].y) * s;
      AddTexCoord(u0 + (u1 - u0) * t, v0 + (v1 - v0) * t);
    }
  const uint32_t row = static_cast<uint32_t>(nu + 1);
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      // With nu = 2 a row holds 3 points, so the second cell of the first row has a = 1, b = 2, c
      // = 5 and d = 4.
      const uint32_t a = static_cast<uint32_t>(j) * row + static_cast<uint32_t>(i);
      const uint32_t b = a + 1, c = a + row + 1, d = a + row;
      // Both triangles share the diagonal a to c and turn the same way as the corners, so the two
      // halves face the same side.
      AddTriangle(material, {firstPosition + a, firstPosition + b, firstPosition + c},
                  {firstTexCoord + a, firstTexCoord + b, firstTexCoord + c});
      AddTriangle(material, {firstPosition + a, firstPosition + c, firstPosition + d},
                  {firstTexCoord + a, firstTexCoord + c, firstTexCoord + d});
    }
}

// The panel is a parallelogram facing Cross (u, v); swapping the two edges turns it round. du and
// dv are the changes in texture coordinate along the whole of u and v, not end values.
void CMesh::AddPanel(int material, const SVector3& corner, const SVector3& u, const SVector3& v, SVector2 uv0,
                     SVector2 du, SVector2 dv, int nu, int nv) {
  const SVector3 p[4] = {corner, corner + u, corner + u + v, corner + v};
  const SVector2 uv[4] = {uv0, SVector2(uv0.x + du.x, uv0.y + du.y),
                          SVector2(uv0.x + du.x + dv.x, uv0.y + du.y + dv.y),
                          SVector2(uv0.x + dv.x, uv0.y + dv.y)};
  AddQuad(material, p, uv, nu, nv);
}

// The bits of skip leave out faces: 1 and 2 for -X and +X, 4 and 8 for -Y and +Y, 16 and 32 for
// bottom and top, so 17 drops the -X side and the bottom. mn must be the smaller corner on each
// axis, or faces turn inwards. s is texture units per world unit.
void CMesh::AddBox(int material, const SVector3& mn, const SVector3& mx, float s, unsigned skip) {
  const SVector3 size = mx - mn;
  const SVector3 X(size.x, 0, 0), Y(0, size.y, 0), Z(0, 0, size.z);
  // Each face: corner, u, v with Cross (u, v) pointing out; texture
  // coordinates from the two world axes of the face.
  if (!(skip & 1u))
    AddPanel(material, SVector3(mn.x, mx.y, mn.z), Y * -1.0f, Z, SVector2(mx.y * s, mn.z * s),
             SVector2(-size.y * s, 0), SVector2(0, size.z * s));
  if (!(skip & 2u))
    AddPanel(material, SVector3(mx.x, mn.y, mn.z), Y, Z, SVector2(mn.y * s, mn.z * s),
             SVector2(size.y * s, 0), SVector2(0, size.z * s));
  if (!(skip & 4u))
    AddPanel(material, mn, X, Z, SVector2(mn.x * s, mn.z * s), SVector2(size.x * s, 0),
             SVector2(0, size.z * s));
  // This edge runs backwards in x to keep the face outward, so its texture coordinate starts at
  // mx.x * s and falls to mn.x * s. It thus stays x * s at each point, and boxes side by side
  // continue one another's texture.
  if (!(skip & 8u))
    AddPanel(material, SVector3(mx.x, mx.y, mn.z), X * -1.0f, Z, SVector2(mx.x * s, mn.z * s),
             SVector2(-size.x * s, 0), SVector2(0, size.z * s));
  if (!(skip & 16u))
    AddPanel(material, SVector3(mn.x, mx.y, mn.z), X, Y * -1.0f, SVector2(mn.x * s, mx.y * s),
             SVector2(size.x * s, 0), SVector2(0, -size.y * s));
  if (!(skip & 32u))
    AddPanel(material, SVector3(mn.x, mn.y, mx.z), X, Y, SVector2(mn.x * s, mn.y * s),
             SVector2(size.x * s, 0), SVector2(0, size.y * s));
}

// Like AddBox but along three free edges from corner o. They must be right-handed, Cross (u, v)
// pointing along w, or the box is inside out. The texture starts at zero on each face instead of
// following world position.
void CMesh::AddFrameBox(int material, const SVector3& o, const SVector3& u, const SVector3& v,
                        const SVector3& w, float s) {
  const float lu = u.Length() * s, lv = v.Length() * s, lw = w.Length() * s;
  AddPanel(material, o + v, v * -1.0f, w, SVector2(0, 0), SVector2(lv, 0), SVector2(0, lw));
  AddPanel(material, o + u, v, w, SVector2(0, 0), SVector2(lv, 0), SVector2(0, lw));
  AddPanel(material, o, u, w, SVector2(0, 0), SVector2(lu, 0), SVector2(0, lw));
  AddPanel(material, o + u + v, u * -1.0f, w, SVector2(0, 0), SVector2(lu, 0), SVector2(0, lw));
  AddPanel(material, o + v, u, v * -1.0f, SVector2(0, 0), SVector2(lu, 0), SVector2(0, lv));
  AddPanel(material, o + w, u, v, SVector2(0, 0), SVector2(lu, 0), SVector2(0, lv));
}

// a and b are the centres of the two ends. They must differ, and side must not be parallel to the
// beam, or there is no direction left to normalise.
void CMesh::AddBeam(int material, const SVector3& a, const SVector3& b, const SVector3& side, float width,
                    float depth, float s) {
  const SVector3 axis = b - a;
  const SVector3 e = axis.Normalised();
  // Removes the part of side that runs along the beam, so a rough direction will do: for e = (0,
  // 0, 1) and side = (1, 0, 1) it leaves (1, 0, 0).
  SVector3 across = side - e * e.Dot(side);
  across = across.Normalised();
  const SVector3 third = e.Cross(across);  // across x third = e: right-handed (across, third, axis)
  const SVector3 u = across * width, v = third * depth;
  // AddFrameBox starts at a corner, hence the step back by half the width and half the depth from
  // the centre line.
  AddFrameBox(material, a - u * 0.5f - v * 0.5f, u, v, axis, s);
}

size_t CMesh::FaceCount() const {
  size_t n = 0;
  for (const SFaceList& m : m_materials) n += m.faces.size();
  return n;
}

// Hands each face of one material to the material that pick returns for its centre and its unit
// normal, which follows from the winding. pick must return an existing index.
void CMesh::Regroup(int from,
                    const std::function<int(const SVector3& centre, const SVector3& normal)>& pick) {
  std::vector<SModelFace> faces;
  // Emptying the source list first lets pick return from itself: the face is put back without
  // growing the list being walked.
  faces.swap(m_materials[static_cast<size_t>(from)].faces);
  for (const SModelFace& f : faces) {
    const SVector3 &a = m_positions[f.vertex[0]], &b = m_positions[f.vertex[1]],
                   &c = m_positions[f.vertex[2]];
    const SVector3 normal = (b - a).Cross(c - a).Normalised();
    const int to = pick((a + b + c) * (1.0f / 3.0f), normal);
    m_materials[static_cast<size_t>(to)].faces.push_back(f);
  }
}

// Puts the farthest faces first, by triangle centre, within each material only. The order of the
// materials stays as they were added, and faces added later are not sorted; MakeFire calls this
// after the logs and before the flames.
void CMesh::SortFacesFrom(const SVector3& eye) {
  for (SFaceList& m : m_materials) {
    auto distance = [&](const SModelFace& f) {
      const SVector3 c =
          (m_positions[f.vertex[0]] + m_positions[f.vertex[1]] + m_positions[f.vertex[2]]) * (1.0f / 3.0f);
      return (c - eye).Length();
    };
    // A stable sort keeps faces at equal distance in the order they were added, so the written
    // file does not depend on the library's sort.
    std::stable_sort(m.faces.begin(), m.faces.end(),
                     [&](const SModelFace& a, const SModelFace& b) { return distance(a) > distance(b); });
  }
}

// The mesh's own positions are the first frame. Each extra frame must list the same points in the
// same order, because one set of faces and texture coordinates serves them all.
void CMesh::Write(COutput& output, const std::string& name,
                  const std::vector<std::vector<SVector3>>& extraFrames, float fps) const {
  SModelData data;
  data.animated = !extraFrames.empty();
  data.framesPerSecond = data.animated ? fps : 0.0f;
  data.frames.push_back(m_positions);
  for (const auto& frame : extraFrames) data.frames.push_back(frame);
  data.texCoords = m_texCoords;
  CSurfaceWriter surfaces;
  for (const SFaceList& m : m_materials) {
    SMaterialRange range;
    // Ranges follow one another: materials with 10 and 4 faces get first 0 and 10. An empty
    // material still gets a range and a surface, which keeps the two lists in step.
    range.first = static_cast<uint32_t>(data.faces.size());
    range.count = static_cast<uint32_t>(m.faces.size());
    data.materials.push_back(range);
    data.faces.insert(data.faces.end(), m.faces.begin(), m.faces.end());
    if (!surfaces.Add(m.surface)) output.Fail(name + ": a texture name is too long");
  }
  std::string error;
  const std::string modelPath = output.PathOf("Data\\Models\\" + name);
  if (!CModelWriter::WriteTo(data, modelPath, error)) output.Fail(name + ": " + error);
  // Cuts the last three characters, so the name must end in a three-letter extension: fire.mlf
  // gets its surfaces in fire.srf beside it.
  std::string surfacePath = modelPath.substr(0, modelPath.size() - 3) + "srf";
  if (!surfaces.WriteTo(surfacePath, error)) output.Fail(name + ": " + error);
}

}  // namespace content
