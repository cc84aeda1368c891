#pragma once
// The names of the layers that live in the main scene from the start. A layer
// is addressed by its node's name; these are the names pushed by the screens.
namespace kubrin {

struct LayerDef {
    static constexpr const char* LAYER_RECOMMEND = "Recommend";       // home: recommended models
    static constexpr const char* LAYER_DISCOVER = "Discover";         // model categories
    static constexpr const char* LAYER_SUBDISCOVER = "SubDiscover";   // the models of one category
    static constexpr const char* LAYER_MYWORK = "MyWork";             // the player's models
    static constexpr const char* LAYER_LUCKY = "Lucky";               // chests and achievements
    static constexpr const char* LAYER_SHOP = "Shop";                 // coin shop
    static constexpr const char* DIALOG_SETTING = "Setting";          // settings, a dialog kept in the scene
    static constexpr const char* LAYER_VOXEL_GAME = "VoxelGame";      // the colouring screen
};

}  // namespace kubrin
