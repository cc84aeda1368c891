/*
 * Numbers each GL context so that a name left over from an earlier one never reaches
 * GlDevice::Delete.
 */
#include "engine/render/GpuResource.h"

#include "engine/render/GlDevice.h"

namespace kubrin {

namespace {
uint64_t sGeneration = 0;
// Survives EndContext, so the context after number 2 gets 3 and no number repeats.
uint64_t sLastGeneration = 0;
}  // namespace

uint64_t GpuResource::Generation() { return sGeneration; }

void GpuResource::BeginContext() { sGeneration = ++sLastGeneration; }

void GpuResource::EndContext() { sGeneration = 0; }

void GpuResource::Release(GpuObjectKind kind, uint32_t name, uint64_t generation) {
    if (name == 0 || generation == 0 || generation != sGeneration) return;
    GlDevice::Delete(kind, name);
}

GpuName GpuName::Create(GpuObjectKind kind) { return {GlDevice::Create(kind), GpuResource::Generation()}; }

}  // namespace kubrin
