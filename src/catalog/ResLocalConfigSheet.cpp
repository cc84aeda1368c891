/*
 * Reads the shipped models' sheet as JSON through ResourceManager.
 */
#include <nlohmann/json.hpp>

#include "ui/ResourceManager.h"

namespace kubrin::detail {

nlohmann::json LoadModelsConfigSheet() { return ResourceManager::LoadSheet("models_config"); }

}  // namespace kubrin::detail
