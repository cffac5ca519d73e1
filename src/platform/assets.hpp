#pragma once
// The request that reads a packaged asset. It completes off the main thread and is handed back
// through the main-thread queue; a sequence waits on it with engine::completion(*request).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/async_op.hpp"

namespace platform {

// How much of an asset being fetched has come, in bytes (`total` 0 while it is not known).
struct FetchProgress {
    std::uint64_t done = 0;
    std::uint64_t total = 0;
};

class AssetRequest : public AsyncOp {
public:
    bool connection_error() const { return m_connection_error; }
    bool error_status() const { return m_error_status; }
    bool failed() const { return m_connection_error || m_error_status; }
    // A copy that failed writing its target rather than reading its asset (an error status too).
    bool write_failed() const { return m_write_failed; }
    const std::string& error() const { return m_error; }
    const std::vector<std::uint8_t>& body() const { return m_body; }
    // The bytes fetched so far of a fetch (Assets::fetch).
    FetchProgress progress() const { return m_progress; }

    // The backend tells the bytes of a fetch as they come.
    void set_progress(FetchProgress progress) { m_progress = progress; }

    // Backends complete a request on the main thread.
    void complete(std::vector<std::uint8_t> body) {
        m_body = std::move(body);
        finish();
    }
    void fail_write(std::string error) {
        m_write_failed = true;
        fail(false, std::move(error));
    }
    void fail(bool connection_error, std::string error) {
        m_connection_error = connection_error;
        m_error_status = !connection_error;
        m_error = std::move(error);
        finish();
    }

private:
    bool m_connection_error = false;
    bool m_error_status = false;
    bool m_write_failed = false;
    std::string m_error;
    std::vector<std::uint8_t> m_body;
    FetchProgress m_progress;
};

class Assets {
public:
    virtual ~Assets() = default;
    // GET of a location (the packaged-assets location joined with a file name).
    virtual std::shared_ptr<AssetRequest> get(const std::string& location) = 0;
    // Streams the asset into a temporary file beside `target` and renames it over `target`
    // only when complete; on failure the earlier file stays. No body is kept.
    virtual std::shared_ptr<AssetRequest> copy_to_file(const std::string& location,
                                                       const std::string& target) = 0;
    // Has the asset at hand for the reads that follow, with no body. A device that fetches its
    // big files when first needed fetches it here (its bytes told as they come, a failed fetch a
    // connection error, asked again it fetches afresh); elsewhere it is at hand: done at once.
    virtual std::shared_ptr<AssetRequest> fetch(const std::string& location) {
        (void)location;
        auto request = std::make_shared<AssetRequest>();
        request->complete({});
        return request;
    }
};

}  // namespace platform
