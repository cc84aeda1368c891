/*
 * Builds the bytes of a .vox file in memory. Each public call fills a temporary Chunk with its
 * payload, and Add appends that chunk, header included, to one shared buffer; Bytes then puts the
 * file signature and the MAIN header in front. Chunks come out in the order of the calls, and
 * nothing is checked against anything else, so a test can also describe a broken file. Bytes
 * changes nothing and may be called at any point.
 */
#pragma once
// Writes .vox files chunk by chunk from the format description, so tests can
// make inputs the fixtures do not have (scene graphs, frames, damage).
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kubrin::pack::test {

class VoxFileWriter {
public:
    // Coordinates are single bytes, so they end at 255. The last field is the colour index, which
    // counts from 1 in Palette's terms.
    struct V {
        uint8_t x, y, z, i;
    };
    using Dict = std::vector<std::pair<std::string, std::string>>;

    // A model is a SIZE chunk directly followed by its XYZI chunk. Shape refers to models by
    // number, counting Model calls from 0. Voxels are not checked against the given size.
    void Model(int sx, int sy, int sz, const std::vector<V>& voxels) {
        Chunk size("SIZE");
        size.I32(sx).I32(sy).I32(sz);
        Add(size);
        Chunk xyzi("XYZI");
        xyzi.I32(int32_t(voxels.size()));
        for (const V& v : voxels) xyzi.U8(v.x).U8(v.y).U8(v.z).U8(v.i);
        Add(xyzi);
    }
    // Colours of indices 1..n, 0xRRGGBB (the chunk always holds 256 entries;
    // entry i is colour index i + 1).
    void Palette(const std::vector<uint32_t>& rgbByIndex) {
        Chunk c("RGBA");
        for (int i = 0; i < 256; ++i) {
            // Indices past the given colours are filled with black, and colours past the 256th are
            // ignored. The value 0xFF8000 is written as the bytes FF 80 00 FF, the last being
            // alpha.
            const uint32_t rgb = size_t(i) < rgbByIndex.size() ? rgbByIndex[size_t(i)] : 0;
            c.U8(uint8_t(rgb >> 16)).U8(uint8_t(rgb >> 8)).U8(uint8_t(rgb)).U8(255);
        }
        Add(c);
    }
    void Transform(int id, int child, int layer, const std::vector<Dict>& frames, const Dict& attrs = {}) {
        Chunk c("nTRN");
        // The -1 is the format's reserved field, and the frame count must precede the frame
        // dictionaries. A still node passes {{}}, which is one frame without attributes and not an
        // empty list.
        c.I32(id).D(attrs).I32(child).I32(-1).I32(layer).I32(int32_t(frames.size()));
        for (const Dict& f : frames) c.D(f);
        Add(c);
    }
    void Group(int id, const std::vector<int>& children) {
        Chunk c("nGRP");
        c.I32(id).D({}).I32(int32_t(children.size()));
        for (int ch : children) c.I32(ch);
        Add(c);
    }
    // (model id, frame attributes) per model.
    void Shape(int id, const std::vector<std::pair<int, Dict>>& models) {
        Chunk c("nSHP");
        c.I32(id).D({}).I32(int32_t(models.size()));
        for (const auto& [m, d] : models) c.I32(m).D(d);
        Add(c);
    }
    void Layer(int id, bool hidden) {
        Chunk c("LAYR");
        c.I32(id).D(hidden ? Dict{{"_hidden", "1"}} : Dict{}).I32(-1);
        Add(c);
    }
    // The id is copied as it stands, so it needs exactly four characters for the header to keep
    // its layout.
    void Raw(const std::string& id, const std::vector<uint8_t>& content) {
        Chunk c(id);
        c.bytes = content;
        Add(c);
    }

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out = {'V', 'O', 'X', ' '};
        Put(out, 150);
        out.insert(out.end(), {'M', 'A', 'I', 'N'});
        // MAIN has no content of its own, hence 0; the second number is the size of all child
        // chunks together. With no calls made, that is 0 as well and the file is 20 bytes long.
        Put(out, 0);
        Put(out, int32_t(mChildren.size()));
        out.insert(out.end(), mChildren.begin(), mChildren.end());
        return out;
    }

private:
    struct Chunk {
        std::string id;
        std::vector<uint8_t> bytes;
        explicit Chunk(std::string i) : id(std::move(i)) {}
        // The appending methods return the chunk itself, so a chain of calls reads in the order of
        // the fields in the file.
        Chunk& I32(int32_t v) {
            Put(bytes, v);
            return *this;
        }
        Chunk& U8(uint8_t v) {
            bytes.push_back(v);
            return *this;
        }
        // Strings carry a length and no terminator: "_t" becomes 02 00 00 00 5F 74.
        Chunk& S(const std::string& s) {
            I32(int32_t(s.size()));
            bytes.insert(bytes.end(), s.begin(), s.end());
            return *this;
        }
        // The pair count comes first, then keys and values in the given order; a repeated key
        // would be written twice.
        Chunk& D(const Dict& d) {
            I32(int32_t(d.size()));
            for (const auto& [k, v] : d) S(k).S(v);
            return *this;
        }
    };
    // Writes little-endian whatever the host's byte order: 150 gives 96 00 00 00. The cast to
    // unsigned makes -1 come out as four FF bytes without shifting a negative number.
    static void Put(std::vector<uint8_t>& out, int32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    }
    void Add(const Chunk& c) {
        mChildren.insert(mChildren.end(), c.id.begin(), c.id.end());
        Put(mChildren, int32_t(c.bytes.size()));
        // The second size is that of nested chunks, which is 0 here because the chunks are all
        // direct children of MAIN.
        Put(mChildren, 0);
        mChildren.insert(mChildren.end(), c.bytes.begin(), c.bytes.end());
    }
    std::vector<uint8_t> mChildren;
};

}  // namespace kubrin::pack::test
