/*
 * Turns a voxel source into one bundle file, or into a refusal that carries its reason. PackFile
 * loads the source with its optional JSON sidecar and hands it to Pack, which meshes frame 0,
 * settles its final colours and builds every entry in memory before the bundle is written. The
 * colour mapping and palette made from frame 0 are reused for the animation, so the order of the
 * sections in Pack matters. Errors travel back as text through an error string and end up in the
 * returned PackSummary.
 */
#include "Packer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "TextVoxel.h"
#include "VoxReader.h"
#include "ZipWriter.h"
#include "engine/io/Glb.h"

namespace kubrin::pack {

using json = nlohmann::ordered_json;

const char* PackerVersion() { return "kubrin-pack " KUBRIN_VERSION_NAME; }

// A refusal prints only the id and the reason, since the counts may not have been filled in by
// then. The frames part is left out when the bundle has no animation.
std::string PackSummary::Line() const {
    if (!ok) return id + " refused: " + error;
    std::string s = id + " voxels=" + std::to_string(voxels) + " colours=" + std::to_string(colours) +
                    " triangles=" + std::to_string(triangles) + " bytes=" + std::to_string(bytes);
    if (frames > 0) s += " frames=" + std::to_string(frames);
    return s;
}

// The split is at the first dot, so "1001.cat" passes while "1001.big.cat" fails on its second dot
// in the name loop. At most nine digits are let through, which keeps std::stol within a 32-bit
// long. The digits are checked before the conversion, so it cannot throw. "000.cat" is all digits
// but fails because its value is not positive.
bool IsValidModelId(const std::string& id) {
    const size_t dot = id.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= id.size() || dot > 9) return false;
    for (size_t i = 0; i < dot; ++i)
        if (!std::isdigit(static_cast<unsigned char>(id[i]))) return false;
    if (std::stol(id.substr(0, dot)) <= 0) return false;
    for (size_t i = dot + 1; i < id.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(id[i]);
        if (!std::isalnum(c) && c != '_' && c != '-') return false;
    }
    return true;
}

// An id without a dot comes back whole. Pack calls this only after IsValidModelId, so there the
// result is never empty.
std::string ModelNameOf(const std::string& id) {
    const size_t dot = id.find('.');
    return dot == std::string::npos ? id : id.substr(dot + 1);
}

// The id goes into the entry paths unchanged. Pack validates it first, so it holds no slash that
// would add a folder level.
std::string ModelFolder(const std::string& id) { return "Assets/Models/" + id; }
std::string ModelTemplateEntry(const std::string& id) { return ModelFolder(id) + "/" + ModelNameOf(id) + ".prefab"; }
std::string ModelMeshEntry(const std::string& id) { return ModelFolder(id) + "/" + ModelNameOf(id) + ".glb"; }
std::string ModelPaletteEntry(const std::string& id) { return ModelFolder(id) + "/palette.png"; }

namespace {

// Binary mode keeps the bytes of a .vox file from being altered by newline translation. An empty
// file counts as read and gives an empty string, leaving it to the parser to judge.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path.string();
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// Values are gathered in a separate override set and merged into src.info only at the end, over
// what the source file itself gave. The frame rate and title go straight into src, which
// LoadSource drops if this fails.
bool ReadSidecar(const std::filesystem::path& path, VoxelSource& src, std::string& error) {
    std::string text;
    if (!ReadWholeFile(path, text, error)) return false;
    // With exceptions turned off, malformed text gives a discarded value, which the next check
    // turns into an ordinary error.
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = path.string() + ": not a JSON object";
        return false;
    }
    // A missing key is a success that leaves the target as it was, so an fps value from the source
    // survives a sidecar without one. A key of the wrong type is an error.
    auto number = [&](const char* key, std::optional<float>& out) -> bool {
        if (!j.contains(key)) return true;
        if (!j[key].is_number()) {
            error = path.string() + ": \"" + key + "\" is not a number";
            return false;
        }
        out = j[key].get<float>();
        return true;
    };
    ModelInfoOverrides o;
    // The chain stops at the first failure, so the message names the first bad key in this order.
    if (!number("m_PosX", o.posX) || !number("m_PosY", o.posY) || !number("m_Pitch", o.pitch) || !number("m_Yaw", o.yaw) ||
        !number("m_MaxPitch", o.maxPitch) || !number("m_MinPitch", o.minPitch) || !number("m_Scale", o.scale) ||
        !number("fps", src.fps))
        return false;
    if (j.contains("m_PreFilledVoxelIndexes")) {
        const auto& a = j["m_PreFilledVoxelIndexes"];
        std::vector<int32_t> list;
        if (!a.is_array()) {
            error = path.string() + ": \"m_PreFilledVoxelIndexes\" is not a list";
            return false;
        }
        for (const auto& v : a) {
            // The range is that of a 16-bit voxel index. The model's real voxel count is not known
            // yet, so Pack checks the list again after meshing.
            if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 65535) {
                error = path.string() + ": \"m_PreFilledVoxelIndexes\" holds a value outside 0..65535";
                return false;
            }
            list.push_back(v.get<int32_t>());
        }
        // The list is assigned even when empty, so an explicit empty list is still an override,
        // unlike a missing key.
        o.preFilled = list;
    }
    // A title that is not a string is ignored rather than refused, unlike the numeric keys.
    if (j.contains("title") && j["title"].is_string()) src.title = j["title"].get<std::string>();
    src.info.Merge(o);
    return true;
}

json Vec3(float x, float y, float z) { return json::array({x, y, z}); }

json ModelInfoJson(const ModelInfoValues& info) {
    return json{{"component", "ModelInfo"},
                {"m_PosX", info.posX},
                {"m_PosY", info.posY},
                {"m_Pitch", info.pitch},
                {"m_Yaw", info.yaw},
                {"m_MaxPitch", info.maxPitch},
                {"m_MinPitch", info.minPitch},
                {"m_Scale", info.scale},
                {"m_PreFilledVoxelIndexes", info.preFilled}};
}

// Pack uses this for the model itself, with a collider, and for each animation frame, without one.
json MeshNodeComponents(const std::string& meshEntry, const std::string& paletteEntry, const char* shader, bool collider) {
    json components = json::array();
    components.push_back({{"component", "MeshFilter"}, {"mesh", meshEntry}});
    components.push_back({{"component", "MeshRenderer"},
                          {"materials", json::array({json{{"shader", shader}, {"properties", {{"_MainTex", paletteEntry}}}}})}});
    if (collider) components.push_back({{"component", "MeshCollider"}});
    return components;
}

std::vector<uint8_t> Bytes(const json& j) {
    const std::string s = j.dump(2) + "\n";
    return std::vector<uint8_t>(s.begin(), s.end());
}

}  // namespace

// Everything is read into a local source and moved to out only on full success, so a failed load
// leaves the caller's object untouched.
bool LoadSource(const std::filesystem::path& path, VoxelSource& out, std::string& error) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes, error)) return false;
    std::string ext = path.extension().string();
    // Lower-casing lets "CAT.VOX" load too. The unsigned char parameter matters because
    // std::tolower is undefined for negative values.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    VoxelSource src;
    std::string why;
    bool ok = false;
    if (ext == ".vox") ok = ReadVox(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), src, why);
    else if (ext == ".kvox") ok = ReadTextVoxel(bytes, src, why);
    else why = "unknown source type \"" + ext + "\" (.vox or .kvox)";
    if (!ok) {
        error = path.string() + ": " + why;
        return false;
    }
    // The suffix is appended, not swapped: "1001.cat.kvox" looks for "1001.cat.kvox.json". The
    // error_code overload does not throw, and a failed lookup counts as no sidecar.
    const std::filesystem::path sidecar = path.string() + ".json";
    std::error_code ec;
    if (std::filesystem::exists(sidecar, ec) && !ReadSidecar(sidecar, src, error)) return false;
    out = std::move(src);
    return true;
}

PackSummary Packer::PackFile(const std::filesystem::path& source) {
    // stem() drops only the last extension, so "1001.cat.kvox" gives the id "1001.cat". The id is
    // checked later, in Pack.
    std::string id = mOptions.id.empty() ? source.stem().string() : mOptions.id;
    PackSummary s;
    s.id = id;
    VoxelSource src;
    if (!LoadSource(source, src, s.error)) return s;
    return Pack(src, id);
}

PackSummary Packer::Pack(const VoxelSource& source, const std::string& id) {
    PackSummary s;
    s.id = id;
    auto refuse = [&](std::string why) {
        s.ok = false;
        s.error = std::move(why);
        return s;
    };
    if (!IsValidModelId(id)) return refuse("model id \"" + id + "\" is not <number>.<name> (for example 1001.cat)");
    if (source.frames.empty()) return refuse("no frames");

    // [SECTION] Frame 0: the model to colour
    PreparedFrame frame0;
    std::string why;
    if (!PrepareFrame(source.frames[0], frame0, why)) return refuse(why);
    // Only voxels with an open face count. A solid 100 x 100 x 100 cube has 1,000,000 voxels but
    // 1,000,000 - 98 x 98 x 98 = 58,808 visible ones, so it passes. A count of exactly 65536 is
    // allowed, as its last index is 65535.
    if (frame0.visibleVoxels > kMaxVoxels)
        return refuse("has " + std::to_string(frame0.visibleVoxels) + " visible voxels, more than the limit of " +
                      std::to_string(kMaxVoxels) + " (voxel indices are 16-bit)");
    // An option outside 1..kMaxColours is pulled into that range, so the limit can be lowered but
    // not raised.
    const int maxColours = std::clamp(mOptions.maxColours, 1, kMaxColours);
    // Colours no eye tells apart would be numbers no player could: merged
    // first when asked, which may bring the model within the limit.
    std::map<Rgb, Rgb> near;
    if (mOptions.mergeNearColours) near = MergeNearColours(frame0.ColourCounts());
    const auto merge = [&near](Rgb c) {
        auto it = near.find(c);
        return it == near.end() ? c : it->second;
    };
    const auto rawCounts = frame0.ColourCounts(merge);
    std::map<Rgb, Rgb> reduction;
    if (int(rawCounts.size()) > maxColours) {
        if (!mOptions.reduceColours)
            return refuse("has " + std::to_string(rawCounts.size()) + " colours, more than the limit of " +
                          std::to_string(maxColours) + " (--reduce-colours merges the closest ones)");
        reduction = ReduceColours(rawCounts, maxColours);
    }
    // The order is fixed: ReduceColours saw only colours that had already been merged. If A merged
    // into B and B was reduced to C, looking up A in the reduction first would miss it. Colours in
    // neither table pass through unchanged, which matters for later animation frames.
    const auto mapping = [&reduction, &merge](Rgb c) {
        c = merge(c);
        auto it = reduction.find(c);
        return it == reduction.end() ? c : it->second;
    };
    s.mergedColours = static_cast<int>(near.size());
    const auto counts = frame0.ColourCounts(mapping);
    const PaletteLayout palette(NumberColours(counts));
    const Int3 shift = frame0.CentringShift();
    const FrameMesh mesh = BuildMesh(frame0, mapping, palette, Vector3(float(shift[0]), float(shift[1]), float(shift[2])));

    ModelInfoValues info;
    // Later layers win: the defaults in info, then the source with its sidecar, then the pack
    // options.
    ModelInfoOverrides over = source.info;
    over.Merge(mOptions.info);
    over.ApplyTo(info);
    // Indices refer to visible voxels of frame 0, so this check has to wait for the mesh. A model
    // of 500 voxels accepts 0 to 499.
    for (int32_t v : info.preFilled)
        if (v < 0 || v >= mesh.visibleVoxels)
            return refuse("pre-filled voxel index " + std::to_string(v) + " is outside the model's " +
                          std::to_string(mesh.visibleVoxels) + " voxels");

    const std::string name = ModelNameOf(id);
    ZipWriter zip;
    zip.SetCompression(mOptions.compress);

    // [SECTION] Animation: every frame, in the filled colours
    json animation;
    int animationFrames = 0;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> animationEntries;
    // A single frame makes no animation even when the option is on.
    if (mOptions.animation && source.frames.size() > 1) {
        std::vector<PreparedFrame> frames(source.frames.size());
        frames[0] = frame0;
        Int3 lo = frame0.min, hi = frame0.max;
        std::map<Rgb, int> extra;
        for (size_t f = 1; f < source.frames.size(); ++f) {
            if (!PrepareFrame(source.frames[f], frames[f], why)) return refuse("animation frame " + std::to_string(f) + ": " + why);
            for (size_t a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], frames[f].min[a]);
                hi[a] = std::max(hi[a], frames[f].max[a]);
            }
            // Extra holds only colours that frame 0 does not show after mapping. Counts add up
            // over the frames, so a colour seen throughout the animation ranks above one seen
            // briefly.
            for (const auto& [c, n] : frames[f].ColourCounts(mapping))
                if (!counts.count(c)) extra[c] += n;
        }
        // Frame 0's numbering first, then colours only other frames show.
        std::vector<Rgb> colours = palette.Colours();
        std::map<Rgb, Rgb> extraMap;
        // Frame 0 keeps its colours untouched and the extras share what is left of 256. With 30
        // model colours and 240 extras, the total of 270 is too many, so the extras are reduced to
        // 226.
        if (int(colours.size() + extra.size()) > 256) extraMap = ReduceColours(extra, 256 - int(colours.size()));
        const auto animMapping = [&](Rgb c) {
            c = mapping(c);
            auto it = extraMap.find(c);
            return it == extraMap.end() ? c : it->second;
        };
        std::map<Rgb, int> extraCounts;
        // Extras that were reduced to the same colour have their counts summed here, so each gets
        // one palette block.
        for (const auto& [c, n] : extra) extraCounts[animMapping(c)] += n;
        for (Rgb c : NumberColours(extraCounts)) colours.push_back(c);
        const PaletteLayout animPalette(colours);
        // One exact centre for all frames, so the animation does not jitter.
        const Vector3 offset(-0.5f * float(int64_t(lo[0]) + hi[0] + 1), -0.5f * float(int64_t(lo[1]) + hi[1] + 1),
                             -0.5f * float(int64_t(lo[2]) + hi[2] + 1));
        // The longest side, in cells, of the box around all frames together. A box of 16 x 20 x 8
        // gives 20 and a scale of 0.05, so the longest side becomes one unit. Using one extent for
        // all frames keeps the size steady during playback.
        const float extent = float(std::max({hi[0] - lo[0] + 1, hi[1] - lo[1] + 1, hi[2] - lo[2] + 1}));
        const std::string folder = ModelFolder(id) + "/animation";
        const std::string paletteEntry = folder + "/palette.png";
        animationEntries.emplace_back(paletteEntry, animPalette.EncodePNG());
        json frameNodes = json::array();
        for (size_t f = 0; f < frames.size(); ++f) {
            const FrameMesh fm = BuildMesh(frames[f], animMapping, animPalette, offset);
            char label[32];
            // Two digits is a minimum width: frame 7 is "frame_07" and frame 100 is "frame_100".
            std::snprintf(label, sizeof label, "frame_%02zu", f);
            const std::string meshEntry = folder + "/" + label + ".glb";
            animationEntries.emplace_back(meshEntry, Glb::Write(fm.positions, fm.normals, fm.uvs, fm.indices, label, "palette.png"));
            frameNodes.push_back({{"name", label},
                                  {"active", f == 0},
                                  {"components", MeshNodeComponents(meshEntry, paletteEntry, "Custom/VoxelFilled", false)}});
        }
        // The pack option wins over the source's rate, and 8 applies when neither is set.
        const float fps = mOptions.fps.value_or(source.fps.value_or(8.0f));
        animation = {{"name", "animation"},
                     {"children",
                      json::array({json{{"name", "target"},
                                        {"components", json::array({ModelInfoJson(info)})},
                                        {"children",
                                         json::array({json{{"name", "frames"},
                                                           // The game turns models 180 degrees about y; so does this.
                                                           {"rotation", Vec3(0, 180, 0)},
                                                           {"scale", Vec3(1 / extent, 1 / extent, 1 / extent)},
                                                           {"components", json::array({json{{"component", "FrameAnimation"},
                                                                                            {"m_FrameRate", fps},
                                                                                            {"m_Loop", true}}})},
                                                           {"children", frameNodes}}})}}})}};
        // This count also serves as the flag for the animation: the manifest, the entries below
        // and the summary all read zero as none.
        animationFrames = int(frames.size());
    }

    // [SECTION] Thumbnail
    std::vector<uint8_t> thumb;
    if (mThumbnails) {
        // A renderer that fails refuses the whole model instead of giving a bundle without a
        // thumbnail.
        if (!mThumbnails->Render(mesh, palette, mOptions.thumbSize, thumb, why)) return refuse("thumbnail: " + why);
    }

    // [SECTION] Entries
    const json manifest = {{"format", kBundleFormat},
                           {"id", id},
                           {"name", source.title.empty() ? name : source.title},
                           {"voxels", mesh.visibleVoxels},
                           {"colours", int(palette.Colours().size())},
                           {"animation", animationFrames > 0},
                           {"packer", PackerVersion()}};
    const json model = {{"name", name},
                        {"components", [&] {
                             json c = json::array({ModelInfoJson(info)});
                             // Components are appended one by one because pushing the returned
                             // array whole would nest it inside the list.
                             for (auto& m : MeshNodeComponents(ModelMeshEntry(id), ModelPaletteEntry(id), "Custom/VoxelCompositing", true))
                                 c.push_back(m);
                             return c;
                         }()}};
    zip.Add("manifest.json", Bytes(manifest), true);
    zip.Add(ModelTemplateEntry(id), Bytes(model), true);
    zip.Add(ModelMeshEntry(id), Glb::Write(mesh.positions, mesh.normals, mesh.uvs, mesh.indices, name, "palette.png"), true);
    // PNG data is already deflated, so PNG entries pass false where the JSON and glb entries pass
    // true.
    zip.Add(ModelPaletteEntry(id), palette.EncodePNG(), false);
    if (animationFrames > 0) {
        zip.Add("animation.prefab", Bytes(animation), true);
        // The bytes are moved out, so animationEntries must not be read after this loop.
        for (auto& [entry, bytes] : animationEntries) zip.Add(entry, std::move(bytes), entry.ends_with(".glb"));
    }
    if (!thumb.empty()) zip.Add("thumb.png", thumb, false);

    const std::filesystem::path out = mOptions.outDir / (id + ".bundle");
    // The output path is first used here, so every refusal above comes before the bundle is
    // written. The summary is marked ok only after the write succeeds.
    if (!zip.Write(out, why)) return refuse(why);
    std::error_code ec;
    s.ok = true;
    s.voxels = mesh.visibleVoxels;
    s.colours = int(palette.Colours().size());
    s.triangles = mesh.TriangleCount();
    s.frames = animationFrames;
    s.bytes = std::filesystem::file_size(out, ec);
    s.bundle = out;
    s.thumbnail = std::move(thumb);
    return s;
}

}  // namespace kubrin::pack
