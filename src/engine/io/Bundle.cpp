/*
 * Opens a zip archive held in memory and serves its entries by name through libzip. Opening checks
 * every entry name and stated size before the bundle is handed out, building a list in archive
 * order and a map from name to zip index that hold the same file names. Reads resolve a name
 * through these two, then decompress and compare the result with the stated size. The archive
 * reads straight from the bundle's own byte buffer, so that buffer has to outlive the zip handle.
 * Failures are reported by return value plus optional error text.
 */
#include "engine/io/Bundle.h"

#include <cstdio>
#include <fstream>

#include <zip.h>


namespace kubrin {

namespace {

// The header keeps the handle as void*, so that its users need not include zip.h.
zip_t* Z(void* p) { return static_cast<zip_t*>(p); }

bool ReadFile(const std::filesystem::path& path, std::vector<uint8_t>& out, std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = "cannot open: " + ec.message();
        return false;
    }
    // Checked before the buffer is sized, so an oversized file costs no memory.
    if (size > Bundle::kMaxBundleBytes) {
        error = "file is larger than " + std::to_string(Bundle::kMaxBundleBytes) + " bytes";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open for reading";
        return false;
    }
    out.resize(size_t(size));
    in.read(reinterpret_cast<char*>(out.data()), std::streamsize(size));
    // A file that shrank after its size was taken ends up here instead of leaving zero bytes at
    // the tail.
    if (size_t(in.gcount()) != size) {
        error = "could not read the whole file";
        return false;
    }
    return true;
}

}  // namespace

// Splits the name at "/" and judges each segment. "a/../b" fails on its second segment and "a//b"
// on its empty middle one; "a/" passes, because the empty segment after the slash is the last. The
// cast to unsigned char keeps UTF-8 bytes from counting as negative and so as control characters.
bool Bundle::IsSafeEntryName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == ':' || c == 0x7F) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view seg = name.substr(start, end - start);
        const bool last = end == name.size();
        // A trailing "/" (a folder entry) is fine; empty, "." and ".." segments are not.
        if ((seg.empty() && !last) || seg == "." || seg == "..") return false;
        if (last) break;
        start = end + 1;
    }
    return true;
}

std::shared_ptr<Bundle> Bundle::Open(const std::filesystem::path& path, std::string* error) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadFile(path, bytes, why)) {
        if (error) *error = "bundle " + path.string() + ": " + why;
        return nullptr;
    }
    return OpenBytes(std::move(bytes), path.string(), error);
}

// The constructor is private, so make_shared cannot reach it. When Init fails, dropping the
// pointer runs the destructor, which releases whatever was already opened.
std::shared_ptr<Bundle> Bundle::OpenBytes(std::vector<uint8_t> bytes, std::string name, std::string* error) {
    std::shared_ptr<Bundle> b(new Bundle());
    if (!b->Init(std::move(bytes), std::move(name), error)) return nullptr;
    return b;
}

bool Bundle::Fail(std::string* error, const std::string& message) const {
    if (error) *error = "bundle " + mName + ": " + message;
    return false;
}

bool Bundle::Init(std::vector<uint8_t> bytes, std::string name, std::string* error) {
    // Set first, because Fail puts the name into each message.
    mName = std::move(name);
    // ReadFile has the same limit, but bytes given directly to OpenBytes do not pass through it.
    if (bytes.size() > kMaxBundleBytes) return Fail(error, "larger than " + std::to_string(kMaxBundleBytes) + " bytes");
    mBytes = std::move(bytes);
    zip_error_t ze;
    zip_error_init(&ze);
    // The 0 tells libzip not to free the buffer: it stays owned by mBytes. An empty vector may
    // have a null data pointer, so "" stands in for it.
    zip_source_t* src = zip_source_buffer_create(mBytes.empty() ? static_cast<const void*>("") : static_cast<const void*>(mBytes.data()), mBytes.size(), 0, &ze);
    if (!src) {
        const std::string msg = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        return Fail(error, msg);
    }
    zip_t* z = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &ze);
    if (!z) {
        const std::string msg = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        // libzip takes over the source only when the open succeeds; after a failure it is still
        // ours to free.
        zip_source_free(src);
        return Fail(error, "not a readable zip archive (" + msg + ")");
    }
    zip_error_fini(&ze);
    mSource = src;
    mZip = z;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        // Raw names come back as stored, without a character set conversion, so the check below
        // sees the archive's own bytes.
        const char* raw = zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!raw) {
            Close();
            return Fail(error, "entry " + std::to_string(i) + " has no name");
        }
        std::string entry(raw);
        if (!IsSafeEntryName(entry)) {
            Close();
            return Fail(error, "entry \"" + entry + "\" escapes the archive root; refused");
        }
        // back() is valid here because an empty name was refused above.
        if (entry.back() == '/') continue;   // folder
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
            Close();
            return Fail(error, "entry \"" + entry + "\" has no readable size");
        }
        // Exactly kMaxEntryBytes still passes. ReadBytes relies on this limit when it allocates
        // from the stated size.
        if (st.size > kMaxEntryBytes) {
            Close();
            return Fail(error, "entry \"" + entry + "\" states " + std::to_string(st.size) + " bytes, more than the limit of " +
                                   std::to_string(kMaxEntryBytes));
        }
        // emplace copies the string, so it is still intact for the message and for the move into
        // mEntries.
        if (!mIndex.emplace(entry, zip_uint64_t(i)).second) {
            Close();
            return Fail(error, "entry \"" + entry + "\" appears twice");
        }
        mEntries.push_back(std::move(entry));
    }
    return true;
}

Bundle::~Bundle() { Close(); }

// A full path match wins. Otherwise a name without "/" is compared with root entries minus their
// last extension: "thumb" finds "thumb.png", and of several candidates the first in archive order
// is taken.
std::optional<std::string> Bundle::Find(std::string_view name) const {
    if (mIndex.count(name)) return std::string(name);
    if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
    // A bare name: a root entry by file name, else by name without extension.
    for (const std::string& e : mEntries)
        if (e.find('/') == std::string::npos) {
            const size_t dot = e.rfind('.');
            if (dot != std::string::npos && std::string_view(e).substr(0, dot) == name) return e;
        }
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> Bundle::ReadBytes(std::string_view name, std::string* error) {
    if (!mZip) {
        Fail(error, "is unloaded");
        return std::nullopt;
    }
    const auto entry = Find(name);
    if (!entry) {
        Fail(error, "has no entry \"" + std::string(name) + "\"");
        return std::nullopt;
    }
    // Cannot miss: Find returns only names that are also keys of mIndex.
    const zip_uint64_t index = mIndex.find(*entry)->second;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(Z(mZip), index, 0, &st) != 0) {
        Fail(error, "entry \"" + *entry + "\" cannot be read");
        return std::nullopt;
    }
    zip_file_t* f = zip_fopen_index(Z(mZip), index, 0);
    if (!f) {
        Fail(error, "entry \"" + *entry + "\" cannot be opened (" + std::string(zip_strerror(Z(mZip))) + ")");
        return std::nullopt;
    }
    std::vector<uint8_t> out(size_t(st.size) + 1);
    size_t got = 0;
    bool failed = false;
    std::string why;
    // Read one byte past the stated size: more data than stated is a mismatch too.
    while (got < out.size()) {
        const zip_int64_t r = zip_fread(f, out.data() + got, out.size() - got);
        // Once the stated bytes are in, the spare byte forces one more read. That read reaches the
        // end of the data, where libzip compares the checksum and reports a mismatch as a negative
        // result.
        if (r < 0) {
            failed = true;
            why = zip_file_strerror(f);
            break;
        }
        if (r == 0) break;
        got += size_t(r);
    }
    // The error text was copied into a string first, since it belongs to f.
    zip_fclose(f);
    if (failed) {
        Fail(error, "entry \"" + *entry + "\" is damaged (" + why + ")");
        return std::nullopt;
    }
    if (got != size_t(st.size)) {
        Fail(error, "entry \"" + *entry + "\" holds " + (got > st.size ? std::string("more than") : std::to_string(got)) +
                        " bytes, its stated size is " + std::to_string(st.size) + "; sizes do not match");
        return std::nullopt;
    }
    // Drops the spare byte.
    out.resize(got);
    return out;
}

std::optional<std::string> Bundle::ReadText(std::string_view name, std::string* error) {
    auto bytes = ReadBytes(name, error);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// Can run more than once, as after Unload and again in the destructor, because the handles are
// nulled. The zip handle goes before mBytes, which it reads from. mName stays, so later errors can
// still name the bundle.
void Bundle::Close() {
    if (mZip) {
        zip_discard(Z(mZip));   // also frees the source it was opened from
        mZip = nullptr;
        mSource = nullptr;
    } else if (mSource) {
        zip_source_free(static_cast<zip_source_t*>(mSource));
        mSource = nullptr;
    }
    mEntries.clear();
    mIndex.clear();
    mBytes.clear();
    mBytes.shrink_to_fit();
}

}  // namespace kubrin
