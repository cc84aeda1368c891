#pragma once
// The scheduler's fetch tasks.
//
//   WebFetchTask       fetches its URL, then OnFetchDone (subclasses) unless cancelled
//   FileDownloadTask   saves a 200 answer to a file; reports (code, error, isDuplicatedTask)
//   TextureLoadTask    loads a picture (a URL or a local path) into a TextureItem
//   WebFetchUtils      the response code of a finished fetch, from its status line
//
//   auto task = std::make_shared<FileDownloadTask>(url, path, onProgress,
//       [](int32_t code, const std::string& error, bool duplicated) { ... });
//   task->StartDownload(false);            // an existing file: (200, "", true) at once
//
// A download is written next to its target and renamed into place only when
// complete (FileSaver), so a cut transfer or a failed write never leaves a
// partial file under the final name; both report failure, never 200.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/net/WebFetch.h"
#include "net/AsyncTask.h"

namespace kubrin {

class TextureItem;

class WebFetchTask : public AsyncTaskAdapter {
public:
    explicit WebFetchTask(std::string url) : AsyncTaskAdapter(std::move(url)) {}

    Routine DoTask() override;   // throws if started twice
    void OnTaskUpdate(bool isDuplicatedTask) override;
    void OnCancel(bool isDuplicatedTask) override;
    void OnClear(bool isDuplicatedTask) override;
    bool Cancled() const { return mCancled; }

protected:
    virtual Routine OnFetchDone(std::shared_ptr<WebFetch> fetch) { co_return; }
    virtual void OnProgressChange(float progress, bool isDuplicatedTask) {}
    virtual WebFetch::Options FetchOptions() const { return {}; }

    std::shared_ptr<WebFetch> mFetch;
    float mProgress = 0.0f;
    bool mCancled = false;

private:
    Routine Fetch();
};

class FileDownloadTask : public WebFetchTask {
public:
    using ProgressAction = std::function<void(float progress)>;
    using SavedAction = std::function<void(int32_t responseCode, const std::string& error, bool isDuplicatedTask)>;

    // Throws std::invalid_argument for an empty URL or save path.
    FileDownloadTask(std::string url, std::string savePath, ProgressAction progressAction, SavedAction savedAction);

    void StartDownload(bool overwrite);
    const std::string& SavePath() const { return mSavePath; }

    // The temporary cache folder joined with the MD5 of the URL; "" for "".
    static std::string GetCacheFilePath(const std::string& url);
    static bool IsUrlDowndloading(const std::string& url);

protected:
    Routine OnFetchDone(std::shared_ptr<WebFetch> fetch) override;
    void OnProgressChange(float progress, bool isDuplicatedTask) override;
    void OnClear(bool isDuplicatedTask) override;

private:
    std::string mSavePath;
    ProgressAction mProgressAction;
    SavedAction mOnFileSavedAction;
    static std::set<std::string> sUrls;   // being downloaded
};

class TextureLoadTask : public WebFetchTask {
public:
    using LoadAction = std::function<void(std::shared_ptr<TextureItem> item, bool isDuplicatedTask)>;

    // Throws std::invalid_argument("Invalid key.") for an empty key. A path
    // beginning with "/" is a local file (file://).
    TextureLoadTask(std::string key, std::string filePath, bool compress, bool readableIfNoCompress, LoadAction action);
    void StartLoad() { StartTask(); }

protected:
    Routine OnFetchDone(std::shared_ptr<WebFetch> fetch) override;
    WebFetch::Options FetchOptions() const override;

private:
    LoadAction mOnLoadAction;
    std::string mKey;
    bool mCompress = false;
    bool mReadableIfNoCompress = false;
};

class WebFetchUtils {
public:
    // -1 without response headers; else the second word of "STATUS"
    // ("HTTP/1.1 404 Not Found" -> 404), -1 when it has fewer than three
    // words, 0 when that word is not a number (both logged).
    static int32_t GetResponseCode(const WebFetch& fetch);
};

}  // namespace kubrin
