/*
 * Adds up frame time since the last activation and deactivates its own node once the sum reaches
 * m_Seconds.
 */
#include "core/AutoHide.h"

#include "engine/runtime/Clock.h"
#include "engine/scene/ComponentRegistry.h"

namespace kubrin {

void AutoHide::Update() {
    mShownFor += Time().DeltaTime();
    if (mShownFor >= m_Seconds) GetNode().SetActive(false);
}

void AutoHide::Describe(ComponentType<AutoHide>& type) { type.Field("m_Seconds", &AutoHide::m_Seconds); }

}  // namespace kubrin
