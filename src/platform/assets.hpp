#pragma once
// The request that reads a packaged asset. It completes off the main thread and is handed back
// through the main-thread queue; a sequence waits on it with engine::completion(*request).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/async_op.hpp"

namespace platform {

class AssetRequest : public AsyncOp {
public:
    bool connection_error() const { return m_connection_error; }
    bool error_status() const { return m_error_status; }
    bool failed() const { return m_connection_error || m_error_status; }
    // A copy that failed writing its target rather than reading its asset (an error status too).
    bool write_failed() const { return m_write_failed; }
    const std::string& error() const { return m_error; }
    const std::vector<std::uint8_t>& body() const { return m_body; }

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
};

}  // namespace platform
