/*
 * Builds the archive with libzip from the entries held in memory. Write puts everything into a
 * ".part" file beside the target and renames it at the end, so a failure before that leaves an
 * existing file at the target path untouched. Write does not change the entries, so it can be
 * called again.
 */
#include "ZipWriter.h"

#include <zip.h>

namespace kubrin::pack {

void ZipWriter::Add(std::string name, std::vector<uint8_t> data, bool compress) {
    mEntries.push_back({std::move(name), std::move(data), compress});
}

bool ZipWriter::Write(const std::filesystem::path& path, std::string& error) const {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    const std::filesystem::path temp = path.string() + ".part";
    std::filesystem::remove(temp, ec);
    int code = 0;
    zip_t* z = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        error = "cannot create " + temp.string() + ": " + zip_error_strerror(&ze);
        zip_error_fini(&ze);
        return false;
    }
    constexpr time_t kFixedTime = 1577836800;   // 2020-01-01, for reproducible archives
    for (const Entry& e : mEntries) {
        // The final 0 leaves the bytes owned by mEntries: libzip reads them as late as zip_close,
        // so they must stay in place until then. An empty vector's data() may be null, hence the
        // literal.
        zip_source_t* src = zip_source_buffer(z, e.data.empty() ? static_cast<const void*>("") : static_cast<const void*>(e.data.data()), e.data.size(), 0);
        if (!src) {
            error = "cannot add " + e.name + ": " + zip_strerror(z);
            zip_discard(z);
            return false;
        }
        const zip_int64_t index = zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            error = "cannot add " + e.name + ": " + zip_strerror(z);
            // zip_file_add takes over src only when it succeeds; after a failure it is still ours
            // to free.
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
        const bool deflate = mCompression && e.compress;
        // The best deflate level: bundles are packed once and downloaded many times.
        zip_set_file_compression(z, zip_uint64_t(index), deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, deflate ? 9 : 0);
        zip_file_set_mtime(z, zip_uint64_t(index), kFixedTime, 0);
    }
    if (zip_close(z) != 0) {
        error = "cannot write " + temp.string() + ": " + zip_strerror(z);
        // A failed zip_close leaves the archive open, so it has to be discarded to free it.
        zip_discard(z);
        return false;
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        error = "cannot move " + temp.string() + " to " + path.string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace kubrin::pack
