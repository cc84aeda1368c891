#pragma once
// GameDataUpdater: raises the stored data version once per start, before
// the screens are built. No migration step goes with the raise.
namespace kubrin {

class GameDataUpdater {
public:
    // A stored "version" of 1 or below (missing: 0) becomes 2.
    static void CheckGameDataVersionUpdate();
};

}  // namespace kubrin
