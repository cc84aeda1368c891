#pragma once
// ZipWriter: collects named entries and writes them as one zip archive.
// Output is reproducible: entries keep the order they were added in and
// carry a fixed timestamp, so the same content gives the same bytes.
//
//   ZipWriter zip;
//   zip.Add("manifest.json", bytes, true);    // deflated
//   zip.Add("thumb.png", png, false);         // stored (already compressed)
//   if (!zip.Write("out/1001.cat.bundle", error)) ...   // written beside, then renamed
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kubrin::pack {

class ZipWriter {
public:
    void Add(std::string name, std::vector<uint8_t> data, bool compress);
    void Add(std::string name, const std::string& text, bool compress = true) {
        Add(std::move(name), std::vector<uint8_t>(text.begin(), text.end()), compress);
    }
    void SetCompression(bool enabled) { mCompression = enabled; }   // off: every entry stored
    bool Write(const std::filesystem::path& path, std::string& error) const;
    size_t EntryCount() const { return mEntries.size(); }

private:
    struct Entry {
        std::string name;
        std::vector<uint8_t> data;
        bool compress;
    };
    std::vector<Entry> mEntries;
    bool mCompression = true;
};

}  // namespace kubrin::pack
