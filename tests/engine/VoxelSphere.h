#pragma once
// A generated voxel ball for ray-cast tests and benchmarks: the unit cubes
// whose centres lie within `radius` of the origin, outer faces only, each
// face its own four vertices and two triangles facing outward (the front of
// (a, b, c) is where cross(b - a, c - a) points).
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/math/Math.h"

namespace kubrin::test {

struct VoxelSphere {
    std::vector<Vector3> positions;
    std::vector<uint32_t> indices;

    static VoxelSphere Make(int radius) {
        VoxelSphere s;
        const long long r2 = static_cast<long long>(radius) * radius;
        auto inside = [&](int x, int y, int z) { return static_cast<long long>(x) * x + y * y + z * z <= r2; };
        for (int x = -radius; x <= radius; ++x)
            for (int y = -radius; y <= radius; ++y)
                for (int z = -radius; z <= radius; ++z) {
                    if (!inside(x, y, z)) continue;
                    for (int axis = 0; axis < 3; ++axis)
                        for (int sign = -1; sign <= 1; sign += 2) {
                            int n[3] = {x, y, z};
                            n[axis] += sign;
                            if (inside(n[0], n[1], n[2])) continue;
                            s.AddFace(Vector3(float(x), float(y), float(z)), axis, sign);
                        }
                }
        return s;
    }

    // Face of the cube at `center` on side `sign` of `axis`: corners
    // c + n/2 -/+ u/2 -/+ v/2 with cross(u, v) = n, so both triangles face n.
    void AddFace(Vector3 center, int axis, int sign) {
        Vector3 n, u, v;
        n[axis] = float(sign);
        int ua = (axis + 1) % 3, va = (axis + 2) % 3;
        if (sign < 0) std::swap(ua, va);
        u[ua] = 1;
        v[va] = 1;
        const uint32_t base = uint32_t(positions.size());
        const Vector3 c = center + n * 0.5f;
        positions.push_back(c - u * 0.5f - v * 0.5f);
        positions.push_back(c + u * 0.5f - v * 0.5f);
        positions.push_back(c + u * 0.5f + v * 0.5f);
        positions.push_back(c - u * 0.5f + v * 0.5f);
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
    }
};

}  // namespace kubrin::test
