#pragma once
// CoinsMenu: the coin balance of a title bar and its more-coins button,
// which opens the shop. It follows the balance on DataController's coin
// branch from its start until it is destroyed; a rise plays the coin sound.
#include <cstdint>

#include "engine/scene/Script.h"
#include "ui/Observable.h"

namespace kubrin {

template <class T>
class ComponentType;

class CoinsMenu : public Script, public Observer {
public:
    Ref<Node> m_CoinsText;   // a Text
    Ref<Node> m_Button;      // the more-coins button; may be absent

    void OnUpdate(Observable& source, const std::any& arg) override;
    static void Describe(ComponentType<CoinsMenu>& type);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Refresh();
    void OnMoreCoins();
    bool mObserving = false;
    int32_t mShown = 0;
};

}  // namespace kubrin
