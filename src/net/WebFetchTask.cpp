/*
 * Runs a web fetch as a coroutine task and turns the result into a saved file or a texture. DoTask
 * creates the fetch, and Fetch waits for it and passes it to the subclass's OnFetchDone unless the
 * task was cancelled meanwhile. The subclasses look at mCancled again before reporting, because
 * their own waits can let a cancel in. The result then goes to the task's own action and down the
 * chain of duplicated tasks, so one transfer answers them all.
 */
#include "net/WebFetchTask.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/io/FileSaver.h"
#include "engine/io/Md5.h"
#include "engine/platform/Paths.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Singletons.h"
#include "net/TextureItem.h"

namespace kubrin {

// [SECTION] WebFetchTask

Routine WebFetchTask::DoTask() {
    if (mFetch) throw std::logic_error("This task is already started, url=" + mUrl);
    mFetch = std::make_shared<WebFetch>(mUrl, FetchOptions());
    return Fetch();
}

Routine WebFetchTask::Fetch() {
    std::shared_ptr<WebFetch> fetch = mFetch;   // held across the wait: a cancel drops mFetch
    co_await *fetch;
    if (!mCancled && fetch->IsDone()) co_await OnFetchDone(fetch);
}

void WebFetchTask::OnTaskUpdate(bool isDuplicatedTask) {
    if (!mFetch) return;
    const float progress = mFetch->Progress();
    // mProgress holds the last reported value, not the last seen one, so small steps add up: after
    // a report at 0.500, 0.503 is held back and 0.506 is passed on.
    if (std::fabs(progress - mProgress) >= 0.005f) {
        mProgress = progress;
        OnProgressChange(progress, isDuplicatedTask);
    }
}

void WebFetchTask::OnCancel(bool) {
    if (mFetch) mFetch->Dispose();
    mFetch.reset();
    // The flag outlives the dropped fetch, so a coroutine still holding its own reference can tell
    // after the wait that it must not report.
    mCancled = true;
}

// Releases the fetch as OnCancel does but leaves mCancled alone, so clearing a task does not mark
// it as cancelled.
void WebFetchTask::OnClear(bool) {
    if (mFetch) mFetch->Dispose();
    mFetch.reset();
}

// [SECTION] FileDownloadTask

std::set<std::string> FileDownloadTask::sUrls;

FileDownloadTask::FileDownloadTask(std::string url, std::string savePath, ProgressAction progressAction,
                                   SavedAction savedAction)
    : WebFetchTask(std::move(url)),
      mSavePath(std::move(savePath)),
      mProgressAction(std::move(progressAction)),
      mOnFileSavedAction(std::move(savedAction)) {
    if (mUrl.empty()) throw std::invalid_argument("FileDownloadTask: Invalid url: " + mUrl);
    if (mSavePath.empty()) throw std::invalid_argument("FileDownloadTask: Invalid save path for url: " + mUrl);
    // Progress reaches the action only through per-frame updates.
    mListenUpdate = mProgressAction != nullptr;
}

void FileDownloadTask::StartDownload(bool overwrite) {
    std::error_code ec;
    // The error_code overload does not throw: a path that is missing, is a directory or cannot be
    // examined counts as not saved, and the download starts.
    if (!std::filesystem::is_regular_file(mSavePath, ec) || overwrite) {
        // Marked before the task starts, so IsUrlDowndloading answers true from here until
        // OnFetchDone or OnClear takes the mark away.
        sUrls.insert(mUrl);
        Singletons::Register(&sUrls, [] { sUrls.clear(); });
        StartTask();
    } else if (mOnFileSavedAction) {
        // The action runs inside this call, so the caller must be ready for it before
        // StartDownload returns.
        mOnFileSavedAction(200, "", true);
    }
}

Routine FileDownloadTask::OnFetchDone(std::shared_ptr<WebFetch> fetch) {
    // The mark covers the transfer only and goes before the file is written, so a false from
    // IsUrlDowndloading does not prove that the file is in place.
    sUrls.erase(mUrl);
    int32_t code = WebFetchUtils::GetResponseCode(*fetch);
    std::string error = fetch->Error();
    // Any other code, such as 404, skips the write and is reported as it stands with the fetch's
    // error text.
    if (code == 200) {
        const auto bytes = fetch->Bytes();
        if (bytes.empty()) {
            // A 200 without a body writes nothing, so a file already at the path stays as it was;
            // the error text remains the fetch's own.
            code = -1;
        } else {
            FileSaver saver(mSavePath, std::vector<uint8_t>(bytes.begin(), bytes.end()));
            co_await saver;
            if (!saver.Succeeded()) {
                // Reported like a failed transfer: the file is not there.
                code = -1;
                error = saver.Error();
                Log::Warning("FileDownloadTask", error);
            }
        }
    }
    // A cancel during the write silences the report but does not undo the save: the file may
    // already stand under its final name.
    if (mCancled) co_return;
    if (mOnFileSavedAction) mOnFileSavedAction(code, error, false);
    // The duplicates form a linked list; t keeps each one alive while its action runs, and the
    // walk ends at the first task of another type.
    for (std::shared_ptr<AsyncTask> t = duplicatedTask(); t; t = t->duplicatedTask()) {
        auto* download = dynamic_cast<FileDownloadTask*>(t.get());
        if (!download) break;
        if (download->mOnFileSavedAction) download->mOnFileSavedAction(code, error, true);
    }
}

void FileDownloadTask::OnProgressChange(float progress, bool) {
    if (mProgressAction) mProgressAction(progress);
}

void FileDownloadTask::OnClear(bool isDuplicatedTask) {
    // A cancelled or failed download must not keep its URL marked as downloading.
    sUrls.erase(mUrl);
    WebFetchTask::OnClear(isDuplicatedTask);
}

std::string FileDownloadTask::GetCacheFilePath(const std::string& url) {
    if (url.empty()) return {};
    // The digest replaces the URL because characters such as "/" cannot stand in a file name; the
    // same URL leads to the same name, so a later StartDownload can find the file.
    return (Paths::TemporaryCachePath() / Md5::OfText(url)).string();
}

bool FileDownloadTask::IsUrlDowndloading(const std::string& url) {
    return sUrls.count(url) != 0;
}

// [SECTION] TextureLoadTask

namespace {
// "/data/a.png" gets the file scheme in front; a URL, a relative path or an empty text passes
// unchanged.
std::string TextureUrl(const std::string& filePath) {
    return !filePath.empty() && filePath.front() == '/' ? "file://" + filePath : filePath;
}
}  // namespace

TextureLoadTask::TextureLoadTask(std::string key, std::string filePath, bool compress, bool readableIfNoCompress,
                                 LoadAction action)
    : WebFetchTask(TextureUrl(filePath)),
      mOnLoadAction(std::move(action)),
      mKey(std::move(key)),
      mCompress(compress),
      mReadableIfNoCompress(readableIfNoCompress) {
    if (mKey.empty()) throw std::invalid_argument("Invalid key.");
}

WebFetch::Options TextureLoadTask::FetchOptions() const {
    WebFetch::Options options;
    options.decodeImage = true;   // decoded on the HTTP worker, not in the frame
    return options;
}

Routine TextureLoadTask::OnFetchDone(std::shared_ptr<WebFetch> fetch) {
    // Compression turns this flag on whatever the caller asked for; mReadableIfNoCompress counts
    // only when the picture stays uncompressed.
    std::shared_ptr<Texture2D> texture = fetch->GetTexture(mCompress || mReadableIfNoCompress);
    // Without a texture the routine ends here and no load action runs, neither this task's nor a
    // duplicate's.
    if (!texture) co_return;
    auto item = std::make_shared<TextureItem>(mKey, texture, mCompress);
    if (mCompress) {
        co_await *item;
        // The loaded picture goes once the item holds its packed textures.
        if (item->mainTexture() != texture) texture.reset();
    }
    if (mCancled) co_return;
    if (mOnLoadAction) mOnLoadAction(item, false);
    // Each duplicate receives the same item, not a copy, so a change made through one holder is
    // seen by the others.
    for (std::shared_ptr<AsyncTask> t = duplicatedTask(); t; t = t->duplicatedTask()) {
        auto* load = dynamic_cast<TextureLoadTask*>(t.get());
        if (!load) break;
        if (load->mOnLoadAction) load->mOnLoadAction(item, true);
    }
}

// [SECTION] WebFetchUtils

int32_t WebFetchUtils::GetResponseCode(const WebFetch& fetch) {
    const auto& headers = fetch.ResponseHeaders();
    if (headers.empty()) return -1;
    auto it = headers.find("STATUS");
    // The fallback text has three words, so it passes the length test below and its second word
    // parses to -1 without a log entry. The views in parts point into this string, which must
    // outlive them.
    const std::string status = it == headers.end() ? "Code -1 ." : it->second;
    std::vector<std::string_view> parts;
    std::string_view rest = status;
    while (!rest.empty()) {
        const auto space = rest.find(' ');
        const std::string_view part = rest.substr(0, space);
        // Runs of spaces yield empty parts; dropping them keeps the code in second place, as in
        // "HTTP/1.1  200 OK".
        if (!part.empty()) parts.push_back(part);
        if (space == std::string_view::npos) break;
        rest.remove_prefix(space + 1);
    }
    const std::string message = fetch.Url() + "\nresponse status invalid -> " + status;
    if (parts.size() < 3) {
        Log::Info("WebFetchUtils", message);
        return -1;
    }
    int32_t code = 0;
    const auto [end, ec] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), code);
    if (ec != std::errc() || end != parts[1].data() + parts[1].size()) {
        Log::Info("WebFetchUtils", message);
        return 0;
    }
    return code;
}

}  // namespace kubrin
